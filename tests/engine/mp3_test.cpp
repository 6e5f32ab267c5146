#include "engine/mp3.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/wave.h"
#include "tests/engine/sound_fixtures.h"

namespace {

using sound_fixtures::Bytes;

// 48 kHz stereo at 320 kbit/s: 960-byte frames, chunks of 9600 bytes, 46080 bytes of PCM a
// chunk and a PCM buffer of 32 x 46080 = 1474560 bytes, so a stream needs 1536 frames or more.
constexpr uint32_t kPcmBuffer = 32 * 46080;

const Bytes& LongMp3() {
    static const Bytes mp3 = [] {
        demo_sounds::Pcm pcm = demo_sounds::Silence(48000, 2, 40000);
        for (int i = 0; i < 40; ++i) {
            demo_sounds::AddNote(
                pcm, {i * 1000.0, 900, demo_sounds::NoteHz(60 + i % 12), 0.4, 0, 3, 400});
        }
        return demo_sounds::EncodeMp3(pcm, 320);
    }();
    return mp3;
}

Bytes WholePcm(const Bytes& mp3) {
    CAcm acm;
    EXPECT_EQ(acm.Open(mp3.data(), uint32_t(mp3.size())), 0);
    Bytes pcm(acm.GetPcmSize());
    EXPECT_EQ(acm.ConvertAll(pcm.data()), 0);
    pcm.resize(acm.GetConvertedSize());
    return pcm;
}

TEST(Mp3Stream, AFileSmallerThanItsPcmBufferCannotStream) {
    // Silent 48 kHz 320 kbit/s frames (bitrate index 14, rate index 1).
    const Bytes few = sound_fixtures::SilentMp3(14, 1, false, 1500, 320, 48000);
    const Bytes enough = sound_fixtures::SilentMp3(14, 1, false, 1600, 320, 48000);
    CMp3 mp3;
    EXPECT_EQ(mp3.OpenStream(few.data(), uint32_t(few.size())), 1);
    EXPECT_FALSE(mp3.IsOpen());
    ASSERT_EQ(mp3.OpenStream(enough.data(), uint32_t(enough.size())), 0);
    EXPECT_EQ(mp3.GetChunkSize(), 9600u);
    EXPECT_EQ(mp3.GetPcmSize(), 46080u);
    EXPECT_EQ(mp3.GetPcmBufferSize(), kPcmBuffer);
    EXPECT_GT(mp3.GetValidSize(), kPcmBuffer - 46080);  // decoded ahead until full
}

TEST(Mp3Stream, HandsOutWhatAWholeConversionGivesThenSilence) {
    const Bytes& mp3 = LongMp3();
    ASSERT_GT(mp3.size(), kPcmBuffer);
    const Bytes whole = WholePcm(mp3);
    CMp3 stream;
    ASSERT_EQ(stream.OpenStream(mp3.data(), uint32_t(mp3.size())), 0);
    Bytes got;
    Bytes part(96000 * 2 + 4);  // refills of odd sizes
    int result = 0;
    while (got.size() < whole.size() + part.size() && result != 99) {
        result = stream.CopyPcm(part.data(), uint32_t(part.size()), false);
        got.insert(got.end(), part.begin(), part.end());
    }
    ASSERT_EQ(result, 99);
    ASSERT_GE(got.size(), whole.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), got.begin()));
    EXPECT_TRUE(
        std::all_of(got.begin() + whole.size(), got.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(stream.IsEnd());
    EXPECT_EQ(stream.CopyPcm(part.data(), 100, false), 99);

    // Rewound, it starts over.
    stream.Rewind();
    const int again = stream.CopyPcm(part.data(), uint32_t(part.size()), false);
    ASSERT_TRUE(again == 0 || again == 2) << again;  // 2: the PCM buffer is full again
    EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin()));
}

TEST(Mp3Stream, LoopingGoesOnPastTheEndWithoutSilence) {
    const Bytes& mp3 = LongMp3();
    CMp3 stream;
    ASSERT_EQ(stream.OpenStream(mp3.data(), uint32_t(mp3.size())), 0);
    Bytes part(192000);
    for (int i = 0; i < 60; ++i) {  // 60 s of a 40 s file
        ASSERT_NE(stream.CopyPcm(part.data(), uint32_t(part.size()), true), 99) << i;
    }
    // 20 s in again: the notes sound.
    EXPECT_TRUE(std::any_of(part.begin(), part.end(), [](uint8_t b) { return b != 0; }));
    EXPECT_EQ(stream.Close(), 0);
    EXPECT_EQ(stream.Close(), 1);
    EXPECT_EQ(stream.CopyPcm(part.data(), 4, true), 1);
}

// PCM WAVE streams hand out the file's own samples in its own format, looping straight back to
// the first sample, or ending in the format's silence.
TEST(Mp3Stream, PcmWaveIsHandedOutAsItStands) {
    for (int bits : {16, 8}) {
        SCOPED_TRACE(bits);
        const Bytes wav = sound_fixtures::ToneWav(22050, 1, bits, 100);
        WaveImage image;
        ASSERT_EQ(ParseWave(wav.data(), uint32_t(wav.size()), &image), WaveParse::kOk);
        const Bytes samples(image.samples, image.samples + image.sampleBytes);
        CMp3 stream;
        ASSERT_EQ(stream.OpenStream(wav.data(), uint32_t(wav.size())), 0);
        EXPECT_EQ(*stream.GetWaveFormat(), platform::MakePcmFormat(1, 22050, bits));

        Bytes twice(samples.size() * 2);
        ASSERT_EQ(stream.CopyPcm(twice.data(), uint32_t(twice.size()), true), 0);
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), twice.begin()));
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), twice.begin() + samples.size()));

        stream.Rewind();
        Bytes past(samples.size() + 10);
        EXPECT_EQ(stream.CopyPcm(past.data(), uint32_t(past.size()), false), 99);
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), past.begin()));
        const uint8_t silence = bits == 8 ? 0x80 : 0;
        EXPECT_TRUE(std::all_of(past.begin() + samples.size(), past.end(),
                                [&](uint8_t b) { return b == silence; }));
    }
}

}  // namespace
