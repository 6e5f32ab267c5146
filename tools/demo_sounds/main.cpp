// velmora-demo-sounds OUTDIR
// Writes the demo game's sounds, synthesised by our own code, into OUTDIR: WAVE at 16 and 8
// bits, Ogg Vorbis at 44.1 kHz stereo and 22.05 kHz mono, an MP3, music long enough to
// stream (one with an introduction and a body that loops from 4000 ms, one that loops whole)
// and spoken lines for the voice channels.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tools/demo_sounds/sound_encoders.h"
#include "tools/demo_sounds/synth.h"

namespace {

using demo_sounds::AddNote;
using demo_sounds::Note;
using demo_sounds::NoteHz;
using demo_sounds::Pcm;
using demo_sounds::Silence;

Pcm Chime() {
    Pcm pcm = Silence(44100, 2, 700);
    AddNote(pcm, {0, 700, NoteHz(88), 0.35, -0.5, 3, 180});
    AddNote(pcm, {90, 610, NoteHz(95), 0.30, 0.5, 3, 200});
    return pcm;
}

Pcm Click() {
    Pcm pcm = Silence(22050, 1, 120);
    AddNote(pcm, {0, 120, NoteHz(96), 0.6, 0, 2, 25});
    return pcm;
}

Pcm Bell() {
    Pcm pcm = Silence(44100, 2, 1500);
    AddNote(pcm, {0, 1500, NoteHz(76), 0.45, -0.2, 6, 450});
    AddNote(pcm, {0, 1500, NoteHz(83), 0.20, 0.3, 4, 380});
    return pcm;
}

Pcm Hum() {
    Pcm pcm = Silence(22050, 1, 1200);
    const int melody[] = {64, 67, 69};
    for (int i = 0; i < 3; ++i)
        AddNote(pcm, {i * 400.0, 420, NoteHz(melody[i]), 0.5, 0, 4, 300});
    return pcm;
}

Pcm Jingle() {
    Pcm pcm = Silence(44100, 2, 2500);
    const int arpeggio[] = {60, 64, 67, 72, 76, 79, 84};
    for (int i = 0; i < 7; ++i) {
        AddNote(pcm, {i * 180.0, 1200, NoteHz(arpeggio[i]), 0.25, (i - 3) / 4.0, 3, 350});
    }
    AddNote(pcm, {0, 2500, NoteHz(48), 0.3, 0, 2, 900});
    return pcm;
}

// 4 s of introduction (one held chord), then 8 bars of 2 s over C, A minor, F and G twice;
// the body returns to the introduction's chord, so a loop from 4000 ms is seamless.
Pcm Music() {
    constexpr double kIntroMs = 4000, kBarMs = 2000, kEighthMs = kBarMs / 8;
    Pcm pcm = Silence(44100, 2, 20000);
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    for (int c = 0; c < 3; ++c) {
        AddNote(pcm, {0, kIntroMs, NoteHz(chords[0][c]), 0.10, (c - 1) * 0.6, 3, 2500});
    }
    for (int bar = 0; bar < 8; ++bar) {
        const int* chord = chords[bar % 4];
        const double start = kIntroMs + bar * kBarMs;
        AddNote(pcm, {start, kBarMs, NoteHz(chord[0] - 24), 0.22, 0, 3, 900});
        for (int c = 0; c < 3; ++c) {
            AddNote(pcm, {start, kBarMs, NoteHz(chord[c]), 0.06, (c - 1) * 0.6, 2, 1500});
        }
        for (int step = 0; step < 8; ++step) {
            const int note = chord[step % 3] + 12 * (1 + step / 6);
            AddNote(pcm, {start + step * kEighthMs, kEighthMs * 1.5, NoteHz(note), 0.12,
                          step % 2 == 0 ? -0.4 : 0.4, 3, 160});
        }
    }
    return pcm;
}

// A spoken line: syllables on a falling and rising pitch contour, each a voiced tone rich in
// harmonics with a small vibrato-like detune between two partial sets. `baseMidi` gives the
// speaker's pitch; `contour` the step of each syllable from it.
Pcm Line(int baseMidi, const std::vector<int>& contour, double syllableMs) {
    const double gapMs = syllableMs * 0.25;
    const double total = contour.size() * (syllableMs + gapMs) + 200;
    Pcm pcm = Silence(22050, 1, static_cast<uint32_t>(total));
    for (size_t i = 0; i < contour.size(); ++i) {
        const double start = 100 + i * (syllableMs + gapMs);
        const double hz = NoteHz(baseMidi + contour[i]);
        AddNote(pcm, {start, syllableMs, hz, 0.45, 0, 8, syllableMs * 1.5});
        AddNote(pcm, {start, syllableMs, hz * 1.006, 0.15, 0, 5, syllableMs});
    }
    return pcm;
}

// The night theme for the second music channel: slow arpeggios over A minor and E minor,
// 12 s, ending on its first chord so that it loops from its start.
Pcm NightMusic() {
    constexpr double kBarMs = 3000, kStepMs = kBarMs / 6;
    Pcm pcm = Silence(44100, 2, 12000);
    const int chords[2][3] = {{57, 60, 64}, {52, 55, 59}};
    for (int bar = 0; bar < 4; ++bar) {
        const int* chord = chords[bar % 2];
        const double start = bar * kBarMs;
        AddNote(pcm, {start, kBarMs, NoteHz(chord[0] - 12), 0.2, 0, 3, 2000});
        for (int step = 0; step < 6; ++step) {
            const int note = chord[step % 3] + (step >= 3 ? 12 : 0);
            AddNote(pcm, {start + step * kStepMs, kStepMs * 2, NoteHz(note), 0.14,
                          step % 2 == 0 ? -0.3 : 0.3, 4, 700});
        }
    }
    return pcm;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        std::fprintf(stderr, "velmora-demo-sounds: encoding %s failed\n", path.c_str());
        return false;
    }
    if (!platform::WriteFileAtomic(path, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "velmora-demo-sounds: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-demo-sounds OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "velmora-demo-sounds: cannot create %s\n", dir.c_str());
        return 1;
    }
    bool ok = true;
    ok &= WriteFile(dir / "se_chime.wav", demo_sounds::EncodeWav(Chime(), 16));
    ok &= WriteFile(dir / "se_click.wav", demo_sounds::EncodeWav(Click(), 8));
    ok &= WriteFile(dir / "se_bell.ogg", demo_sounds::EncodeOgg(Bell(), 0.4f));
    ok &= WriteFile(dir / "voice_hum.ogg", demo_sounds::EncodeOgg(Hum(), 0.3f));
    ok &= WriteFile(dir / "jingle.mp3", demo_sounds::EncodeMp3(Jingle(), 128));
    ok &= WriteFile(dir / "bgm_loop.ogg", demo_sounds::EncodeOgg(Music(), 0.3f));
    ok &= WriteFile(dir / "bgm_night.ogg", demo_sounds::EncodeOgg(NightMusic(), 0.3f));
    // Voices of the two speakers: アイ (voice 0) higher, ゾルミ (voice 1) lower.
    ok &= WriteFile(dir / "voice_ai_01.ogg",
                    demo_sounds::EncodeOgg(Line(64, {0, 2, 4, 2, 0, -1, -3, -5}, 170), 0.3f));
    ok &= WriteFile(dir / "voice_ai_02.ogg",
                    demo_sounds::EncodeOgg(Line(64, {-2, 0, 3, 5, 3}, 200), 0.3f));
    ok &= WriteFile(dir / "voice_zorumi_01.ogg",
                    demo_sounds::EncodeOgg(Line(53, {0, -2, 0, 3, 1, -2}, 190), 0.3f));
    return ok ? 0 : 1;
}
