/*
 * Checks the software mixer by filling sound buffers with known samples, mixing a number of frames
 * and comparing the output or the cursors. Samples get into a buffer through Lock, a copy into the
 * one or two regions it returns, and Unlock; Play then makes Mix draw on them. Time passes only
 * when Mix is called, so positions can be worked out exactly. The output is interleaved stereo at
 * kRate, which puts the left sample of frame i at 2 * i and the right one just after it.
 */
#include "platform/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr uint32_t kRate = 44100;

// A mono 16-bit buffer holding `value` in every sample.
std::unique_ptr<SoundBuffer> ConstantBuffer(AudioMixer& mixer, int16_t value, uint32_t frames,
                                            uint32_t rate = kRate) {
    // A mono 16-bit frame is 2 bytes, and sizes and positions of a buffer are counted in bytes.
    auto buffer = mixer.CreateBuffer(MakePcmFormat(1, rate, 16), frames * 2);
    LockedRegion r;
    EXPECT_EQ(buffer->Lock(0, frames * 2, &r), kAudioOk);
    // The lock covers the buffer from its start, so nothing wraps and part1 holds all of it.
    for (uint32_t i = 0; i < frames; ++i)
        std::memcpy(r.part1 + 2 * i, &value, 2);
    EXPECT_EQ(buffer->Unlock(r), kAudioOk);
    return buffer;
}

