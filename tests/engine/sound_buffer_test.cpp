/*
 * Checks how sounds are created, played, paused, refilled, looped and destroyed, mostly in virtual
 * time. The fixture installs a headless backend and then initialises the manager; its tests create
 * a buffer, start it, advance the clock and compare the mixed output with a reference decode of
 * the same data. A streamed buffer plays from a ring that a chain of timers refills, so write
 * offset, pending timers and end count are watched beside the samples. Two further tests swap in
 * backends with real threads, to let a refill race with destruction and with the mixer. They
 * install their backend before creating a manager and put the headless one back once manager and
 * sounds are gone.
 */
#include "engine/sound_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/byte_io.h"
#include "engine/error_log.h"
#include "engine/qlm_window.h"
#include "engine/sound_manager.h"
#include "platform/audio_mixer.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_timers.h"
#include "tests/engine/sound_fixtures.h"
#include "tests/platform/temp_folder.h"
#include "velmora_engine/sound_texts.h"

namespace {

using platform::headless::HeadlessBackend;
using sound_fixtures::Bytes;

constexpr uint32_t kSecond = 44100 * 4;  // bytes of a second of 44.1 kHz 16-bit stereo

// The ring here has 400 bytes. For write 380 and play 50 the length is 400 - 380 + 50 = 70. Equal
// offsets mean a full ring to refill, not an empty one.
TEST(SoundBufferRefill, RegionRunsFromTheWriteOffsetToThePlayCursor) {
    struct Row {
        uint32_t write, play;
        RefillRegion expected;
    } rows[] = {
        {100, 300, {100, 200, 300}},
        {380, 50, {380, 70, 50}},     // wraps: 20 at the end, 50 at the start
        {300, 300, {300, 400, 300}},  // the whole ring has played
        {400, 100, {0, 100, 100}},    // a write offset at the end starts again at 0
        {0, 0, {0, 400, 400}},
    };
    for (const Row& row : rows) {
        const RefillRegion r = ComputeRefill(400, row.write, row.play);
        EXPECT_EQ(r.offset, row.expected.offset) << row.write << "/" << row.play;
        EXPECT_EQ(r.length, row.expected.length) << row.write << "/" << row.play;
        // The next write offset is reduced only once it passes the ring's size: 380 + 70 gives 50,
        // but 0 + 400 stays 400. That is why a write offset of 400 must be accepted as input too.
        EXPECT_EQ(r.nextWrite, row.expected.nextWrite) << row.write << "/" << row.play;
    }
}

class SoundBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend has to be installed before the manager is initialised. The pointer does not
        // own it; it stays valid until another backend is installed.
        backend_ = &platform::headless::InstallHeadless();
        ASSERT_EQ(manager_.Init(window_), 0);
    }

    // Creates `buffer` through the manager; flags 1 static, 2 streamed.
    int Create(CSoundBuffer& buffer, const Bytes& data, uint32_t flags) {
        return CSoundManager::CreateBuffer(&buffer, data.data(), uint32_t(data.size()), flags);
    }
    // Refills that fall due and the mixing of output happen inside this call, so the checks after
    // it need no sleeping or locking.
    void Advance(uint32_t ms) { backend_->clock().Advance(ms); }
    // Interleaved 16-bit stereo, gathered since the start or the last TakeOutput(); frame n begins
    // at index 2n.
    const std::vector<int16_t>& Output() { return backend_->audio().Output(); }
    // Counts the timers started with this buffer as their user pointer, so those of other buffers
    // don't disturb the check.
    size_t Pending(const CSoundBuffer& b) { return backend_->timers().PendingCount(&b); }
    // Output samples from frame `first` on, as bytes, to compare with decoded PCM.
    Bytes OutputBytes(size_t first, size_t bytes) {
        // A frame is two channels of two bytes, hence the 4. The clock must have been advanced far
        // enough for the whole range to exist.
        const auto* p = reinterpret_cast<const uint8_t*>(Output().data()) + first * 4;
        return Bytes(p, p + bytes);
    }

    HeadlessBackend* backend_ = nullptr;
    CQLMWindow window_;
    CSoundManager manager_;
};

