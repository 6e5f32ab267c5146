/*
 * Checks that compressed sound is turned into 16-bit PCM correctly, however the source is cut up.
 * The MP3 input is made on the spot by the demo sound encoders, while the ADPCM, mu-law and
 * garbage inputs are written by hand. A converter is opened with a format, asked for a destination
 * size, then fed through Convert, which keeps unfinished input and undelivered output between
 * calls until Reset. Formats that cannot be decoded are refused by Open and leave the converter
 * closed.
 */
#include "platform/audio_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tools/demo_sounds/sound_encoders.h"
#include "tools/demo_sounds/synth.h"

namespace platform {
namespace {

WaveFormat Mp3Format(uint16_t channels, uint32_t rate, uint32_t kbps) {
    WaveFormat f;
    f.formatTag = 0x55;
    f.channels = channels;
    f.samplesPerSec = rate;
    // Kilobits per second become bytes per second: 320 gives 40000.
    f.avgBytesPerSec = kbps * 1000 / 8;
    f.blockAlign = 1;
    return f;
}

std::vector<int16_t> AsSamples(const std::vector<uint8_t>& bytes) {
    // A last odd byte would be dropped. Copying avoids reading 16-bit values through a byte
    // pointer.
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

std::vector<uint8_t> ConvertWhole(AudioConverter& c, const std::vector<uint8_t>& source) {
    uint32_t size = 0;
    EXPECT_EQ(c.PcmSizeFor(static_cast<uint32_t>(source.size()), &size), AudioConverter::kOk);
    // The size asked for beforehand is room enough, not the exact result, so the buffer is cut to
    // what was really produced.
    std::vector<uint8_t> pcm(size);
    size_t produced = 0;
    EXPECT_EQ(c.Convert(source.data(), source.size(), pcm.data(), pcm.size(), &produced),
              AudioConverter::kOk);
    pcm.resize(produced);
    return pcm;
}

TEST(AudioConverter, DecodesAnMp3ToneToSixteenBitPcm) {
    const demo_sounds::Pcm tone = demo_sounds::Tone(44100, 2, 1000, 1000, 12000);
    const std::vector<uint8_t> mp3 = demo_sounds::EncodeMp3(tone, 320);
    ASSERT_FALSE(mp3.empty());
    AudioConverter c;
    ASSERT_EQ(c.Open(Mp3Format(2, 44100, 320)), AudioConverter::kOk);
    EXPECT_EQ(c.PcmFormat(), MakePcmFormat(2, 44100, 16));
    const std::vector<int16_t> s = AsSamples(ConvertWhole(c, mp3));
    // One second of stereo is about 44100 frames; more than 40000 also keeps every index of the
    // loop below inside the data.
    ASSERT_GT(s.size(), 2u * 40000);
    // Away from the encoder's start and end: the tone's level and frequency.
    double power = 0;
    int crossings = 0;
    for (size_t i = 5000; i < 35000; ++i) {
        power += static_cast<double>(s[2 * i]) * s[2 * i];
        // Counts sign changes between neighbouring frames of the left channel.
        crossings += (s[2 * i - 2] < 0) != (s[2 * i] < 0);
    }
    // A sine's effective level is its peak divided by the square root of 2, so 12000 gives about
    // 8485.
    EXPECT_NEAR(std::sqrt(power / 30000), 12000 / std::sqrt(2.0), 80);
    // A tone crosses zero twice a period: 1000 Hz over 30000 frames gives about 1360 crossings.
    EXPECT_NEAR(crossings, 2 * 1000 * 30000 / 44100.0, 4);
}

TEST(AudioConverter, BlockByBlockGivesWhatOneGoGives) {
    const demo_sounds::Pcm tone = demo_sounds::Tone(44100, 1, 440, 1500, 9000);
    const std::vector<uint8_t> mp3 = demo_sounds::EncodeMp3(tone, 64);
    ASSERT_FALSE(mp3.empty());
    AudioConverter whole;
    ASSERT_EQ(whole.Open(Mp3Format(1, 44100, 64)), AudioConverter::kOk);
    const std::vector<uint8_t> expected = ConvertWhole(whole, mp3);

    // An MP3 frame at 64 kbit/s and 44100 Hz takes 208 or 209 bytes, so 7-byte blocks split every
    // frame many times, while 2080 bytes hold several frames.
    for (size_t block : {size_t{1000}, size_t{2080}, size_t{7}}) {
        AudioConverter c;
        ASSERT_EQ(c.Open(Mp3Format(1, 44100, 64)), AudioConverter::kOk);
        std::vector<uint8_t> got;
        // Small destinations too: what does not fit comes out with the next block.
        std::vector<uint8_t> out(3000);
        size_t produced = 0;
        // After the source is used up the loop goes on with empty input until a call produces
        // nothing. A mono frame decodes to 2304 bytes, so one large block yields far more than the
        // 3000 bytes of out.
        for (size_t at = 0; at < mp3.size() || produced > 0; at += block) {
            const size_t n = at < mp3.size() ? std::min(block, mp3.size() - at) : 0;
            // at may step past the end on the last rounds, so the pointer is held at the end of
            // the source.
            ASSERT_EQ(c.Convert(mp3.data() + std::min(at, mp3.size()), n, out.data(), out.size(),
                                &produced),
                      AudioConverter::kOk);
            got.insert(got.end(), out.begin(), out.begin() + produced);
        }
        EXPECT_EQ(got, expected) << block;
    }
}

TEST(AudioConverter, ResetStartsTheStreamAfresh) {
    const std::vector<uint8_t> mp3 =
        demo_sounds::EncodeMp3(demo_sounds::Tone(44100, 1, 440, 500, 9000), 64);
    AudioConverter c;
    ASSERT_EQ(c.Open(Mp3Format(1, 44100, 64)), AudioConverter::kOk);
    const std::vector<uint8_t> first = ConvertWhole(c, mp3);
    std::vector<uint8_t> half(100);
    size_t produced = 0;
    // Leaves the converter in the middle of its work: half the source is taken in, but 100 bytes
    // cannot hold even one decoded frame. Whatever survived Reset would show up in the next
    // result.
    c.Convert(mp3.data(), mp3.size() / 2 + 3, half.data(), half.size(), &produced);
    c.Reset();
    EXPECT_EQ(ConvertWhole(c, mp3), first);
}

TEST(AudioConverter, DecodesCompressedWaveCodecsAcrossBlockBoundaries) {
    // IMA ADPCM, mono, 36-byte blocks of 65 samples: a header (predictor 1000, step index 0)
    // and nibbles of 0 leave every sample at the predictor.
    WaveFormat ima;
    ima.formatTag = 0x11;
    ima.channels = 1;
    ima.samplesPerSec = 22050;
    ima.avgBytesPerSec = 22050 * 36 / 65;
    ima.blockAlign = 36;
    ima.bitsPerSample = 4;
    // The samples per block as a little-endian 16-bit number. A 36-byte block has a 4-byte header
    // holding one sample and 32 bytes of two nibbles each: 1 + 64 = 65.
    ima.extra = {65, 0};
    std::vector<uint8_t> blocks(72, 0);
    // 0xE8, 0x03 is 1000 in little-endian order; the rest of each block stays zero.
    for (int b = 0; b < 2; ++b)
        blocks[b * 36] = 0xE8, blocks[b * 36 + 1] = 0x03;
    AudioConverter c;
    ASSERT_EQ(c.Open(ima), AudioConverter::kOk);
    uint32_t size = 0;
    ASSERT_EQ(c.PcmSizeFor(72, &size), AudioConverter::kOk);
    EXPECT_EQ(size, 2u * 65 * 2);
    std::vector<uint8_t> pcm(size);
    size_t a = 0, b = 0;
    // The first 50 bytes hold one whole block and 14 bytes of the second. The converter must keep
    // those 14 until the other 22 arrive, and the two outputs together must fill all 260 bytes.
    ASSERT_EQ(c.Convert(blocks.data(), 50, pcm.data(), pcm.size(), &a), AudioConverter::kOk);
    ASSERT_EQ(c.Convert(blocks.data() + 50, 22, pcm.data() + a, pcm.size() - a, &b),
              AudioConverter::kOk);
    ASSERT_EQ(a + b, size);
    for (int16_t s : AsSamples(pcm))
        ASSERT_EQ(s, 1000);

    // G.711 mu-law: 0xFF is 0, 0x80 the largest positive value, 0x00 the largest negative.
    WaveFormat mulaw;
    mulaw.formatTag = 0x07;
    mulaw.channels = 1;
    mulaw.samplesPerSec = 8000;
    mulaw.avgBytesPerSec = 8000;
    mulaw.blockAlign = 1;
    mulaw.bitsPerSample = 8;
    AudioConverter m;
    ASSERT_EQ(m.Open(mulaw), AudioConverter::kOk);
    EXPECT_EQ(AsSamples(ConvertWhole(m, {0xFF, 0x80, 0x00})),
              (std::vector<int16_t>{0, 32124, -32124}));
}

TEST(AudioConverter, RefusesFormatsItHasNoDecoderFor) {
    auto with = [](uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align) {
        WaveFormat f;
        f.formatTag = tag;
        f.channels = channels;
        f.samplesPerSec = rate;
        f.avgBytesPerSec = rate;
        f.blockAlign = align;
        f.bitsPerSample = 4;
        return f;
    };
    // The last row has a known tag but no block size, so it fails with a different code from the
    // formats without a decoder.
    struct Row {
        const char* what;
        WaveFormat format;
        int code;
    } rows[] = {
        {"unknown tag", with(0x1234, 1, 22050, 256), AudioConverter::kNoDecoder},
        {"extensible", with(0xFFFE, 2, 44100, 4), AudioConverter::kNoDecoder},
        {"no channels", with(0x55, 0, 44100, 1), AudioConverter::kNoDecoder},
        {"three channels", with(0x55, 3, 44100, 1), AudioConverter::kNoDecoder},
        {"no rate", with(0x55, 2, 0, 1), AudioConverter::kNoDecoder},
        {"ADPCM without blocks", with(0x11, 1, 22050, 0), AudioConverter::kOpenFailed},
    };
    for (const Row& row : rows) {
        AudioConverter c;
        EXPECT_EQ(c.Open(row.format), row.code) << row.what;
        EXPECT_FALSE(c.IsOpen()) << row.what;
    }
    // A converter that was never opened must answer kNotOpen before it looks at its arguments, as
    // the null pointers require.
    AudioConverter closed;
    uint32_t size = 0;
    size_t produced = 0;
    EXPECT_EQ(closed.PcmSizeFor(100, &size), AudioConverter::kNotOpen);
    EXPECT_EQ(closed.Convert(nullptr, 0, nullptr, 0, &produced), AudioConverter::kNotOpen);
}

TEST(AudioConverter, GarbageIsSkippedWithoutOutput) {
    std::vector<uint8_t> junk(5000);
    // Each byte is the one before plus 37, modulo 256, so 0xFF is always followed by 0x24. An MP3
    // frame begins with eleven set bits, so no frame start occurs anywhere.
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<uint8_t>(i * 37 + 11);
    AudioConverter c;
    ASSERT_EQ(c.Open(Mp3Format(2, 44100, 128)), AudioConverter::kOk);
    std::vector<uint8_t> pcm(100000);
    // Starts at 1 so that the call itself has to set it to 0.
    size_t produced = 1;
    EXPECT_EQ(c.Convert(junk.data(), junk.size(), pcm.data(), pcm.size(), &produced),
              AudioConverter::kOk);
    EXPECT_EQ(produced, 0u);
}

}  // namespace
}  // namespace platform
