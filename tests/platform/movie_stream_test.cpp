/*
 * Plays scripted fake movies, and small real ones made by the demo encoder, through a movie stream
 * and checks its pictures, time, sound and ending. The stream's time follows the headless
 * backend's clock, which the tests advance by hand, while decoding runs on its own thread in real
 * time. Loops that play to the end therefore sleep briefly, ask for the frame and advance the
 * clock, with a cap on the rounds so that they cannot run forever. The fake's pictures carry their
 * frame number, from 1, in the first byte.
 */
#include "platform/movie_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <thread>

#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/movie_decoder.h"
#include "tests/platform/temp_folder.h"
#include "tests/support/fake_movie.h"
#include "tools/demo_movie/movie_encoder.h"

namespace platform {
namespace {

using testing::FakeMovieScript;

constexpr int64_t kSecond = kMovieTimeUnitsPerSecond;

class MovieStreamTest : public ::testing::Test {
protected:
    // error starts at -1, so a Start that leaves the result unwritten is noticed by the check for
    // kMovieOk.
    std::unique_ptr<MovieStream> StartFake(const FakeMovieScript& script) {
        int error = -1;
        auto stream = MovieStream::Start(testing::MakeFakeMovie(script, kLayoutXrgb8888),
                                         &backend.audio(), &error);
        EXPECT_EQ(error, kMovieOk);
        return stream;
    }
    // The first byte of the frame the stream shows after `ms` more of virtual time.
    int FrameAfter(MovieStream& stream, uint32_t ms) {
        // Does not wait for the decoder: the frame for the new time may not be decoded yet, so
        // this suits a frame known to be ready, such as the first.
        backend.clock().Advance(ms);
        stream.UpdateFrame(pixels.data(), 16 * 4);
        return pixels[0];
    }
    // Lets the decoding thread catch up with the clock (real time, not the test's clock).
    static void LetDecode() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }
    // The first byte of the frame shown once the decoder has delivered frame `byte`, or of
    // the last one shown when it never comes (the decoder runs in real time, and a loaded
    // machine may keep it waiting).
    int FrameOnceDecoded(MovieStream& stream, int byte) {
        // 2000 tries of at least 2 ms give the decoder 4 seconds or more of real time. The virtual
        // clock stands still meanwhile, so waiting does not move the stream on to a later frame.
        for (int tries = 0; tries < 2000 && pixels[0] != byte; ++tries) {
            LetDecode();
            stream.UpdateFrame(pixels.data(), 16 * 4);
        }
        return pixels[0];
    }

    headless::HeadlessBackend& backend = headless::InstallHeadless();
    // Room for the fake's 16 x 8 picture at 4 bytes a pixel: 64 bytes a row, 512 in all. Zero is
    // no frame's number, so it means nothing was shown yet.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(16 * 8 * 4, 0);
};

TEST_F(MovieStreamTest, TheFirstFrameIsThereAtOnceAndTheClockStandsUntilRun) {
    FakeMovieScript script;
    script.statedDuration = kSecond;
    auto stream = StartFake(script);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Width(), 16);
    EXPECT_EQ(stream->Height(), 8);
    EXPECT_TRUE(stream->UpdateFrame(pixels.data(), 16 * 4));
    EXPECT_EQ(pixels[0], 1);
    backend.clock().Advance(500);
    EXPECT_EQ(stream->GetTime(), 0);
    stream->Run();
    backend.clock().Advance(250);
    EXPECT_EQ(stream->GetTime(), kSecond / 4);
    // Stop freezes the clock without flushing; Run goes on from there.
    stream->Stop();
    backend.clock().Advance(1000);
    EXPECT_EQ(stream->GetTime(), kSecond / 4);
    stream->Run();
    backend.clock().Advance(100);
    // 250 ms before the stop and 100 ms after it make 0.35 s; the 1000 ms in between do not count.
    EXPECT_EQ(stream->GetTime(), kSecond * 35 / 100);
}

TEST_F(MovieStreamTest, TheEndOfTheSourceDrainsTheStreamAtItsDuration) {
    FakeMovieScript script;
    // Leaves statedDuration at its default, unlike the tests that set it; the length expected
    // below is three frames at ten a second, 0.3 s.
    script.frameCount = 3;
    auto stream = StartFake(script);
    stream->Run();
    bool playing = true;
    for (int i = 0; i < 1000 && playing; ++i) {
        LetDecode();
        playing = stream->UpdateFrame(pixels.data(), 16 * 4);
        if (playing)
            backend.clock().Advance(20);
    }
    EXPECT_FALSE(playing);
    EXPECT_EQ(pixels[0], 3) << "the last frame stays";
    EXPECT_EQ(stream->GetDuration(), 3 * kSecond / 10);
    EXPECT_GE(stream->GetTime(), stream->GetDuration());
    EXPECT_FALSE(stream->IsDamaged());
}

