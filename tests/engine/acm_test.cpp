/*
 * Feeds hand-made MP3 bytes to the header reader and the converter and checks what comes back. The
 * header tests join silent frames, tags and patched header bytes, and ReadMp3Header answers with 0
 * and a filled Mp3Stream, or with a refusal code. The converter tests take a CAcm through open,
 * size, convert and close, in that order, and also hand it input it must refuse.
 */
#include "engine/acm.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/error_log.h"
#include "engine/mp3.h"
#include "tests/engine/sound_fixtures.h"
#include "velmora_engine/sound_texts.h"

namespace {

using sound_fixtures::Bytes;
using sound_fixtures::SilentMp3;
using sound_fixtures::operator+;

// 44100 Hz, 128 kbit/s: 417-byte frames.
Bytes Frames(int n, bool mono = false) {
    // A Layer III frame takes 144 x 128000 / 44100 = 417.96 bytes, cut to 417 without padding, so
    // n frames make n x 417 bytes.
    return SilentMp3(9, 0, mono, n, 128, 44100);
}

TEST(Mp3Header, RefusesWhatIsNotAnMpeg1FrameAfterItsTags) {
    // Byte 0 keeps its 0xFF. The values 0xFB, 0x90 would be a valid MPEG-1 Layer III header, so
    // each row that uses this spoils one field of it.
    auto frame = [](uint8_t b1, uint8_t b2, uint8_t b3) {
        Bytes f = Frames(1);
        f[1] = b1, f[2] = b2, f[3] = b3;
        return f;
    };
    Bytes noSync = Frames(1);
    noSync[0] = 0xFE;
    // Size is judged before content: 128 bytes are too short even when all are 0xFF, and a tag
    // that leaves 128 bytes gets its own code, not the missing-sync one.
    struct Row {
        const char* what;
        Bytes data;
        int code;
    } rows[] = {
        {"128 bytes", Bytes(128, 0xFF), kMp3TooShort},
        {"tag leaves 128 bytes", sound_fixtures::Id3v2(200) + Bytes(128, 0), kMp3TagTooLong},
        {"first byte", noSync, kMp3NoSync},
        {"MPEG-2 frame", frame(0xF3, 0x90, 0x40), kMp3NotMpeg1},
        {"layer bits 0", frame(0xF9, 0x90, 0x40), kMp3BadLayer},
        {"reserved sample rate", frame(0xFB, 0x9C, 0x40), kMp3ReservedRate},
        {"free-format bitrate", frame(0xFB, 0x00, 0x40), kMp3BadBitrate},
        {"bitrate index 15", frame(0xFB, 0xF0, 0x40), kMp3BadBitrate},
    };
    for (const Row& row : rows) {
        Mp3Stream s;
        EXPECT_EQ(ReadMp3Header(row.data.data(), uint32_t(row.data.size()), &s), row.code)
            << row.what;
    }
    // The layer row is read again because the rows after it may have logged messages of their own.
    Mp3Stream s;
    ReadMp3Header(frame(0xF9, 0x90, 0x40).data(), 417, &s);
    EXPECT_EQ(g_ErrorLog().GetLastMessage(), sound_texts::kAcmInvalidLayer);
}

TEST(Mp3Header, MonoAt128KbitsGivesTheLayer3FormatAndBlockSize) {
    const Bytes data = Frames(3, true);
    Mp3Stream s;
    ASSERT_EQ(ReadMp3Header(data.data(), uint32_t(data.size()), &s), 0);
    EXPECT_EQ(s.format.formatTag, 0x55);
    EXPECT_EQ(s.format.channels, 1);
    EXPECT_EQ(s.format.samplesPerSec, 44100u);
    // 128000 bits a second / 8 = 16000 bytes.
    EXPECT_EQ(s.format.avgBytesPerSec, 16000u);
    EXPECT_EQ(s.format.blockAlign, 1);
    EXPECT_EQ(s.format.bitsPerSample, 0);
    EXPECT_EQ(s.blockSize, 417u);
    // ID 1, flags 2, block size 417 (0x1A1), 1 frame per block, codec delay 1393 (0x571).
    EXPECT_EQ(s.format.extra, (Bytes{1, 0, 2, 0, 0, 0, 0xA1, 0x01, 1, 0, 0x71, 0x05}));
    // The stream points into the caller's buffer, just past the first frame's 4-byte header, so
    // the buffer must outlive it.
    EXPECT_EQ(s.frames, data.data() + 4);
    EXPECT_EQ(s.size, data.size() - 4);
}

TEST(Mp3Header, SkipsAnId3v2TagAndDropsAnId3v1Trailer) {
    Bytes trailer(128, 0);
    trailer[0] = 'T', trailer[1] = 'A', trailer[2] = 'G';
    const Bytes data = sound_fixtures::Id3v2(1000) + Frames(3) + trailer;
    Mp3Stream s;
    ASSERT_EQ(ReadMp3Header(data.data(), uint32_t(data.size()), &s), 0);
    EXPECT_EQ(s.frames - data.data(), 1010 + 4);  // the first frame starts at byte 1010
    // 3 x 417 = 1251, less the 4 header bytes, gives 1247; the 128 trailer bytes are not counted.
    EXPECT_EQ(s.size, 3u * 417 - 4);
    // The top bit of each size byte is not part of the size.
    Bytes odd = sound_fixtures::Id3v2(129) + Frames(1);
    odd[8] = 0x81, odd[9] = 0x01;  // stored 7-bit: 1 x 128 + 1 = 129
    ASSERT_EQ(ReadMp3Header(odd.data(), uint32_t(odd.size()), &s), 0);
    // The 10-byte tag header and 129 bytes put the frame at 139. With its top bit kept, 0x81 would
    // give 129 x 128 + 1 = 16513, far past the buffer's end.
    EXPECT_EQ(s.frames - odd.data(), 139 + 4);
}

TEST(Acm, ConvertsAWholeMp3) {
    const Bytes mp3 = sound_fixtures::Id3v2(50) +
                      demo_sounds::EncodeMp3(demo_sounds::Tone(44100, 2, 441, 700, 8000), 320);
    CAcm acm;
    EXPECT_EQ(acm.GetWaveFormat(), nullptr);
    ASSERT_EQ(acm.Open(mp3.data(), uint32_t(mp3.size())), 0);
    ASSERT_NE(acm.GetWaveFormat(), nullptr);
    EXPECT_EQ(*acm.GetWaveFormat(), platform::MakePcmFormat(2, 44100, 16));
    std::vector<uint8_t> pcm(acm.GetPcmSize());
    ASSERT_EQ(acm.ConvertAll(pcm.data()), 0);
    ASSERT_GT(acm.GetConvertedSize(), 4u * 28000);  // less the first frames, skipped
    int peak = 0;
    // A sample frame is 4 bytes, two 16-bit channels, so this reads the first channel only. The
    // range stays inside the 28000 frames checked above and keeps clear of both ends of the tone.
    for (size_t i = 5000; i < 25000; ++i) {
        int16_t s;
        std::memcpy(&s, &pcm[4 * i], 2);
        peak = std::max(peak, std::abs(int{s}));
    }
    EXPECT_NEAR(peak, 8000, 150);
    acm.Close();
    EXPECT_EQ(acm.GetPcmSize(), 0u);
    EXPECT_EQ(acm.ConvertAll(pcm.data()), 1);
}

TEST(Acm, ShortAndUnconvertibleInputsAreRefusedWithTheirCodes) {
    const Bytes exactly128(128, 0xFF);
    CAcm acm;
    EXPECT_EQ(acm.Open(exactly128.data(), 128), kMp3TooShort);
    CMp3 mp3;
    EXPECT_EQ(mp3.Open(exactly128.data(), 128), 1);  // every header failure is 1 for a stream

    platform::WaveFormat unknown = platform::MakePcmFormat(1, 22050, 16);
    unknown.formatTag = 0x4242;
    const uint8_t samples[4] = {};
    // The refusal leaves the converter closed, so the same object can be tried again below with a
    // format it knows.
    EXPECT_EQ(acm.OpenConverter(unknown, samples, 4), 1);
    EXPECT_FALSE(acm.IsOpen());
    platform::WaveFormat pcm = platform::MakePcmFormat(1, 22050, 16);
    EXPECT_EQ(acm.OpenConverter(pcm, samples, 1), 4);  // not one whole sample
}

}  // namespace
