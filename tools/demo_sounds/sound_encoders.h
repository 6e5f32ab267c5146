#pragma once
// Encoders of the demo game's sounds, from PCM that our own synthesiser makes: WAVE (8- and
// 16-bit PCM), Ogg Vorbis (libvorbisenc) and MP3 (libavcodec's "libmp3lame" encoder). Tests
// use them too, to build sound fixtures in code.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace demo_sounds {

// Interleaved 16-bit samples.
struct Pcm {
    uint32_t rate = 44100;
    uint16_t channels = 2;
    std::vector<int16_t> samples;

    size_t Frames() const { return channels == 0 ? 0 : samples.size() / channels; }
};

// A RIFF WAVE image of `pcm` at 8 (unsigned) or 16 bits.
std::vector<uint8_t> EncodeWav(const Pcm& pcm, int bits);
// An Ogg Vorbis image at VBR quality -0.1..1; empty on failure.
std::vector<uint8_t> EncodeOgg(const Pcm& pcm, float quality);
// MPEG-1 Layer III frames at a constant `kbps` (no tags); empty when the installed libavcodec
// has no MP3 encoder or the encoding fails.
std::vector<uint8_t> EncodeMp3(const Pcm& pcm, int kbps);

}  // namespace demo_sounds