TEST_F(MovieStreamTest, SeekingToTheStartPlaysAgainAndToTheDurationEndsAtOnce) {
    FakeMovieScript script;
    script.frameCount = 5;
    script.statedDuration = 5 * kSecond / 10;
    auto stream = StartFake(script);
    stream->Run();
    EXPECT_EQ(FrameAfter(*stream, 0), 1);
    backend.clock().Advance(350);
    // Frame n starts at (n - 1) x 100 ms, so 350 ms falls in frame 4 (300 to 400 ms), and 150 ms
    // after the seek falls in frame 2.
    EXPECT_EQ(FrameOnceDecoded(*stream, 4), 4);
    stream->Seek(0);
    EXPECT_EQ(stream->GetTime(), 0);
    backend.clock().Advance(150);
    EXPECT_EQ(FrameOnceDecoded(*stream, 2), 2);
    stream->Seek(stream->GetDuration());
    EXPECT_GE(stream->GetTime(), stream->GetDuration());
    EXPECT_FALSE(stream->UpdateFrame(pixels.data(), 16 * 4));
}

TEST_F(MovieStreamTest, DamageEndsTheStreamAndIsReported) {
    FakeMovieScript script;
    script.damagedAt = 2;
    auto stream = StartFake(script);
    stream->Run();
    bool playing = true;
    for (int i = 0; i < 1000 && playing; ++i) {
        LetDecode();
        playing = stream->UpdateFrame(pixels.data(), 16 * 4);
        backend.clock().Advance(50);
    }
    EXPECT_FALSE(playing);
    EXPECT_TRUE(stream->IsDamaged());
}

TEST_F(MovieStreamTest, AStalledDecoderNeverHoldsTheGame) {
    FakeMovieScript script;
    script.frameCount = 1000;
    script.gate = std::make_shared<testing::MovieGate>();
    script.gateAt = 1;
    auto stream = StartFake(script);
    stream->Run();
    // 300 frames of a 30-a-second game while the decoder cannot deliver a single frame more:
    // each frame answers at once and keeps the picture it has.
    for (int frame = 0; frame < 300; ++frame) {
        EXPECT_TRUE(stream->UpdateFrame(pixels.data(), 16 * 4));
        backend.clock().Advance(33);
    }
    EXPECT_EQ(pixels[0], 1);
    // Nothing says the movie is over: its length is not known beyond the frame it has.
    EXPECT_LT(stream->GetTime(), stream->GetDuration());
    // Opens the gate before the stream is destroyed, so a decoding thread held there can go on and
    // finish.
    script.gate->Open();
}

TEST_F(MovieStreamTest, SoundPlaysThroughTheDeviceAndItsClockLeadsTheStream) {
    ASSERT_EQ(backend.audio().Open(), 0);
    FakeMovieScript script;
    script.sound = true;
    script.frameCount = 4;
    auto stream = StartFake(script);
    // Volume 0 leaves samples at their own level rather than silencing them, which the count of
    // samples equal to soundLevel relies on.
    stream->SetVolume(0);
    stream->Run();
    bool playing = true;
    for (int i = 0; i < 400 && playing; ++i) {
        LetDecode();
        playing = stream->UpdateFrame(pixels.data(), 16 * 4);
        backend.clock().Advance(10);
    }
    EXPECT_FALSE(playing);
    const std::vector<int16_t>& out = backend.audio().Output();
    const size_t loud =
        static_cast<size_t>(std::count(out.begin(), out.end(), int16_t{script.soundLevel}));
    // 0.4 s of the constant sound, both channels, give or take the last partial mix.
    EXPECT_GT(loud, 2u * 44100 * 35 / 100);
    // 0.4 s x 44100 x 2 channels is 35280 samples at most; the lower bound, at 0.35 s, is 30870.
    EXPECT_LE(loud, 2u * 44100 * 40 / 100);
}