std::vector<int16_t> Mix(AudioMixer& mixer, uint32_t frames) {
    std::vector<int16_t> out(frames * 2);
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(AudioMixer, VolumeAndPanFollowTheDecibelLaw) {
    // Volume and pan are in hundredths of a decibel, with gain 10^(v/2000): -600 gives 0.501187.
    // Pan lowers the opposite side only, so 2000 leaves the right at 1.0 and the left at 0.1. An
    // end value of 10000 silences its side completely instead of giving the tiny gain of the
    // formula.
    struct Row {
        const char* what;
        int32_t volume, pan;
        double left, right;  // expected gains
    } rows[] = {
        {"full", 0, 0, 1.0, 1.0},
        {"-6 dB", -600, 0, 0.501187, 0.501187},
        {"-60 dB", -6000, 0, 0.001, 0.001},
        {"silent", -10000, 0, 0.0, 0.0},
        {"pan right 20 dB", 0, 2000, 0.1, 1.0},
        {"pan left 20 dB", 0, -2000, 1.0, 0.1},
        {"hard right", 0, 10000, 0.0, 1.0},
        {"hard left at -6 dB", -600, -10000, 0.501187, 0.0},
    };
    auto mixer = AudioMixer::Create(kRate);
    constexpr int16_t kLevel = 20000;
    auto buffer = ConstantBuffer(*mixer, kLevel, 1000);
    ASSERT_EQ(buffer->Play(true), kAudioOk);
    for (const Row& row : rows) {
        ASSERT_EQ(buffer->SetVolume(row.volume), kAudioOk) << row.what;
        ASSERT_EQ(buffer->SetPan(row.pan), kAudioOk) << row.what;
        const std::vector<int16_t> out = Mix(*mixer, 100);
        // Indexes 50 and 51 are the left and right samples of frame 25. The tolerance demands
        // rounding to the nearest value: at -6 dB 10023.74 must give 10024, as a cut-off 10023
        // would be 0.74 away.
        EXPECT_NEAR(out[50], kLevel * row.left, 0.6) << row.what;
        EXPECT_NEAR(out[51], kLevel * row.right, 0.6) << row.what;
    }
}

TEST(AudioMixer, LevelsOutsideTheirRangeAreRefusedAndKeepTheOldValue) {
    auto mixer = AudioMixer::Create(kRate);
    auto buffer = ConstantBuffer(*mixer, 1000, 10);
    ASSERT_EQ(buffer->SetVolume(-3000), kAudioOk);
    ASSERT_EQ(buffer->SetPan(500), kAudioOk);
    // Volume only lowers the level, so its range ends at 0, while pan runs to 10000 on both sides.
    // Each refused value is one step outside.
    EXPECT_EQ(buffer->SetVolume(1), kAudioInvalidParam);
    EXPECT_EQ(buffer->SetVolume(-10001), kAudioInvalidParam);
    EXPECT_EQ(buffer->SetPan(10001), kAudioInvalidParam);
    EXPECT_EQ(buffer->SetPan(-10001), kAudioInvalidParam);
    EXPECT_EQ(buffer->GetVolume(), -3000);
    EXPECT_EQ(buffer->GetPan(), 500);
}

TEST(AudioMixer, BuffersOfEveryFormatPlayAtTheirOwnRate) {
    struct Row {
        uint16_t channels, bits;
        uint32_t rate;
    } rows[] = {{1, 8, 22050},  {2, 8, 11025},  {1, 16, 44100},
                {2, 16, 48000}, {2, 16, 32000}, {1, 16, 100}};
    for (const Row& row : rows) {
        auto mixer = AudioMixer::Create(kRate);
        const WaveFormat f = MakePcmFormat(row.channels, row.rate, row.bits);
        // Long enough that half a second of playing does not reach the end, where the position
        // would go back to 0.
        auto buffer = mixer->CreateBuffer(f, f.avgBytesPerSec * 2);  // two seconds
        ASSERT_NE(buffer, nullptr) << row.rate;
        buffer->Play(false);
        Mix(*mixer, kRate / 2);  // half a second of output
        uint32_t play = 0;
        buffer->GetCurrentPosition(&play, nullptr);
        // The position moves at the buffer's own rate: 22050 output frames advance a 48000 Hz
        // buffer by 24000 frames and a 100 Hz one by 50.
        const double expectedFrames = row.rate / 2.0;
        EXPECT_NEAR(play / f.blockAlign, expectedFrames, 1.0) << row.rate;
        // The cursor must rest on a whole frame, or a refill placed by it would swap channels or
        // bytes.
        EXPECT_EQ(play % f.blockAlign, 0u);
    }
}

TEST(AudioMixer, SamplesOfAllFormatsComeOutAtTheSameLevel) {
    // +0.5 of full scale in each format, left only where there are two channels.
    struct Row {
        // 8-bit samples are unsigned around 0x80, so 0xC0 is (192 - 128) * 256 = 16384. 16-bit
        // samples are signed and little-endian: 0x00, 0x40 is 16384 and 0x00, 0xC0 is -16384. Mono
        // goes to both sides at full level.
        uint16_t channels, bits;
        std::vector<uint8_t> frame;
        int16_t left, right;
    } rows[] = {
        {1, 8, {0xC0}, 16384, 16384},
        {2, 8, {0xC0, 0x80}, 16384, 0},
        {1, 16, {0x00, 0x40}, 16384, 16384},
        {2, 16, {0x00, 0x40, 0x00, 0xC0}, 16384, -16384},
    };
    for (const Row& row : rows) {
        auto mixer = AudioMixer::Create(kRate);
        auto buffer = mixer->CreateBuffer(MakePcmFormat(row.channels, kRate, row.bits),
                                          static_cast<uint32_t>(row.frame.size() * 4));
        LockedRegion r;
        ASSERT_EQ(buffer->Lock(0, buffer->Size(), &r), kAudioOk);
        for (int i = 0; i < 4; ++i)
            std::memcpy(r.part1 + i * row.frame.size(), row.frame.data(), row.frame.size());
        buffer->Unlock(r);
        buffer->Play(true);
        const std::vector<int16_t> out = Mix(*mixer, 8);
        // Indexes 6 and 7 are the two sides of frame 3, the last of the four frames written.
        EXPECT_EQ(out[6], row.left) << row.bits << "/" << row.channels;
        EXPECT_EQ(out[7], row.right) << row.bits << "/" << row.channels;
    }
}

TEST(AudioMixer, ResamplingKeepsTheFrequencyOfATone) {
    // One rate below and one above the output rate, so both stretching and squeezing are tried.
    for (uint32_t rate : {22050u, 48000u}) {
        auto mixer = AudioMixer::Create(kRate);
        const uint32_t frames = rate;  // one second
        auto buffer = mixer->CreateBuffer(MakePcmFormat(1, rate, 16), frames * 2);
        LockedRegion r;
        buffer->Lock(0, frames * 2, &r);
        auto* samples = reinterpret_cast<int16_t*>(r.part1);
        for (uint32_t i = 0; i < frames; ++i) {
            samples[i] = static_cast<int16_t>(10000 * std::sin(2 * M_PI * 441.0 * i / rate));
        }
        buffer->Unlock(r);
        buffer->Play(false);
        const std::vector<int16_t> out = Mix(*mixer, kRate);
        int crossings = 0;
        double peak = 0;
        for (uint32_t i = 1; i < kRate; ++i) {
            crossings += (out[2 * (i - 1)] < 0) != (out[2 * i] < 0);
            peak = std::max(peak, std::abs(static_cast<double>(out[2 * i])));
        }
        // 441 Hz for one second crosses zero 882 times. A buffer played without resampling would
        // run at the wrong pitch and miss this.
        EXPECT_NEAR(crossings, 882, 2) << rate;
        EXPECT_NEAR(peak, 10000, 150) << rate;
    }
}

TEST(AudioMixer, OneShotBufferEndsAtItsEndAndLoopingOneWraps) {
    auto mixer = AudioMixer::Create(kRate);
    auto once = ConstantBuffer(*mixer, 1000, 10);
    auto looped = ConstantBuffer(*mixer, 100, 10);
    once->Play(false);
    looped->Play(true);
    const std::vector<int16_t> out = Mix(*mixer, 25);
    // Both buffers sound in frame 9, the last of the one-shot buffer, so their samples add up to
    // 1100.
    EXPECT_EQ(out[2 * 9], 1100);
    EXPECT_EQ(out[2 * 10], 100);  // the one-shot buffer has ended
    EXPECT_EQ(out[2 * 24], 100);
    EXPECT_EQ(once->GetStatus(), 0u);
    EXPECT_EQ(looped->GetStatus(), kStatusPlaying | kStatusLooping);
    // Set to 1 so that the zeros below must come from the call. An ended one-shot buffer is back
    // at its start.
    uint32_t play = 1, write = 1;
    once->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u);
    looped->GetCurrentPosition(&play, nullptr);
    // 25 frames in a loop of 10 end at frame 5, which is byte 10.
    EXPECT_EQ(play, 5u * 2);
}

