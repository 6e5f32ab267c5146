#include "engine/wave.h"

#include <algorithm>
#include <cstring>

namespace {

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
bool IsId(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

constexpr size_t kFormatRecord = 16;
constexpr size_t kExtraSizeField = 2;

}  // namespace

platform::WaveFormat ReadWaveFormat(const uint8_t* chunk, size_t size) {
    uint8_t record[kFormatRecord] = {};
    std::memcpy(record, chunk, std::min(size, kFormatRecord));
    platform::WaveFormat f;
    f.formatTag = Le16(record);
    f.channels = Le16(record + 2);
    f.samplesPerSec = Le32(record + 4);
    f.avgBytesPerSec = Le32(record + 8);
    f.blockAlign = Le16(record + 12);
    f.bitsPerSample = Le16(record + 14);
    if (size >= kFormatRecord + kExtraSizeField) {
        const size_t announced = Le16(chunk + kFormatRecord);
        const size_t held = size - kFormatRecord - kExtraSizeField;
        const uint8_t* extra = chunk + kFormatRecord + kExtraSizeField;
        f.extra.assign(extra, extra + std::min(announced, held));
    }
    return f;
}

WaveParse ParseWave(const uint8_t* data, size_t size, WaveImage* out) {
    *out = WaveImage{};
    if (data == nullptr || size < 12 || !IsId(data, "RIFF") || !IsId(data + 8, "WAVE")) {
        return WaveParse::kNotWave;
    }
    const size_t end = std::clamp<size_t>(size_t{Le32(data + 4)} + 8, 12, size);
    bool haveFormat = false, haveData = false;
    size_t pos = 12;
    while (pos + 8 <= end && !(haveFormat && haveData)) {
        const uint8_t* id = data + pos;
        const size_t declared = Le32(data + pos + 4);
        const size_t body = pos + 8;
        const size_t held = std::min(declared, end - body);
        if (!haveFormat && IsId(id, "fmt ")) {
            out->format = ReadWaveFormat(data + body, held);
            haveFormat = true;
        } else if (!haveData && IsId(id, "data")) {
            out->samples = data + body;
            out->sampleBytes = static_cast<uint32_t>(held);
            haveData = true;
        }
        if (declared > held)
            break;                               // the chunk runs past the end: nothing follows it
        pos = body + declared + (declared & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat)
        return WaveParse::kNoFmt;
    if (!haveData)
        return WaveParse::kNoData;
    return WaveParse::kOk;
}