// A real movie encoded by the demo's encoder, decoded by FFmpeg.
class RealMovieTest : public MovieStreamTest {
protected:
    // Each call writes to the same op.mpg, so a path returned earlier then names the newer movie.
    std::filesystem::path WriteMovie(const demo_movie::MovieRecipe& recipe) {
        const std::vector<uint8_t> bytes = demo_movie::EncodeMovie(recipe, 1000);
        EXPECT_FALSE(bytes.empty());
        const std::filesystem::path path = folder.path() / "op.mpg";
        EXPECT_TRUE(WriteFileAtomic(path, bytes.data(), bytes.size()));
        return path;
    }
    testing::TempFolder folder;
};

TEST_F(RealMovieTest, AnEncodedMoviePlaysToItsEndWithChangingFramesAndSound) {
    ASSERT_EQ(backend.audio().Open(), 0);
    demo_movie::MovieRecipe recipe;
    recipe.width = 64;
    recipe.height = 48;
    recipe.frames = 20;
    int error = -1;
    auto source = OpenMovieFile(WriteMovie(recipe), kLayoutXrgb8888, &error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_TRUE(source->HasSound());
    // The stream takes ownership of the source here, so HasSound had to be asked before.
    auto stream = MovieStream::Start(std::move(source), &backend.audio(), &error);
    ASSERT_NE(stream, nullptr) << error;
    ASSERT_EQ(stream->Width(), 64);
    ASSERT_EQ(stream->Height(), 48);
    std::vector<uint8_t> frame(64 * 48 * 4);
    std::set<std::vector<uint8_t>> seen;
    stream->Run();
    bool playing = true;
    int steps = 0;
    for (; steps < 1000 && playing; ++steps) {
        LetDecode();
        playing = stream->UpdateFrame(frame.data(), 64 * 4);
        seen.insert(frame);
        backend.clock().Advance(20);
    }
    EXPECT_FALSE(playing);
    EXPECT_GE(seen.size(), 10u) << "the frames change";
    // 20 frames at 25 a second: 0.8 s, reached by the clock rather than cut short.
    EXPECT_GE(stream->GetDuration(), kSecond * 79 / 100);
    // 0.8 s in steps of 20 ms is 40 rounds; fewer would mean the end came early.
    EXPECT_GE(steps, 40);
    const std::vector<int16_t>& out = backend.audio().Output();
    EXPECT_GT(std::count_if(out.begin(), out.end(), [](int16_t s) { return s > 1000; }), 1000);
}

TEST_F(RealMovieTest, OnlyPlayableMpegFilesOpen) {
    int error = -1;
    EXPECT_EQ(OpenMovieFile(folder.path() / "none.mpg", kLayoutXrgb8888, &error), nullptr);
    EXPECT_EQ(error, kMovieNotFound);

    testing::WriteText(folder.path() / "text.mpg", std::string(5000, 'x'));
    EXPECT_EQ(OpenMovieFile(folder.path() / "text.mpg", kLayoutXrgb8888, &error), nullptr);
    EXPECT_EQ(error, kMovieNotAMovie);

    demo_movie::MovieRecipe wide;
    wide.width = 2064;
    wide.height = 16;
    wide.frames = 2;
    wide.sound = false;
    EXPECT_EQ(OpenMovieFile(WriteMovie(wide), kLayoutXrgb8888, &error), nullptr);
    EXPECT_EQ(error, kMovieTooLarge);

    demo_movie::MovieRecipe small;
    small.width = 32;
    small.height = 32;
    small.frames = 2;
    // The same recipe opens with each layout in the loop below, so the empty layout is what is
    // refused here.
    EXPECT_EQ(OpenMovieFile(WriteMovie(small), PixelLayout{}, &error), nullptr);
    EXPECT_EQ(error, kMovieBadLayout);
    for (const PixelLayout& layout :
         {kLayoutXrgb8888, kLayoutRgb24, kLayoutRgb565, kLayoutXrgb1555}) {
        auto source = OpenMovieFile(WriteMovie(small), layout, &error);
        ASSERT_NE(source, nullptr) << layout.bitsPerPixel;
        MovieFrame frame;
        MovieSound sound;
        // Starts as kSound so that the loop reads at least one unit, then passes over sound until
        // the first frame, or until something else that the check below rejects.
        MovieSource::Unit unit = MovieSource::Unit::kSound;
        while (unit == MovieSource::Unit::kSound)
            unit = source->Next(&frame, &sound);
        ASSERT_EQ(unit, MovieSource::Unit::kFrame);
        // Rows are packed without padding: 32 x 32 x 4 is 4096 bytes in the 32-bit layout.
        EXPECT_EQ(frame.pixels.size(), 32u * 32 * MovieBytesPerPixel(layout));
    }
}

}  // namespace
}  // namespace platform