TEST_F(SoundBufferTest, OneSecondRingIsRefilledEvery500MsAndPlaysTheStreamWithoutSeams) {
    const Bytes ogg = sound_fixtures::MelodyOgg(44100, 2, 3000);
    const sound_fixtures::Reference ref = sound_fixtures::DecodeOgg(ogg);
    CSoundBuffer buffer;
    ASSERT_EQ(Create(buffer, ogg, CSoundManager::kCreateStream), 0);
    EXPECT_EQ(buffer.GetKind(), CSoundBuffer::kStream);
    EXPECT_EQ(buffer.GetBufferSize(), kSecond);
    ASSERT_EQ(buffer.Play(true), 0);
    // The ring holds 176400 bytes. After 500 ms the play cursor is at 88200, so the first refill
    // writes up to there. At 1000 ms the cursor has wrapped to 0, the refill fills the second
    // half, and the offset is left at 176400 rather than 0.
    const uint32_t offsets[] = {kSecond / 2, kSecond, kSecond / 2, kSecond};
    for (uint32_t expected : offsets) {
        Advance(500);
        EXPECT_EQ(buffer.GetWriteOffset(), expected);
        // Each refill arms the next one, so there must be one pending timer: none would starve the
        // ring, and two would be a doubled chain.
        EXPECT_EQ(Pending(buffer), 1u);
    }
    Advance(1500);  // 3.5 s: past the end, looped
    // 3.5 s of stereo is 2 * 44100 * 7 / 2 = 308700 samples; the comparisons below read within
    // them.
    ASSERT_GE(Output().size(), 2u * 44100 * 7 / 2);
    EXPECT_EQ(OutputBytes(0, ref.pcm.size()), ref.pcm);
    // Dividing by 4 turns the length in bytes into the frame where the second pass begins. The
    // half second from there must equal the stream's start, with no gap at the join.
    EXPECT_EQ(OutputBytes(ref.pcm.size() / 4, kSecond / 2),
              Bytes(ref.pcm.begin(), ref.pcm.begin() + kSecond / 2));
}

// The stream can't stop as soon as its data runs out, because the ring still holds sound that has
// not been played. The refills at 500 and 1000 ms raise the end count to 1 and 2, and the one at
// 1500 ms stops the buffer, clears its timer id and resets the count.
TEST_F(SoundBufferTest, HalfSecondStreamStopsAtTheThirdRefillPastItsEnd) {
    const Bytes ogg = sound_fixtures::ToneOgg(44100, 2, 500);
    const sound_fixtures::Reference ref = sound_fixtures::DecodeOgg(ogg);
    CSoundBuffer buffer;
    ASSERT_EQ(Create(buffer, ogg, CSoundManager::kCreateStream), 0);
    ASSERT_EQ(buffer.Play(false), 0);
    Advance(500);
    EXPECT_TRUE(buffer.IsPlaying());
    EXPECT_EQ(buffer.GetEndCount(), 1);
    Advance(500);
    EXPECT_TRUE(buffer.IsPlaying());
    EXPECT_EQ(buffer.GetEndCount(), 2);
    Advance(500);
    EXPECT_FALSE(buffer.IsPlaying());
    EXPECT_EQ(buffer.GetId(), 0u);
    EXPECT_EQ(Pending(buffer), 0u);
    EXPECT_EQ(buffer.GetEndCount(), 0);
    // rfind with position 0 tests for a prefix, since the message goes on with values that vary.
    EXPECT_EQ(g_ErrorLog().GetLastMessage().rfind("CSoundBufferStream SILENCE!! but... a = ", 0),
              0u);
    // Half a second of sound, then silence until the stop.
    EXPECT_EQ(OutputBytes(0, ref.pcm.size()), ref.pcm);
    // Bytes to samples: half a second is 88200 bytes, or 44100 samples over both channels.
    const size_t end = ref.pcm.size() / 2;
    EXPECT_TRUE(
        std::all_of(Output().begin() + end, Output().end(), [](int16_t s) { return s == 0; }));

    // It was rewound: played again, it starts from the beginning.
    backend_->audio().TakeOutput();
    ASSERT_EQ(buffer.Play(false), 0);
    // 400 ms ends before the first refill at 500 ms, so what is heard was already in the ring when
    // play began. It comes to 17640 frames, or 70560 bytes.
    Advance(400);
    EXPECT_EQ(OutputBytes(0, 400 * 441 / 10 * 4),
              Bytes(ref.pcm.begin(), ref.pcm.begin() + 400 * 441 / 10 * 4));
}

// A stream playing once that is asked again, with looping, answers that it plays and then
// loops instead of stopping at its end.
TEST_F(SoundBufferTest, StreamPlayingOnceThatIsAskedToLoopLoops) {
    const Bytes ogg = sound_fixtures::ToneOgg(44100, 2, 500);
    CSoundBuffer buffer;
    ASSERT_EQ(Create(buffer, ogg, CSoundManager::kCreateStream), 0);
    ASSERT_EQ(buffer.Play(false), 0);
    Advance(100);
    // 2 means that it plays already; the new loop flag is taken over all the same.
    EXPECT_EQ(buffer.Play(true), 2);
    // Without looping, this half-second stream would have stopped 1.5 s after its start; the clock
    // now goes to 3.1 s.
    Advance(3000);
    EXPECT_TRUE(buffer.IsPlaying());
    // A looping stream goes back to its start instead of counting towards the stop.
    EXPECT_EQ(buffer.GetEndCount(), 0);
    const size_t lastSecond = Output().size() - 2 * 44100;
    EXPECT_TRUE(std::any_of(Output().begin() + lastSecond, Output().end(),
                            [](int16_t s) { return s != 0; }));
}

