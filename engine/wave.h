#pragma once
// RIFF WAVE images in memory: the "fmt " record and the samples of "data". Every chunk is kept
// inside the image: a chunk whose size runs past the end is cut there and ends the walk.

#include <cstddef>
#include <cstdint>

#include "platform/audio_device.h"

struct WaveImage {
    // Read field by field into a zeroed record: a short "fmt " leaves the missing fields 0.
    platform::WaveFormat format;
    const uint8_t* samples = nullptr;
    uint32_t sampleBytes = 0;
};

enum class WaveParse {
    kOk,
    kNotWave,  // no RIFF chunk of form "WAVE"
    kNoFmt,
    kNoData,
};

WaveParse ParseWave(const uint8_t* data, size_t size, WaveImage* out);

// The 16-byte record plus the extra bytes that its size field announces (and the chunk holds).
platform::WaveFormat ReadWaveFormat(const uint8_t* chunk, size_t size);
