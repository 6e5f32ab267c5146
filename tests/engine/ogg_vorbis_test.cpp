/*
 * Checks COggVorbis on Ogg images built in memory, with a reference decode of the same image as
 * the expected PCM. An image has to pass Open or OpenCopy, which answer 0 on success, before
 * ReadPcm can deliver sound. ReadPcm answers 0 when bytes carried over from an earlier read cover
 * the request, 1 when it had to decode more, and 99 when the stream ran out and zeros filled the
 * rest. The last test calls the memory file callbacks directly, without a decoder.
 */
#include "engine/ogg_vorbis.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/error_log.h"
#include "tests/engine/ogg_fixtures.h"
#include "tests/engine/sound_fixtures.h"
#include "velmora_engine/sound_texts.h"

namespace {

using sound_fixtures::Bytes;

// Encoded once, on first use, and kept until the program ends, so a pointer handed to Open stays
// valid for the life of the object. Tests that damage the image copy it first.
const Bytes& StereoTone() {  // 3 s at 44.1 kHz
    static const Bytes ogg = sound_fixtures::MelodyOgg(44100, 2, 3000);
    return ogg;
}

// The buffer starts as 0xAA, so bytes that ReadPcm leaves unwritten cannot pass for silence.
Bytes Read(COggVorbis& ogg, uint32_t n, bool loop, int* result = nullptr) {
    Bytes out(n, 0xAA);
    const int r = ogg.ReadPcm(out.data(), n, loop);
    if (result != nullptr)
        *result = r;
    return out;
}

TEST(OggVorbis, OpenRefusesWhatIsNotAnOggVorbisImage) {
    const Bytes& good = StereoTone();
    Bytes notS = good;
    notS[3] = 'X';
    // The four-byte start is right, so this image gets past the check that answers 2 and fails
    // only at the decoder.
    Bytes garbage = {'O', 'g', 'g', 'S'};
    garbage.resize(500, 0x11);
    // Open tells the failures apart: 1 for no data, 2 for a wrong or too short start, 3 when the
    // decoder refuses. OpenCopy gives 1 for that last case.
    struct Row {
        const char* what;
        const uint8_t* data;
        uint32_t size;
        int open, openCopy;
    } rows[] = {
        {"null", nullptr, 100, 1, 1},
        {"fourth byte", notS.data(), uint32_t(notS.size()), 2, 2},
        {"three bytes", good.data(), 3, 2, 2},
        {"not Vorbis inside", garbage.data(), uint32_t(garbage.size()), 3, 1},
    };
    for (const Row& row : rows) {
        // One object takes both calls, so a refused Open must leave it fit for OpenCopy, and
        // neither may leave it half open.
        COggVorbis ogg;
        EXPECT_EQ(ogg.Open(row.data, row.size), row.open) << row.what;
        EXPECT_EQ(ogg.OpenCopy(row.data, row.size), row.openCopy) << row.what;
        EXPECT_FALSE(ogg.IsOpen()) << row.what;
        EXPECT_EQ(ogg.GetWaveFormat(), nullptr) << row.what;
    }
}

// Images that made vorbisfile divide by zero while decoding, or seek for ever when a sound
// looped, never reach it: the sound is refused at once, with a line in the log.
TEST(OggVorbis, DamagedImagesAreRefusedBeforeDecoding) {
    const Bytes good = sound_fixtures::ToneOgg(22050, 1, 1000);
    using sound_fixtures::operator+;
    struct Row {
        const char* what;
        Bytes image;
    } rows[] = {
        {"a codebook whose lengths were damaged", ogg_fixtures::WithFirstCodewordChanged(good)},
        {"two streams spliced together", good + good},
    };
    for (const Row& row : rows) {
        COggVorbis ogg;
        // Replaces the last message, so that the search below cannot succeed on the line logged
        // for the previous row.
        g_ErrorLog().Print("-");
        EXPECT_EQ(ogg.Open(row.image.data(), uint32_t(row.image.size())), 3) << row.what;
        EXPECT_NE(g_ErrorLog().GetLastMessage().find("damaged sound not played"), std::string::npos)
            << row.what;
        EXPECT_EQ(ogg.OpenCopy(row.image.data(), uint32_t(row.image.size())), 1) << row.what;
        EXPECT_FALSE(ogg.IsOpen()) << row.what;
    }
}

TEST(OggVorbis, FormatAndSizeComeFromTheStream) {
    const Bytes mono = sound_fixtures::ToneOgg(22050, 1, 1000);
    COggVorbis ogg;
    ASSERT_EQ(ogg.OpenCopy(mono.data(), uint32_t(mono.size())), 0);
    EXPECT_EQ(*ogg.GetWaveFormat(), platform::MakePcmFormat(1, 22050, 16));
    // One second of mono at 22050 Hz is 22050 samples of 2 bytes, 44100 bytes.
    EXPECT_EQ(ogg.GetPcmSize(), 2u * 22050);
    ogg.Close();
    EXPECT_EQ(ogg.GetPcmSize(), 0u);
}

TEST(OggVorbis, ReadsInAnySizesGiveTheStreamExactlyThenSilence) {
    const sound_fixtures::Reference ref = sound_fixtures::DecodeOgg(StereoTone());
    COggVorbis ogg;
    ASSERT_EQ(ogg.Open(StereoTone().data(), uint32_t(StereoTone().size())), 0);
    Bytes got;
    int result = 0;
    // Sizes 1 and 3 split a 16-bit sample, and 4095 to 4097 straddle a power of two. Together they
    // ask for 100592 bytes, well inside about 529200 bytes of sound, so 99 may not appear yet.
    for (uint32_t n : {1u, 3u, 4095u, 4096u, 4097u, 100u, 88200u}) {
        const Bytes part = Read(ogg, n, false, &result);
        EXPECT_TRUE(result == 0 || result == 1);
        got.insert(got.end(), part.begin(), part.end());
    }
    // The read that runs past the end answers 99, and its tail holds the zeros checked below.
    while (result != 99) {
        const Bytes part = Read(ogg, 50000, false, &result);
        got.insert(got.end(), part.begin(), part.end());
    }
    // Strictly greater, so that the check for silence has bytes to look at.
    ASSERT_GT(got.size(), ref.pcm.size());
    EXPECT_TRUE(std::equal(ref.pcm.begin(), ref.pcm.end(), got.begin()));
    EXPECT_TRUE(
        std::all_of(got.begin() + ref.pcm.size(), got.end(), [](uint8_t b) { return b == 0; }));
}

TEST(OggVorbis, ALargeReadTakesTheCarryThenWholeReadsAndKeepsTheRest) {
    const sound_fixtures::Reference ref = sound_fixtures::DecodeOgg(StereoTone());
    COggVorbis ogg;
    ASSERT_EQ(ogg.Open(StereoTone().data(), uint32_t(StereoTone().size())), 0);
    // Leave exactly 100 bytes of the first read in the carry buffer.
    ASSERT_GT(ref.reads[0], 100);
    // Asking for 100 bytes less than the first decoder read yields forces that whole read and
    // leaves 100 bytes over.
    EXPECT_EQ(ogg.ReadPcm(Bytes(ref.reads[0]).data(), uint32_t(ref.reads[0] - 100), false), 1);
    ASSERT_EQ(ogg.GetRemainSize(), 100u);
    // 8192 bytes: the 100 carried, then whole reads until 8192 are there; the rest carried.
    long total = 100;
    size_t next = 1;
    // With reads of 4096 bytes, for example, the total goes 100, 4196, 8292, and 8292 - 8192 = 100
    // bytes are carried again.
    while (total < 8192)
        total += ref.reads[next++];
    const Bytes part = Read(ogg, 8192, false);
    EXPECT_EQ(ogg.GetRemainSize(), uint32_t(total - 8192));
    // The expected bytes start where the first call stopped, 100 bytes before the end of the first
    // decoder read.
    EXPECT_TRUE(std::equal(part.begin(), part.end(), ref.pcm.begin() + (ref.reads[0] - 100)));
    // A read the carry covers answers 0.
    if (ogg.GetRemainSize() > 0) {
        EXPECT_EQ(ogg.ReadPcm(Bytes(1).data(), 1, false), 0);
    }
}

TEST(OggVorbis, LoopFlagRestartsAtZeroAndALoopPointAtItsTime) {
    const Bytes& image = StereoTone();
    const sound_fixtures::Reference ref = sound_fixtures::DecodeOgg(image);
    const sound_fixtures::Reference from2s = sound_fixtures::DecodeOgg(image, 2.0);
    const uint32_t whole = uint32_t(ref.pcm.size());
    // `then` is the PCM that must follow the first full pass: the whole sound again, or the sound
    // decoded from 2 s on.
    struct Row {
        const char* what;
        bool loop;
        uint32_t loopPoint;
        const Bytes& then;
    } rows[] = {
        {"loop flag", true, 0, ref.pcm},
        {"loop point 2000 ms", false, 2000, from2s.pcm},
        {"loop flag wins over the loop point", true, 2000, ref.pcm},
    };
    for (const Row& row : rows) {
        COggVorbis ogg;
        ASSERT_EQ(ogg.Open(image.data(), uint32_t(image.size())), 0);
        ogg.SetLoopPoint(row.loopPoint);
        int result = 0;
        // Asks for two seconds more than the stream holds, 352800 bytes, so the jump back happens
        // inside a single read.
        const Bytes got = Read(ogg, whole + 2 * 44100 * 4, row.loop, &result);
        EXPECT_EQ(result, 1) << row.what;
        EXPECT_TRUE(std::equal(ref.pcm.begin(), ref.pcm.end(), got.begin())) << row.what;
        // From the loop point at 2 s only about one second is left before the next jump, so the
        // comparison stops at the shorter length.
        const size_t after = std::min<size_t>(row.then.size(), got.size() - whole);
        int worst = 0;
        for (size_t i = 0; i + 1 < after; i += 2) {
            // Joins two little-endian bytes, and the cast restores the sign: 0xFF, 0xFF becomes
            // 0xFFFF, then -1.
            const int a = int16_t(got[whole + i] | got[whole + i + 1] << 8);
            const int b = int16_t(row.then[i] | row.then[i + 1] << 8);
            worst = std::max(worst, std::abs(a - b));
        }
        // The first pass must match byte for byte, but samples after the jump may differ by up to
        // 2.
        EXPECT_LE(worst, 2) << row.what;
    }
}

TEST(OggVorbis, AnUnreachableLoopPointEndsInSilence) {
    COggVorbis ogg;
    ASSERT_EQ(ogg.Open(StereoTone().data(), uint32_t(StereoTone().size())), 0);
    // 60000 ms lies beyond the 3 s of sound. The 4 s read below reaches the end and must finish
    // with silence instead of trying the jump for ever.
    ogg.SetLoopPoint(60000);
    int result = 0;
    Read(ogg, 44100 * 4 * 4, false, &result);
    EXPECT_EQ(result, 99);
}

TEST(OggVorbis, OpeningOrClosingClearsTheLoopPoint) {
    COggVorbis ogg;
    ASSERT_EQ(ogg.Open(StereoTone().data(), uint32_t(StereoTone().size())), 0);
    ogg.SetLoopPoint(2000);
    // Opens again without Close in between; the loop point of the previous sound must not carry
    // over.
    ASSERT_EQ(ogg.Open(StereoTone().data(), uint32_t(StereoTone().size())), 0);
    EXPECT_EQ(ogg.GetLoopPoint(), 0u);
    int result = 0;
    // Had the loop point survived, the read would have gone on from 2 s and answered 1.
    Read(ogg, 44100 * 4 * 4, false, &result);
    EXPECT_EQ(result, 99);  // played once
    ogg.SetLoopPoint(2000);
    ogg.Close();
    EXPECT_EQ(ogg.GetLoopPoint(), 0u);
}

TEST(OggVorbis, MemoryFileCallbacks) {
    const uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    COggVorbis::MemoryFile file{10, 0, data, false};
    uint8_t out[16] = {};
    // Arguments and answer follow fread: item size, item count, and the number of whole items
    // read.
    EXPECT_EQ(COggVorbis::ReadCallback(out, 4, 2, &file), 2u);
    EXPECT_EQ(file.pos, 8u);
    EXPECT_EQ(COggVorbis::ReadCallback(out, 4, 2, &file), 0u);  // 2 bytes left: no whole item
    // The two bytes of the incomplete item are used up although the answer was 0.
    EXPECT_EQ(file.pos, 10u);
    EXPECT_EQ(COggVorbis::ReadCallback(out, 1, 0, &file), 0u);
    // Origin 2 counts from the end: 10 - 3 = 7.
    EXPECT_EQ(COggVorbis::SeekCallback(&file, -3, 2), 0);
    EXPECT_EQ(COggVorbis::ftell_memory(&file), 7);
    // Origin 1 counts from the current position: 7 - 8 is before the start, so the seek fails and
    // the position stays.
    EXPECT_EQ(COggVorbis::SeekCallback(&file, -8, 1), -1);
    EXPECT_EQ(file.pos, 7u);
    EXPECT_EQ(COggVorbis::SeekCallback(&file, 500, 0), 0);
    EXPECT_EQ(file.pos, 10u);  // never past the end
    // Origin 3 is not one of the three known ones: the call still answers 0, but it rewinds to the
    // start and logs a message.
    EXPECT_EQ(COggVorbis::SeekCallback(&file, 4, 3), 0);
    EXPECT_EQ(file.pos, 0u);
    EXPECT_EQ(g_ErrorLog().GetLastMessage(), sound_texts::kOggInvalidOrigin);
    EXPECT_EQ(COggVorbis::SeekCallback(nullptr, 0, 0), -1);
    EXPECT_EQ(COggVorbis::ftell_memory(nullptr), -1);
    EXPECT_EQ(COggVorbis::fclose_memory(nullptr), -1);
    EXPECT_EQ(COggVorbis::ReadCallback(out, 1, 1, nullptr), 0u);
}

}  // namespace
