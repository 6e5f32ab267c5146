#pragma once
// A small additive synthesiser for the demo game's sounds: sine partials under an attack and
// decay envelope, mixed onto a timeline. Everything is deterministic, so builds are
// reproducible.

#include <cstdint>

#include "tools/demo_sounds/sound_encoders.h"

namespace demo_sounds {

// Silence of `ms` milliseconds.
Pcm Silence(uint32_t rate, uint16_t channels, uint32_t ms);

// A steady sine of `hz` at `amplitude` (of 32767), the same on every channel.
Pcm Tone(uint32_t rate, uint16_t channels, double hz, uint32_t ms, double amplitude);

struct Note {
    double startMs;
    double lengthMs;
    double hz;
    double amplitude;  // 0..1
    double pan;        // -1 left .. 1 right
    int partials;      // harmonics, each softer than the last
    double decayMs;    // time for the level to fall to 1/e after the attack
};

// Adds `note` into `pcm`, clipping at full scale.
void AddNote(Pcm& pcm, const Note& note);

// Frequency of a MIDI note number (69 = 440 Hz).
double NoteHz(int midi);

}  // namespace demo_sounds