// Five rounds are run because a timer left behind by one pause and resume would add up with the
// next, and the count at the end would exceed one.
TEST_F(SoundBufferTest, PauseAndResumeLeaveExactlyOneRefillTimer) {
    const Bytes ogg = sound_fixtures::ToneOgg(44100, 2, 10000);
    CSoundBuffer buffer;
    ASSERT_EQ(Create(buffer, ogg, CSoundManager::kCreateStream), 0);
    ASSERT_EQ(buffer.Play(true), 0);
    for (int i = 0; i < 5; ++i) {
        Advance(300);
        ASSERT_EQ(buffer.Pause(), 0);
        EXPECT_TRUE(buffer.IsPause());
        const uint32_t written = buffer.GetWriteOffset();
        Advance(700);  // refills while paused write nothing
        EXPECT_EQ(buffer.GetWriteOffset(), written);
        // Called directly, a refill must also report the pause, not merely leave the offset alone.
        EXPECT_EQ(buffer.ReadStream(), CSoundBuffer::kRefillPaused);
        ASSERT_EQ(buffer.Play(true), 0);
        EXPECT_FALSE(buffer.IsPause());
    }
    EXPECT_EQ(Pending(buffer), 1u);
    // Counted over all users as well, so that a timer started with another user pointer would show
    // up.
    EXPECT_EQ(backend_->timers().PendingCount(), 1u);
}

TEST_F(SoundBufferTest, ARefillOfAnEarlierTimerEndsItsChain) {
    // A refill that waited for the lock while the game stopped and played the buffer again
    // must not start a second chain beside the new one.
    const Bytes ogg = sound_fixtures::ToneOgg(44100, 2, 3000);
    CSoundBuffer buffer;
    ASSERT_EQ(Create(buffer, ogg, CSoundManager::kCreateStream), 0);
    ASSERT_EQ(buffer.Play(false), 0);
    Advance(200);
    const uint32_t earlier = buffer.GetId();
    buffer.Stop();
    ASSERT_EQ(buffer.Play(false), 0);
    const uint32_t current = buffer.GetId();
    // A reused id would make the late callback below look like the current one, and the test would
    // prove nothing.
    ASSERT_NE(current, earlier);
    // Plays the part of the delayed callback on this thread. Its id no longer matches the
    // buffer's, so it must return without refilling or arming a timer.
    CSoundBuffer::StreamTimerProc(earlier, &buffer);
    EXPECT_EQ(buffer.GetId(), current);
    EXPECT_EQ(Pending(buffer), 1u);
    EXPECT_EQ(buffer.GetWriteOffset(), 0u);  // and it refilled nothing
}

// Timers whose pending callback is run on a thread of its own the moment it is killed, so that
// it is waiting for the buffer's lock while the buffer is being destroyed.
class RacingTimers : public platform::TimerService {
public:
    // The delay is ignored: no callback runs because time passes. The last timer started is the
    // one remembered, and Kill() may set it off.
    uint32_t Start(uint32_t, Callback callback, void* user) override {
        std::lock_guard l(mutex_);
        last_ = {++nextId_, callback, user};
        return nextId_;
    }
    void Kill(uint32_t id) override {
        std::lock_guard l(mutex_);
        // One race per object: a second Kill() finds the thread joinable and returns, as does one
        // for a timer that isn't the latest.
        if (!raceOnKill_ || thread_.joinable() || id != last_.id)
            return;
        // Set before the thread exists and under the mutex, so that WaitForCallbacks() can't find
        // it false while the callback has yet to begin.
        running_ = true;
        // Works on a copy of the timer, since the callback may call Start(), which overwrites
        // last_. The callback runs without the mutex, so its calls back into this object don't
        // deadlock.
        thread_ = std::thread([this, t = last_] {
            t.callback(t.id, t.user);
            std::lock_guard done(mutex_);
            running_ = false;
            idle_.notify_all();
        });
    }
    // The user pointer can be ignored because at most one callback ever runs here. The wait gives
    // up the mutex, which the thread needs in order to report that it is done.
    void WaitForCallbacks(const void*) override {
        std::unique_lock l(mutex_);
        waited_ = true;
        idle_.wait(l, [&] { return !running_; });
    }

    void RaceOnKill() { raceOnKill_ = true; }
    bool Waited() const { return waited_; }
    // Needed even after WaitForCallbacks(): the callback is over by then, but the thread is still
    // joinable, and destroying it like that would terminate the program.
    void Join() {
        if (thread_.joinable())
            thread_.join();
    }

private:
    struct Armed {
        uint32_t id = 0;
        Callback callback = nullptr;
        void* user = nullptr;
    } last_;
    std::mutex mutex_;
    std::condition_variable idle_;
    uint32_t nextId_ = 0;
    bool raceOnKill_ = false;
    bool running_ = false;
    bool waited_ = false;
    std::thread thread_;
};

class RacingBackend : public HeadlessBackend {
public:
    platform::TimerService& GetTimers() override { return timers; }
    RacingTimers timers;
};