TEST(AudioMixer, CursorsAreZeroAtTheStartLeadWhilePlayingAndStopKeepsThePosition) {
    auto mixer = AudioMixer::Create(kRate);
    auto buffer = ConstantBuffer(*mixer, 1, kRate);
    uint32_t play = 1, write = 1;
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u);
    buffer->Play(true);
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    EXPECT_GT(write, 0u);  // a playing buffer at its start is not a stopped one
    Mix(*mixer, 1000);
    buffer->Stop();
    // Mixing while the buffer is stopped must not move it: 1000 frames before Stop leave it at
    // byte 2000, and the write cursor falls back to the same place.
    Mix(*mixer, 1000);
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 2000u);
    EXPECT_EQ(write, 2000u);
    buffer->Play(true);
    Mix(*mixer, 10);
    buffer->GetCurrentPosition(&play, nullptr);
    // Play goes on from where Stop left off: 2000 bytes and 10 more frames make 2020.
    EXPECT_EQ(play, 2020u);
    // The size itself is one past the last valid offset.
    EXPECT_EQ(buffer->SetCurrentPosition(buffer->Size()), kAudioInvalidParam);
}

TEST(AudioMixer, LockGivesTwoRegionsAtTheWrapAndUnlockPublishesThem) {
    auto mixer = AudioMixer::Create(kRate);
    auto buffer = ConstantBuffer(*mixer, 0, 200);  // 400 bytes
    LockedRegion r;
    // 200 bytes from offset 300 of a 400-byte buffer reach the end after 100 and go on with 100
    // from the start.
    ASSERT_EQ(buffer->Lock(300, 200, &r), kAudioOk);
    EXPECT_EQ(r.size1, 100u);
    EXPECT_EQ(r.size2, 100u);
    ASSERT_NE(r.part2, nullptr);
    // Only one lock may be open at a time. The refused call must also leave r alone, since its
    // regions are filled below.
    EXPECT_EQ(buffer->Lock(0, 4, &r), kAudioWrongState);
    const int16_t a = 7, b = -9;
    for (uint32_t i = 0; i < 50; ++i)
        std::memcpy(r.part1 + 2 * i, &a, 2);
    for (uint32_t i = 0; i < 50; ++i)
        std::memcpy(r.part2 + 2 * i, &b, 2);
    ASSERT_EQ(buffer->Unlock(r), kAudioOk);
    EXPECT_EQ(buffer->Unlock(r), kAudioWrongState);
    buffer->Play(false);
    const std::vector<int16_t> out = Mix(*mixer, 200);
    // part2 landed at the start, in frames 0 to 49, and part1 at byte 300, in frames 150 to 199.
    // The frames between were not locked and stay 0.
    EXPECT_EQ(out[0], -9);
    EXPECT_EQ(out[2 * 49], -9);
    EXPECT_EQ(out[2 * 50], 0);
    EXPECT_EQ(out[2 * 150], 7);
    EXPECT_EQ(out[2 * 199], 7);

    struct Bad {
        // An offset at the buffer's end, an empty length, and one byte more than the buffer holds.
        uint32_t offset, bytes;
    } bad[] = {{400, 4}, {0, 0}, {0, 401}};
    for (const Bad& x : bad) {
        EXPECT_EQ(buffer->Lock(x.offset, x.bytes, &r), kAudioInvalidParam)
            << x.offset << "+" << x.bytes;
    }
}

