/*
 * Builds PCM buffers by arithmetic alone: a silent buffer fixes the length, and notes are then
 * added into it. Notes may overlap, since each one sums with the samples already there.
 */
#include "tools/demo_sounds/synth.h"

#include <algorithm>
#include <cmath>

namespace demo_sounds {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kAttackMs = 8.0;
}  // namespace

Pcm Silence(uint32_t rate, uint16_t channels, uint32_t ms) {
    Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    // Divides before multiplying by the channels, to keep whole frames: 15 ms of stereo at 44100
    // Hz is 661 frames, 1322 samples.
    pcm.samples.assign(size_t{rate} * ms / 1000 * channels, 0);
    return pcm;
}

Pcm Tone(uint32_t rate, uint16_t channels, double hz, uint32_t ms, double amplitude) {
    Pcm pcm = Silence(rate, channels, ms);
    for (size_t i = 0; i < pcm.Frames(); ++i) {
        const double v = amplitude * std::sin(2 * kPi * hz * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c) {
            // Nothing clamps here, so the amplitude must stay within 32767.
            pcm.samples[i * channels + c] = static_cast<int16_t>(std::lround(v));
        }
    }
    return pcm;
}

void AddNote(Pcm& pcm, const Note& note) {
    const size_t first = static_cast<size_t>(note.startMs * pcm.rate / 1000);
    const size_t count = static_cast<size_t>(note.lengthMs * pcm.rate / 1000);
    // Equal-power panning: the squares of both gains sum to 1, so a centred note gets about 0.707
    // on each side. A pan outside -1..1 would take the root of a negative number.
    const double left = pcm.channels == 2 ? std::sqrt((1 - note.pan) / 2) : 1.0;
    const double right = pcm.channels == 2 ? std::sqrt((1 + note.pan) / 2) : 1.0;
    for (size_t i = 0; i < count && first + i < pcm.Frames(); ++i) {
        const double t = static_cast<double>(i) / pcm.rate;
        const double ms = t * 1000;
        double envelope =
            ms < kAttackMs ? ms / kAttackMs : std::exp(-(ms - kAttackMs) / note.decayMs);
        // A short release at the note's end avoids a click.
        const double toEnd = note.lengthMs - ms;
        if (toEnd < kAttackMs)
            envelope *= std::max(0.0, toEnd / kAttackMs);
        double v = 0;
        for (int k = 1; k <= note.partials; ++k) {
            v += std::sin(2 * kPi * note.hz * k * t) / (k * k);
        }
        v *= note.amplitude * envelope * 32767.0;
        for (int c = 0; c < pcm.channels; ++c) {
            int16_t& s = pcm.samples[(first + i) * pcm.channels + c];
            const double mixed = s + v * (c == 0 ? left : right);
            // Clamps after every note, so where the mix clips, the order of the notes affects the
            // result.
            s = static_cast<int16_t>(std::clamp(std::lround(mixed), -32768L, 32767L));
        }
    }
}

double NoteHz(int midi) {
    // Twelve semitones double the frequency: 81 gives 880 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

}  // namespace demo_sounds
