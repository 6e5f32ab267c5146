/*
 * Walks the chunks of a RIFF image until a format and a sample chunk are found. ParseWave passes
 * the format chunk to ReadWaveFormat, which copies its fields and extra bytes. The samples are not
 * copied: the result points into the caller's image, which must outlive it.
 */
#include "engine/wave.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "engine/byte_io.h"

namespace {

bool IsId(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

constexpr size_t kFormatRecord = 16;

}  // namespace

platform::WaveFormat ReadWaveFormat(const uint8_t* chunk, size_t size) {
    uint8_t record[kFormatRecord] = {};
    std::memcpy(record, chunk, std::min(size, kFormatRecord));
    platform::WaveFormat f;
    ByteReader fields(record);
    fields.ReadU16(f.formatTag);
    fields.ReadU16(f.channels);
    fields.ReadU32(f.samplesPerSec);
    fields.ReadU32(f.avgBytesPerSec);
    fields.ReadU16(f.blockAlign);
    fields.ReadU16(f.bitsPerSample);
    ByteReader rest(std::span(chunk, size));
    uint16_t announced = 0;
    // A plain 16-byte chunk has no size field and leaves extra empty. A 20-byte chunk announcing
    // 10 extra bytes yields 2, since 18 are already consumed.
    if (rest.Skip(kFormatRecord) && rest.ReadU16(announced)) {
        const uint8_t* extra = chunk + rest.Position();
        f.extra.assign(extra, extra + std::min<size_t>(announced, rest.Remaining()));
    }
    return f;
}

WaveParse ParseWave(const uint8_t* data, size_t size, WaveImage* out) {
    *out = WaveImage{};
    if (data == nullptr || size < 12 || !IsId(data, "RIFF") || !IsId(data + 8, "WAVE")) {
        return WaveParse::kNotWave;
    }
    uint32_t riffSize = 0;
    ByteReader(std::span(data + 4, 4)).ReadU32(riffSize);
    // The RIFF size excludes its own 8-byte header, hence the + 8. A claim of 1000 in a 500-byte
    // image is cut to 500; a claim of 0 is raised to the 12 bytes already checked.
    ByteReader chunks(std::span(data, std::clamp<size_t>(size_t{riffSize} + 8, 12, size)));
    chunks.Skip(12);
    bool haveFormat = false, haveData = false;
    uint8_t id[4];
    uint32_t declared = 0;
    // The two chunks may come in either order; a repeated one is skipped, so the first counts.
    while (!(haveFormat && haveData) && chunks.ReadBytes(id, 4) && chunks.ReadU32(declared)) {
        const uint8_t* body = data + chunks.Position();
        const size_t held = std::min<size_t>(declared, chunks.Remaining());
        if (!haveFormat && IsId(id, "fmt ")) {
            out->format = ReadWaveFormat(body, held);
            haveFormat = true;
        } else if (!haveData && IsId(id, "data")) {
            out->samples = body;
            out->sampleBytes = static_cast<uint32_t>(held);
            haveData = true;
        }
        // Chunks are padded to even sizes; one that runs past the end hides what follows it.
        if (!chunks.Skip(size_t{declared} + (declared & 1)))
            break;
    }
    if (!haveFormat)
        return WaveParse::kNoFmt;
    if (!haveData)
        return WaveParse::kNoData;
    return WaveParse::kOk;
}
