#pragma once
// Sound images built in code for the sound tests, and an independent reference decode.

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tools/demo_sounds/sound_encoders.h"
#include "tools/demo_sounds/synth.h"

namespace sound_fixtures {

using Bytes = std::vector<uint8_t>;

inline Bytes ToneOgg(uint32_t rate, uint16_t channels, uint32_t ms, double hz = 441,
                     double amplitude = 10000) {
    return demo_sounds::EncodeOgg(demo_sounds::Tone(rate, channels, hz, ms, amplitude), 0.4f);
}

// A note every quarter second, each of its own pitch, so that any two moments differ.
inline Bytes MelodyOgg(uint32_t rate, uint16_t channels, uint32_t ms) {
    demo_sounds::Pcm pcm = demo_sounds::Silence(rate, channels, ms);
    for (uint32_t i = 0; i * 250 < ms; ++i) {
        demo_sounds::AddNote(
            pcm, {i * 250.0, 300, demo_sounds::NoteHz(57 + int(i * 5 % 24)), 0.3, 0, 3, 200});
    }
    return demo_sounds::EncodeOgg(pcm, 0.4f);
}

inline Bytes ToneWav(uint32_t rate, uint16_t channels, int bits, uint32_t ms, double hz = 441,
                     double amplitude = 10000) {
    return demo_sounds::EncodeWav(demo_sounds::Tone(rate, channels, hz, ms, amplitude), bits);
}

// `frames` MPEG-1 Layer III frames whose side information is all zero: each decodes to
// silence. A header: sync, version 1, layer III, no CRC; the bitrate and rate indices given;
// mono or joint stereo.
inline Bytes SilentMp3(int bitrateIndex, int rateIndex, bool mono, int frames, int kbps,
                       uint32_t rate) {
    const size_t frameBytes = size_t{144000} * kbps / rate;
    Bytes out;
    for (int i = 0; i < frames; ++i) {
        const size_t at = out.size();
        out.resize(at + frameBytes, 0);
        out[at] = 0xFF;
        out[at + 1] = 0xFB;
        out[at + 2] = static_cast<uint8_t>(bitrateIndex << 4 | rateIndex << 2);
        out[at + 3] = mono ? 0xC0 : 0x40;
    }
    return out;
}

// An ID3v2 tag of `payload` bytes (the size in 7-bit groups, as the format stores it).
inline Bytes Id3v2(uint32_t payload) {
    Bytes tag = {'I', 'D', '3', 3, 0, 0};
    for (int shift : {21, 14, 7, 0})
        tag.push_back(static_cast<uint8_t>((payload >> shift) & 0x7F));
    tag.resize(10 + payload, 0);
    return tag;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The whole PCM of an Ogg Vorbis image through vorbisfile directly, and the size of each
// read of up to 4096 bytes.
struct Reference {
    Bytes pcm;
    std::vector<long> reads;
    long rate = 0;
    int channels = 0;
};

inline Reference DecodeOgg(const Bytes& image, double fromSeconds = 0) {
    struct Memory {
        const Bytes* data;
        size_t pos;
    } memory{&image, 0};
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* dst, size_t size, size_t count, void* src) -> size_t {
        auto* m = static_cast<Memory*>(src);
        const size_t n = std::min(size * count, m->data->size() - m->pos);
        std::memcpy(dst, m->data->data() + m->pos, n);
        m->pos += n;
        return n / size;
    };
    callbacks.seek_func = [](void* src, ogg_int64_t offset, int whence) -> int {
        auto* m = static_cast<Memory*>(src);
        const ogg_int64_t base = whence == 0 ? 0 : whence == 1 ? m->pos : m->data->size();
        m->pos = static_cast<size_t>(base + offset);
        return 0;
    };
    callbacks.tell_func = [](void* src) -> long {
        return static_cast<long>(static_cast<Memory*>(src)->pos);
    };
    Reference ref;
    OggVorbis_File vf;
    if (ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) < 0)
        return ref;
    ref.rate = ov_info(&vf, -1)->rate;
    ref.channels = ov_info(&vf, -1)->channels;
    if (fromSeconds > 0)
        ov_time_seek(&vf, fromSeconds);
    char buffer[4096];
    int section = 0;
    long got;
    while ((got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) != 0) {
        if (got < 0)
            continue;
        ref.reads.push_back(got);
        ref.pcm.insert(ref.pcm.end(), buffer, buffer + got);
    }
    ov_clear(&vf);
    return ref;
}

}  // namespace sound_fixtures
