/*
 * Feeds hand-built RIFF images to ParseWave and checks the format, the sample range and the result
 * code. Chunk makes one chunk and Riff puts several behind a header; both can declare a size that
 * differs from the bytes present, which is how the damaged images are made. The parsed samples
 * point into the image instead of being copied, so the image has to outlive the WaveImage.
 */
#include "engine/wave.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as RIFF stores numbers: 22050 is 0x5622 and becomes 22 56 00 00.
Bytes Le32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
// UINT32_MAX stands for the real size of the body. An odd body then gets a pad byte that the size
// does not count: three bytes are declared as 3 but take up 4. With a size given explicitly no
// padding is added.
Bytes Chunk(const std::string& id, const Bytes& body, uint32_t declared = UINT32_MAX) {
    Bytes c(id.begin(), id.end());
    const Bytes size = Le32(declared == UINT32_MAX ? uint32_t(body.size()) : declared);
    c.insert(c.end(), size.begin(), size.end());
    c.insert(c.end(), body.begin(), body.end());
    if (body.size() % 2 == 1 && declared == UINT32_MAX)
        c.push_back(0);
    return c;
}
// The size counts "WAVE" and the chunks but not the eight bytes before them; sizeAdjust makes it
// too large or too small.
Bytes Riff(const std::vector<Bytes>& chunks, int sizeAdjust = 0) {
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes out = {'R', 'I', 'F', 'F'};
    const Bytes size = Le32(uint32_t(int(body.size()) + sizeAdjust));
    out.insert(out.end(), size.begin(), size.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
// PCM, 2 channels, 22050 Hz, 16 bits.
const Bytes kFmt = {1, 0, 2, 0, 0x22, 0x56, 0, 0, 0x88, 0x58, 1, 0, 4, 0, 16, 0};

TEST(Wave, FindsFormatAndSamplesWhereverTheyStand) {
    struct Row {
        const char* what;
        Bytes image;
        uint32_t sampleBytes;
    } rows[] = {
        {"plain", Riff({Chunk("fmt ", kFmt), Chunk("data", {1, 2, 3, 4})}), 4},
        {"data first, odd chunk padded before it",
         Riff({Chunk("LIST", {9, 9, 9}), Chunk("data", {1, 2, 3}), Chunk("fmt ", kFmt)}), 3},
        {"data runs past the end: cut there",
         Riff({Chunk("fmt ", kFmt), Chunk("data", {1, 2, 3, 4, 5, 6}, 1000)}), 6},
        {"RIFF size larger than the image",
         Riff({Chunk("fmt ", kFmt), Chunk("data", {1, 2})}, 5000), 2},
    };
    // The expected size is what the image really holds: 6 where 1000 are declared, and 3 for the
    // odd data chunk, without its pad byte.
    for (const Row& row : rows) {
        WaveImage wave;
        ASSERT_EQ(ParseWave(row.image.data(), row.image.size(), &wave), WaveParse::kOk) << row.what;
        EXPECT_EQ(wave.format, platform::MakePcmFormat(2, 22050, 16)) << row.what;
        EXPECT_EQ(wave.sampleBytes, row.sampleBytes) << row.what;
        ASSERT_GE(wave.samples, row.image.data()) << row.what;
        EXPECT_LE(wave.samples + wave.sampleBytes, row.image.data() + row.image.size()) << row.what;
        // Every data body in the table starts with 1, so this shows that the pointer stands behind
        // the chunk header.
        EXPECT_EQ(wave.samples[0], 1) << row.what;
    }
}

TEST(Wave, ChunksAreKeptInsideTheImageAndTheRiffSize) {
    struct Row {
        const char* what;
        Bytes image;
        WaveParse result;
    } rows[] = {
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
         WaveParse::kNotWave},
        {"not WAVE", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '},
         WaveParse::kNotWave},
        {"shorter than the RIFF header", Bytes{'R', 'I', 'F', 'F', 4}, WaveParse::kNotWave},
        {"no fmt", Riff({Chunk("data", {1, 2})}), WaveParse::kNoFmt},
        {"no data", Riff({Chunk("fmt ", kFmt)}), WaveParse::kNoData},
        {"a chunk past the end hides what follows",
         Riff({Chunk("fmt ", kFmt), Chunk("JUNK", {1, 2}, 0xFFFFFFF0), Chunk("data", {1, 2})}),
         WaveParse::kNoData},
        {"data outside the RIFF size", Riff({Chunk("fmt ", kFmt), Chunk("data", {1, 2})}, -10),
         WaveParse::kNoData},
    };
    // In the JUNK row the chunk body starts at 44, and 44 + 0xFFFFFFF0 wraps to 28 in 32 bits,
    // back inside the image; the parser must stop there instead. In the last row the RIFF size is
    // 38 - 10 = 28, which ends right after the fmt chunk and leaves the data outside.
    for (const Row& row : rows) {
        WaveImage wave;
        EXPECT_EQ(ParseWave(row.image.data(), row.image.size(), &wave), row.result) << row.what;
    }
    WaveImage wave;
    // A null image is turned down whatever size comes with it.
    EXPECT_EQ(ParseWave(nullptr, 100, &wave), WaveParse::kNotWave);
}

TEST(Wave, ShortFormatRecordLeavesTheMissingFieldsZero) {
    const Bytes shortFmt(kFmt.begin(), kFmt.begin() + 12);  // no block align, no bits
    const Bytes image = Riff({Chunk("fmt ", shortFmt), Chunk("data", {1, 2})});
    WaveImage wave;
    // A short record is still accepted, so callers must check blockAlign for zero before they
    // divide by it.
    ASSERT_EQ(ParseWave(image.data(), image.size(), &wave), WaveParse::kOk);
    EXPECT_EQ(wave.format.channels, 2);
    EXPECT_EQ(wave.format.blockAlign, 0);
    EXPECT_EQ(wave.format.bitsPerSample, 0);
    EXPECT_TRUE(wave.format.extra.empty());
}

TEST(Wave, ExtraBytesAreThoseAnnouncedAndHeld) {
    Bytes adpcm = kFmt;
    adpcm[0] = 2;
    for (uint8_t b : {4, 0, 0xF4, 0x07})
        adpcm.push_back(b);  // 4 announced, 2 held
    WaveImage wave;
    // The one-byte data chunk comes first, so the format is found only if its pad byte is skipped.
    const Bytes image = Riff({Chunk("data", {0}), Chunk("fmt ", adpcm)});
    ASSERT_EQ(ParseWave(image.data(), image.size(), &wave), WaveParse::kOk);
    EXPECT_EQ(wave.format.formatTag, 2);
    EXPECT_EQ(wave.format.extra, (Bytes{0xF4, 0x07}));
}

}  // namespace
