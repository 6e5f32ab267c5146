/*
 * Drives the headless audio device by virtual time and checks the samples it mixes. Advancing the
 * backend's clock is what makes the device mix, at 44100 stereo frames a second, so frame counts
 * and cursors can be compared exactly. Each test begins with InstallHeadless, which sets up a
 * fresh backend, and opens the device before making buffers.
 */
#include "platform/headless/headless_audio.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless/headless_backend.h"

namespace platform::headless {
namespace {

// Makes a mono 16-bit buffer, 2 bytes a frame, holding one value throughout. The lock starts at 0
// and covers the whole buffer, so it does not wrap and part1 alone holds all of it. The device has
// to be open, or CreateBuffer gives null.
std::unique_ptr<SoundBuffer> Constant(AudioDevice& device, int16_t value, uint32_t frames) {
    auto buffer = device.CreateBuffer(MakePcmFormat(1, 44100, 16), frames * 2);
    LockedRegion r;
    buffer->Lock(0, frames * 2, &r);
    for (uint32_t i = 0; i < frames; ++i)
        std::memcpy(r.part1 + 2 * i, &value, 2);
    buffer->Unlock(r);
    return buffer;
}

TEST(HeadlessAudio, MixesExactlyAsVirtualTimePasses) {
    HeadlessBackend& backend = InstallHeadless();
    HeadlessAudioDevice& audio = backend.audio();
    EXPECT_EQ(audio.CreateBuffer(MakePcmFormat(1, 44100, 16), 100), nullptr);  // not open
    ASSERT_EQ(audio.Open(), 0);
    auto buffer = Constant(audio, 300, 44100);
    backend.clock().Advance(100);
    buffer->Play(true);
    backend.clock().Advance(400);
    // 500 ms in all at 44.1 frames per millisecond; the play at 100 ms therefore starts at frame
    // 4410.
    EXPECT_EQ(audio.MixedFrames(), 22050u);
    const std::vector<int16_t>& out = audio.Output();
    ASSERT_EQ(out.size(), 2u * 22050);
    EXPECT_EQ(out[2 * 4409], 0);    // before the play at 100 ms
    EXPECT_EQ(out[2 * 4410], 300);  // from the play on
    // The right-hand sample of the last frame: a mono buffer sounds on both channels.
    EXPECT_EQ(out[2 * 22049 + 1], 300);
}

TEST(HeadlessAudio, CursorsReadAtAVirtualTimeAreThoseOfThatTime) {
    HeadlessBackend& backend = InstallHeadless();
    HeadlessAudioDevice& audio = backend.audio();
    audio.Open();
    auto buffer = Constant(audio, 1, 44100);
    buffer->Play(true);
    // A timer firing at 250 ms sees the device as having played 250 ms, whichever listener
    // the clock calls first.
    uint32_t seen = 0;
    struct Probe : TimeListener {
        SoundBuffer* buffer;
        uint32_t* seen;
        // Answering with the current time means that no further wake-up is wanted.
        uint32_t NextDeadline(uint32_t now) override { return now < 250 ? 250 : now; }
        void OnTime(uint32_t now) override {
            if (now == 250)
                buffer->GetCurrentPosition(seen, nullptr);
        }
    } probe;
    probe.buffer = buffer.get();
    probe.seen = &seen;
    backend.clock().AddListener(&probe);
    backend.clock().Advance(1000);
    backend.clock().RemoveListener(&probe);
    // 250 ms are 11025 frames, and the cursor counts bytes, 2 for each mono frame.
    EXPECT_EQ(seen, 11025u * 2);
}

TEST(HeadlessAudio, TakeOutputHandsOverWhatWasMixedAndLongRunsStayBounded) {
    HeadlessBackend& backend = InstallHeadless();
    HeadlessAudioDevice& audio = backend.audio();
    audio.Open();
    backend.clock().Advance(1000);
    EXPECT_EQ(audio.TakeOutput().size(), 2u * 44100);
    EXPECT_EQ(audio.OutputStartFrame(), 44100u);
    backend.clock().Advance(300000);  // five minutes at once
    EXPECT_LE(audio.Output().size() / 2, HeadlessAudioDevice::kKeptFrames);
    // Old frames are dropped from the front, and the start frame moves on by as many.
    EXPECT_EQ(audio.OutputStartFrame() + audio.Output().size() / 2, audio.MixedFrames());
    EXPECT_EQ(audio.MixedFrames(), 44100u * 301);
}

TEST(HeadlessAudio, ClosedDeviceStopsMixingAndItsBuffersStayUsable) {
    HeadlessBackend& backend = InstallHeadless();
    HeadlessAudioDevice& audio = backend.audio();
    audio.Open();
    auto buffer = Constant(audio, 1, 100);
    audio.Close();
    EXPECT_FALSE(audio.IsOpen());
    backend.clock().Advance(100);
    // The device closed before any time had passed, and the 100 ms since then added nothing.
    EXPECT_EQ(audio.MixedFrames(), 0u);
    EXPECT_EQ(buffer->Play(false), kAudioOk);
    InstallHeadless();  // the device goes; the buffer must not reach it any more
    buffer->Stop();
    uint32_t play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
}

}  // namespace
}  // namespace platform::headless