// Regions above the size a refill uses are built aside and swapped in: a whole static sound,
// and a large part of one that wraps, both play exactly what was written, and a later small
// refill still lands in the new content.
TEST(AudioMixer, LargeRegionsArePublishedWhole) {
    constexpr uint32_t kFrames = 300000;  // 600,000 bytes
    auto mixer = AudioMixer::Create(kRate);
    auto buffer = ConstantBuffer(*mixer, 5, kFrames);
    LockedRegion r;
    // Starts at byte 300000, the middle of the buffer. 300000 bytes run to the end and 299000
    // continue from the start, so the 1000 bytes just before the middle are not covered.
    ASSERT_EQ(buffer->Lock(kFrames, kFrames * 2 - 1000, &r), kAudioOk);  // wraps
    ASSERT_EQ(r.size1, kFrames);
    for (uint32_t i = 0; i < r.size1 / 2; ++i) {
        const int16_t v = 3;
        std::memcpy(r.part1 + 2 * i, &v, 2);
    }
    for (uint32_t i = 0; i < r.size2 / 2; ++i) {
        const int16_t v = -4;
        std::memcpy(r.part2 + 2 * i, &v, 2);
    }
    ASSERT_EQ(buffer->Unlock(r), kAudioOk);
    ASSERT_EQ(buffer->Lock(0, 4, &r), kAudioOk);  // a small refill after it
    // Two frames that differ from their surroundings, so a refill going into the replaced content
    // would be missed at frames 0 and 1.
    const int16_t marks[2] = {11, 12};
    std::memcpy(r.part1, marks, 4);
    ASSERT_EQ(buffer->Unlock(r), kAudioOk);
    buffer->Play(false);
    const std::vector<int16_t> out = Mix(*mixer, kFrames);
    EXPECT_EQ(out[0], 11);
    EXPECT_EQ(out[2 * 1], 12);
    EXPECT_EQ(out[2 * 2], -4);
    // 299000 bytes are 149500 frames, so frames 149500 to 149999 are the ones left at 5.
    const uint32_t secondPartFrames = (kFrames * 2 - 1000 - kFrames) / 2;
    EXPECT_EQ(out[2 * (secondPartFrames - 1)], -4);
    EXPECT_EQ(out[2 * secondPartFrames], 5);  // the 1000 bytes left out keep their content
    EXPECT_EQ(out[2 * (kFrames / 2 - 1)], 5);
    EXPECT_EQ(out[2 * (kFrames / 2)], 3);
    EXPECT_EQ(out[2 * (kFrames - 1)], 3);
}

TEST(AudioMixer, RefusesFormatsItCannotPlay) {
    auto mixer = AudioMixer::Create(kRate);
    WaveFormat adpcm = MakePcmFormat(1, kRate, 16);
    adpcm.formatTag = 2;
    // In turn: 24 bits, three channels, no channels, a rate of 99 and one of 200001, and a tag
    // that is not PCM. A rate of 100 is played by an earlier test, so 99 is just below the range.
    const WaveFormat bad[] = {MakePcmFormat(1, kRate, 24),  MakePcmFormat(3, kRate, 16),
                              MakePcmFormat(0, kRate, 16),  MakePcmFormat(2, 99, 16),
                              MakePcmFormat(2, 200001, 16), adpcm};
    for (const WaveFormat& f : bad)
        EXPECT_EQ(mixer->CreateBuffer(f, 4096), nullptr);
    EXPECT_EQ(mixer->CreateBuffer(MakePcmFormat(2, kRate, 16), 3), nullptr);  // under a frame
}

TEST(AudioMixer, BufferOutlivesItsMixer) {
    auto mixer = AudioMixer::Create(kRate);
    auto buffer = ConstantBuffer(*mixer, 5, 10);
    // Play and Stop must work on without the mixer, so a buffer cannot depend on the AudioMixer
    // object staying alive.
    mixer.reset();
    EXPECT_EQ(buffer->Play(true), kAudioOk);
    buffer->Stop();
}

}  // namespace
}  // namespace platform