TEST(SoundBufferLifetime, DestroyingAStreamWaitsForARefillThatWaitsForItsLock) {
    auto owned = std::make_unique<RacingBackend>();
    // Taken before ownership moves to Install(), so that the test can still reach the timers. It
    // must not be used after the next install.
    RacingBackend& backend = *owned;
    platform::Install(std::move(owned));
    {
        // The inner scope destroys window and manager while the racing backend is still installed.
        CQLMWindow window;
        CSoundManager manager;
        ASSERT_EQ(manager.Init(window), 0);
        const Bytes ogg = sound_fixtures::ToneOgg(44100, 2, 2000);
        auto buffer = std::make_unique<CSoundBuffer>();
        ASSERT_EQ(CSoundManager::CreateBuffer(buffer.get(), ogg.data(), uint32_t(ogg.size()), 2),
                  0);
        ASSERT_EQ(buffer->Play(false), 0);
        // Switched on this late so that a Kill() during creation or play starts no thread; the one
        // made by the destructor does.
        backend.timers.RaceOnKill();
        buffer.reset();  // the refill runs meanwhile; freeing under it would be a use after free
        EXPECT_TRUE(backend.timers.Waited());
        backend.timers.Join();
    }
    platform::headless::InstallHeadless();
}

// The real program's threads: the timer thread (its delays shortened, so that refills come
// every 10 ms) and a mixer pulled by a thread of its own, as the sound device's callback does.
class FastTimers : public platform::TimerService {
public:
    uint32_t Start(uint32_t delayMs, Callback callback, void* user) override {
        // A refill delay of 500 ms becomes 10 ms. The division is of integers, so delays under 50
        // ms become 0.
        return timers_.Start(delayMs / 50, callback, user);
    }
    void Kill(uint32_t id) override { timers_.Kill(id); }
    void WaitForCallbacks(const void* user) override { timers_.WaitForCallbacks(user); }

private:
    platform::sdl::SdlTimerService timers_;
};

// Mixes on its own thread from Open() until Close(). Buffers come from the same mixer, so calls on
// them from other threads meet the mixing.
class ThreadedAudio : public platform::AudioDevice {
public:
    // The thread uses the mixer and the stop flag, so it must be joined before those members go.
    ~ThreadedAudio() override { Close(); }
    int Open() override {
        // A second Open() while the thread exists starts no other. The flag is cleared first so
        // that the device can be opened again after a Close().
        if (!thread_.joinable()) {
            stop_ = false;
            thread_ = std::thread([this] {
                // 441 stereo frames are 10 ms of sound, pulled with a pause of 1 ms between them.
                // Playback thus runs up to about ten times faster than real time, in step with the
                // shortened timers.
                std::vector<int16_t> out(2 * 441);
                while (!stop_) {
                    mixer_->Mix(out.data(), 441);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        }
        return 0;
    }
    void Close() override {
        // The flag must be set before joining, or the loop would never end. Closing a device that
        // isn't open does no harm, as there is no thread to join.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool IsOpen() const override { return thread_.joinable(); }
    std::unique_ptr<platform::SoundBuffer> CreateBuffer(const platform::WaveFormat& format,
                                                        uint32_t bytes) override {
        return mixer_->CreateBuffer(format, bytes);
    }

private:
    std::shared_ptr<platform::AudioMixer> mixer_ = platform::AudioMixer::Create(44100);
    // Atomic because the mixing thread reads it while another thread writes it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class ThreadedBackend : public HeadlessBackend {
public:
    platform::TimerService& GetTimers() override { return timers; }
    platform::AudioDevice& GetAudio() override { return audio; }
    // Members are destroyed in reverse order, so the timers go before the audio device.
    ThreadedAudio audio;
    FastTimers timers;
};

TEST(SoundBufferThreads, GameRefillAndMixerThreadsShareStreamsSafely) {
    // Run under ThreadSanitizer, this shows a data race or lock-order fault of any of them.
    platform::Install(std::make_unique<ThreadedBackend>());
    {
        CQLMWindow window;
        auto manager = std::make_unique<CSoundManager>();
        ASSERT_EQ(manager->Init(window), 0);
        const Bytes ogg = sound_fixtures::ToneOgg(22050, 1, 200);  // ends while it plays
        const Bytes mp3 = sound_fixtures::SilentMp3(14, 1, false, 1600, 320, 48000);
        std::vector<std::unique_ptr<CSoundBuffer>> buffers;
        for (int round = 0; round < 40; ++round) {
            auto buffer = std::make_unique<CSoundBuffer>();
            const Bytes& image = round % 2 == 0 ? ogg : mp3;
            ASSERT_EQ(
                CSoundManager::CreateBuffer(buffer.get(), image.data(), uint32_t(image.size()),
                                            CSoundManager::kCreateStream),
                0);
            // 300 ms lies past the end of the 200 ms Ogg, so in its rounds this also tries a loop
            // point that the stream doesn't reach.
            buffer->SetLoopPoint(round % 3 == 0 ? 300 : 0);
            ASSERT_EQ(buffer->Play(round % 4 == 0), 0);
            buffers.push_back(std::move(buffer));
            for (auto& b : buffers) {
                // The round is part of the sum, so a given stream moves on to the next case each
                // round: pause, play looping, stop and restart, then volume twice. The volumes run
                // from 0 down to -390, within the accepted range.
                switch ((round + b->GetBufferSize()) % 5) {
                    case 0:
                        b->Pause();
                        break;
                    case 1:
                        b->Play(true);
                        break;
                    case 2:
                        b->Stop();
                        b->Play(false);
                        break;
                    default:
                        b->SetVolume(-round * 10);
                }
            }
            // Shorter than the 10 ms between refills, so the calls of successive rounds fall at
            // different points of the refill cycle.
            std::this_thread::sleep_for(std::chrono::milliseconds(7));
            for (auto& b : buffers) {  // while refills stop the streams that have ended
                (void)b->IsPause();
                (void)b->IsLoop();
                (void)b->IsPlaying();
            }
            // Keeps at most six streams alive, and leaves some for the manager to release at the
            // end.
            if (buffers.size() > 6)
                buffers.erase(buffers.begin());  // destroyed while its refills run
            CSoundManager::RestoreAll();
        }
        // The manager goes first while the test still owns the CSoundBuffer objects. They must
        // lose their device buffers and their place in the registry, yet remain valid objects.
        manager.reset();  // releases the streams that are left, refills still coming
        EXPECT_TRUE(g_StreamRegistry().empty());
        for (auto& b : buffers)
            EXPECT_EQ(b->GetBuffer(), nullptr);
        // Destroys buffers that the manager has already released, so their destructors must cope
        // with having no device buffer.
        buffers.clear();
    }
    platform::headless::InstallHeadless();
}

TEST_F(SoundBufferTest, VolumeBoundsAndMute) {
    CSoundBuffer buffer;
    ASSERT_EQ(
        Create(buffer, sound_fixtures::ToneWav(44100, 2, 16, 100), CSoundManager::kCreateStatic),
        0);
    platform::SoundBuffer* device = buffer.GetBuffer();
    ASSERT_EQ(buffer.SetVolume(-2000), 0);
    // 1 and -10001 lie just outside the range at either end. Both are refused with 1 and leave the
    // earlier -2000 in the buffer and in the device.
    EXPECT_EQ(buffer.SetVolume(1), 1);
    EXPECT_EQ(buffer.SetVolume(-10001), 1);
    EXPECT_EQ(buffer.GetVolume(), -2000);
    EXPECT_EQ(device->GetVolume(), -2000);
    buffer.SetMute(true);
    EXPECT_EQ(device->GetVolume(), -10000);
    ASSERT_EQ(buffer.SetVolume(-3000), 0);
    EXPECT_EQ(device->GetVolume(), -10000);  // stored, not sent while muted
    ASSERT_EQ(buffer.Play(false), 0);
    EXPECT_EQ(device->GetVolume(), -10000);  // play keeps the mute
    buffer.SetMute(false);
    // Unmuting sends the volume stored while muted, -3000, and not the -2000 that the device had
    // before.
    EXPECT_EQ(device->GetVolume(), -3000);
    EXPECT_EQ(buffer.SetPan(-10000), 0);
    EXPECT_EQ(device->GetPan(), -10000);
    EXPECT_NE(buffer.SetPan(10001), 0);
}

// Volume counts hundredths of a decibel, so -6000 is -60 dB, a factor of 10^(-60/20) = 0.001.
TEST_F(SoundBufferTest, VolumeOfMinus6000PlaysAThousandthOfFullLevel) {
    demo_sounds::Pcm dc;
    dc.rate = 44100;
    dc.channels = 2;
    // A constant level lets a single sample show the gain, wherever in the sound it is taken.
    dc.samples.assign(2 * 44100, 30000);
    CSoundBuffer buffer;
    ASSERT_EQ(Create(buffer, demo_sounds::EncodeWav(dc, 16), CSoundManager::kCreateStatic), 0);
    ASSERT_EQ(buffer.Play(true), 0);
    Advance(100);
    buffer.SetVolume(-6000);
    Advance(100);
    // Frame 2205 is 50 ms in, the middle of the loud part; frame 4410 + 2205 is 150 ms in, the
    // middle of the quiet part. Both keep clear of the moment of change.
    const int16_t full = Output()[2 * 2205];
    const int16_t quiet = Output()[2 * (4410 + 2205)];
    EXPECT_EQ(full, 30000);
    // The expected sample is 30. The tolerance is 0.6 of a step at this level, so 29 or 31 would
    // fail.
    EXPECT_NEAR(double(quiet) / full, 0.001, 0.00002);
}

// A mono IMA ADPCM WAVE file of `blocks` blocks of 1024 bytes (2041 samples each), its nibbles
// pseudo-random so that every step size is met.
Bytes ImaAdpcmWav(uint32_t rate, uint32_t blocks) {
    // The block's 4-byte header carries one sample, and the other 1020 bytes hold two nibbles
    // each: 1 + 2040 = 2041.
    constexpr uint32_t kBlock = 1024, kSamplesPerBlock = 2041;
    Bytes out;
    out.reserve(64 + blocks * kBlock);
    ByteWriter w(out);
    const uint32_t dataBytes = blocks * kBlock;
    w.WriteBytes("RIFF", 4);
    // Counts what follows this field: "WAVE", the fmt chunk's 8-byte head and 20-byte body, the
    // data chunk's head and the data. For 130 blocks that is 40 + 133120 = 133160.
    w.WriteU32(4 + 8 + 20 + 8 + dataBytes);
    w.WriteBytes("WAVEfmt ", 8);
    w.WriteU32(20);
    w.WriteU16(0x11), w.WriteU16(1), w.WriteU32(rate);
    // Average bytes per second, block size and bits per sample. At 44100 Hz the first is 44100 *
    // 1024 / 2041, cut to 22125.
    w.WriteU32(rate * kBlock / kSamplesPerBlock), w.WriteU16(kBlock), w.WriteU16(4);
    // The codec's extra part: 2 bytes follow, and they hold the samples per block. They bring the
    // fmt body from 18 to 20 bytes.
    w.WriteU16(2), w.WriteU16(kSamplesPerBlock);
    w.WriteBytes("data", 4);
    w.WriteU32(dataBytes);
    uint32_t noise = 12345;
    for (uint32_t b = 0; b < blocks; ++b) {
        // The block's header: first sample, step index, a reserved byte.
        w.WriteU16(static_cast<uint16_t>(b * 97)), w.WriteU8(uint8_t(b % 60)), w.WriteU8(0);
        for (uint32_t i = 4; i < kBlock; ++i) {
            // Unsigned overflow wraps, so each run gives the same bytes. Bits 16 to 23 are used
            // because the low bits of such a generator repeat after short periods.
            noise = noise * 1103515245 + 12345;
            w.WriteU8(uint8_t(noise >> 16));
        }
    }
    return out;
}

// A WAVE file streamed through a ring plays exactly what the same file plays as a static
// buffer, for PCM (handed out as it stands) and for a compressed codec (converted block by
// block), up to its end and through the silence after it.
TEST_F(SoundBufferTest, StreamedWaveFilesPlayWhatTheStaticDecodeGives) {
    struct Row {
        const char* what;
        Bytes file;
        uint32_t ms;
    } rows[] = {
        {"16-bit stereo", sound_fixtures::ToneWav(44100, 2, 16, 2300, 441, 9000), 2300},
        {"8-bit mono", sound_fixtures::ToneWav(44100, 1, 8, 2300, 300, 9000), 2300},
        {"IMA ADPCM", ImaAdpcmWav(44100, 130), 130 * 2041 * 1000 / 44100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The extra 400 ms take in the end of the sound and some of the silence after it.
        const uint32_t listen = row.ms + 400;
        CSoundBuffer buffer;
        ASSERT_EQ(Create(buffer, row.file, CSoundManager::kCreateStatic), 0);
        // Drops what was mixed before, so that the recording begins with this play.
        backend_->audio().TakeOutput();
        ASSERT_EQ(buffer.Play(false), 0);
        Advance(listen);
        const std::vector<int16_t> expected = backend_->audio().TakeOutput();
        buffer.Release();

        // The same object is used again, now as a stream; the Release() above has emptied it.
        ASSERT_EQ(Create(buffer, row.file, CSoundManager::kCreateStream), 0);
        ASSERT_EQ(buffer.GetKind(), CSoundBuffer::kStream);
        ASSERT_EQ(buffer.Play(false), 0);
        Advance(listen);
        const std::vector<int16_t> got = backend_->audio().TakeOutput();
        buffer.Release();

        // The two runs start at different virtual times: their lengths may differ by a frame.
        const size_t compared = std::min(got.size(), expected.size());
        // Frames in the time listened, times two channels, less one frame. For 2700 ms that is
        // 119070 * 2 - 2 = 238138 samples; without this bound, two empty recordings would pass.
        ASSERT_GE(compared, size_t{listen} * 441 / 10 * 2 - 2);
        // Searching for the first difference lets a failure name the sample where the runs part.
        size_t firstDifference = 0;
        while (firstDifference < compared && got[firstDifference] == expected[firstDifference])
            ++firstDifference;
        EXPECT_EQ(firstDifference, compared) << "of " << compared << " samples";
        // Two silent runs would also be equal, so some sound is required.
        EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](int16_t v) { return v != 0; }));
    }
}

// WAVE data keeps the rate, channels and sample width of its file, while Ogg and MP3 are decoded
// to 16 bits. The device output is 16-bit stereo in each case, so one peak check serves all rows.
TEST_F(SoundBufferTest, StaticBuffersFromEveryKindOfFile) {
    struct Row {
        const char* what;
        Bytes file;
        platform::WaveFormat format;
    } rows[] = {
        {"16-bit WAVE", sound_fixtures::ToneWav(44100, 2, 16, 300),
         platform::MakePcmFormat(2, 44100, 16)},
        {"8-bit WAVE", sound_fixtures::ToneWav(22050, 1, 8, 300),
         platform::MakePcmFormat(1, 22050, 8)},
        {"Ogg Vorbis", sound_fixtures::ToneOgg(22050, 1, 300),
         platform::MakePcmFormat(1, 22050, 16)},
        {"MP3", demo_sounds::EncodeMp3(demo_sounds::Tone(44100, 2, 441, 300, 10000), 320),
         platform::MakePcmFormat(2, 44100, 16)},
    };
    for (const Row& row : rows) {
        CSoundBuffer buffer;
        ASSERT_EQ(Create(buffer, row.file, CSoundManager::kCreateStatic), 0) << row.what;
        EXPECT_EQ(buffer.GetKind(), CSoundBuffer::kStatic);
        EXPECT_EQ(buffer.GetBuffer()->Format(), row.format) << row.what;
        // Clears the previous row's sound, which would otherwise count towards this row's peak.
        backend_->audio().TakeOutput();
        ASSERT_EQ(buffer.Play(false), 0);
        Advance(1000);
        EXPECT_FALSE(buffer.IsPlaying()) << row.what;
        int peak = 0;
        for (int16_t s : Output())
            peak = std::max(peak, std::abs(int{s}));
        // The tolerance also covers the 8-bit row, where one step is 256 at 16-bit scale.
        EXPECT_NEAR(peak, 10000, 500) << row.what;  // lossy codecs overshoot a little
        // 0 says that the buffer wasn't in the registry; a registered stream gives 1.
        EXPECT_EQ(CSoundManager::UnregisterBuffer(&buffer), 0)
            << row.what;  // statics are not registered
    }
}

TEST_F(SoundBufferTest, StaticBufferFromAFileKeepsItsName) {
    const platform::testing::TempFolder folder;
    const std::filesystem::path path = folder.path() / "tone.wav";
    const Bytes wav = sound_fixtures::ToneWav(22050, 1, 16, 100);
    ASSERT_TRUE(platform::WriteFileAtomic(path, wav.data(), wav.size()));
    CSoundBuffer buffer;
    ASSERT_EQ(buffer.CreateStaticSoundBufferFromFile(CSoundManager::GetDirectSound(), path), 0);
    EXPECT_EQ(buffer.GetSourceFileName(), path.string());
    std::filesystem::remove(path);
    // With the file gone the answer is 1, a code that the failures of data in memory below don't
    // use.
    EXPECT_EQ(buffer.CreateStaticSoundBufferFromFile(CSoundManager::GetDirectSound(), path), 1);
}

TEST_F(SoundBufferTest, StaticBufferFailuresAreReportedByCode) {
    Bytes fmtOnly = sound_fixtures::ToneWav(22050, 1, 16, 10);
    // 12 bytes of RIFF header, 8 of chunk head and 16 of fmt body make 36, so the file ends just
    // where "data" would begin.
    fmtOnly.resize(36);  // RIFF header and "fmt ", no "data"
    Bytes noFmt = {'R', 'I', 'F', 'F', 12,  0,   0, 0, 'W', 'A',
                   'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0,   0};
    Bytes unknownCodec = sound_fixtures::ToneWav(22050, 1, 16, 10);
    // Bytes 20 and 21 are the format tag; no converter is known for this value.
    unknownCodec[20] = 0x42, unknownCodec[21] = 0x42;
    Bytes pcm24 = sound_fixtures::ToneWav(22050, 1, 16, 10);
    // Byte 34 is the low byte of the bits per sample. The format tag still says PCM, so the sound
    // is refused when the buffer is created and not for want of a converter.
    pcm24[34] = 24;
    Bytes noise(1000);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t(i * 7 + 3);
    struct Row {
        const char* what;
        Bytes data;
        int code;
        const char* log;
    } rows[] = {
        {"empty", {}, 2, sound_texts::kStaticMmioOpen},
        {"no fmt", noFmt, 4, sound_texts::kStaticNoFmt},
        {"no data", fmtOnly, 5, sound_texts::kStaticNoData},
        {"no converter", unknownCodec, 6, sound_texts::kUnsupportedWave},
        {"24-bit PCM", pcm24, 7, sound_texts::kStaticCreateFailed},
        {"128 bytes of nothing", Bytes(128, 1), 5, sound_texts::kStaticNotWave},
        {"noise", noise, 7, sound_texts::kStaticNotWave},
    };
    // Code and log text are both checked because neither is enough alone: the last two rows log
    // the same text but return 5 and 7.
    for (const Row& row : rows) {
        CSoundBuffer buffer;
        EXPECT_EQ(Create(buffer, row.data, CSoundManager::kCreateStatic), row.code) << row.what;
        EXPECT_EQ(buffer.GetBuffer(), nullptr) << row.what;
        EXPECT_EQ(g_ErrorLog().GetLastMessage(), row.log) << row.what;
    }
}

TEST_F(SoundBufferTest, StreamTakesOggFirstThenMp3AndRefusesTheRest) {
    CSoundBuffer buffer;
    const Bytes mp3 = sound_fixtures::SilentMp3(14, 1, false, 1600, 320, 48000);
    ASSERT_EQ(Create(buffer, mp3, CSoundManager::kCreateStream), 0);
    EXPECT_EQ(buffer.GetBuffer()->Format(), platform::MakePcmFormat(2, 48000, 16));
    // The ring holds one second at the stream's own rate: 48000 frames of 4 bytes.
    EXPECT_EQ(buffer.GetBufferSize(), 48000u * 4);
    EXPECT_EQ(CSoundManager::UnregisterBuffer(&buffer), 1);

    // The object held a good stream just before, so this also shows that a failed creation leaves
    // no old sound in it.
    const Bytes shortMp3 = sound_fixtures::SilentMp3(14, 1, false, 100, 320, 48000);
    EXPECT_EQ(Create(buffer, shortMp3, CSoundManager::kCreateStream), 1);
    EXPECT_EQ(g_ErrorLog().GetLastMessage(), sound_texts::kStreamOpenFailed);
    EXPECT_EQ(buffer.GetBuffer(), nullptr);
}

TEST_F(SoundBufferTest, PlayAndPauseAnswerByState) {
    CSoundBuffer buffer;
    // With no sound created yet, both calls answer 1 instead of touching a device buffer.
    EXPECT_EQ(buffer.Play(false), 1);
    EXPECT_EQ(buffer.Pause(), 1);
    ASSERT_EQ(
        Create(buffer, sound_fixtures::ToneWav(44100, 1, 16, 1000), CSoundManager::kCreateStatic),
        0);
    EXPECT_EQ(buffer.Pause(), 1);  // not playing
    ASSERT_EQ(buffer.Play(false), 0);
    EXPECT_EQ(buffer.Play(true), 2);
    EXPECT_TRUE(buffer.IsLoop());  // the flag is kept even though it plays already
    Advance(300);
    ASSERT_EQ(buffer.Pause(), 0);
    uint32_t play = 0;
    buffer.GetBuffer()->GetCurrentPosition(&play, nullptr);
    // Time passes while paused, and the position read afterwards must not have moved.
    Advance(300);
    ASSERT_EQ(buffer.Play(false), 0);  // on from where it paused
    uint32_t resumed = 0;
    buffer.GetBuffer()->GetCurrentPosition(&resumed, nullptr);
    EXPECT_EQ(resumed, play);
    // 300 ms at 44100 Hz are 13230 frames, of 2 bytes each in mono.
    EXPECT_EQ(play, 13230u * 2);
    buffer.Stop();
    buffer.GetBuffer()->GetCurrentPosition(&play, nullptr);
    // Stop() rewinds to the start, where Pause() keeps the position.
    EXPECT_EQ(play, 0u);
    EXPECT_FALSE(buffer.IsPlaying());
}

TEST_F(SoundBufferTest, OggStreamGoesOnFromItsLoopPointAndTheNextSoundPlaysOnce) {
    const Bytes ogg = sound_fixtures::MelodyOgg(44100, 2, 3000);
    const sound_fixtures::Reference ref = sound_fixtures::DecodeOgg(ogg);
    // Decoded from 2 s on, this is the last second of the melody, the part that each further pass
    // should repeat.
    const sound_fixtures::Reference from2s = sound_fixtures::DecodeOgg(ogg, 2.0);
    CSoundBuffer buffer;
    ASSERT_EQ(Create(buffer, ogg, CSoundManager::kCreateStream), 0);
    // As a channel plays with a loop point: play without looping, then the point.
    ASSERT_EQ(buffer.Play(false), 0);
    // The loop point alone makes the stream loop, although it was started to play once.
    buffer.SetLoopPoint(2000);
    // 3 s for the first pass and 1 s for each of two more make 5 s, with half a second to spare
    // for the comparisons.
    Advance(5500);
    EXPECT_TRUE(buffer.IsPlaying());
    ASSERT_EQ(OutputBytes(0, ref.pcm.size()), ref.pcm);
    const size_t loopFrames = from2s.pcm.size() / 4;
    for (int pass = 0; pass < 2; ++pass) {
        const Bytes got = OutputBytes(ref.pcm.size() / 4 + pass * loopFrames, from2s.pcm.size());
        int worst = 0;
        for (size_t i = 0; i + 1 < got.size(); i += 2) {
            // Joins two bytes, low one first, into a signed sample. The repeated passes may differ
            // from the reference by up to 2, while the first pass above must match it exactly.
            worst = std::max(worst, std::abs(int16_t(got[i] | got[i + 1] << 8) -
                                             int16_t(from2s.pcm[i] | from2s.pcm[i + 1] << 8)));
        }
        EXPECT_LE(worst, 2) << pass;
    }

    // The next sound in the same buffer plays once.
    ASSERT_EQ(Create(buffer, ogg, CSoundManager::kCreateStream), 0);
    EXPECT_EQ(buffer.GetLoopPoint(), 0u);
    ASSERT_EQ(buffer.Play(false), 0);
    // The melody lasts 3 s; the rest leaves time for the refills after its end that stop the
    // stream.
    Advance(5000);
    EXPECT_FALSE(buffer.IsPlaying());
}

}  // namespace
