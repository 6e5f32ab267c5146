#pragma once
// The mixer pulled by virtual time, so tests hear exactly what plays: every advance of the
// clock mixes up to the new time, and so does every buffer operation, so that cursors read at
// virtual time t are those of a device that has played until t. The mixed output is kept for
// tests to inspect.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio_device.h"
#include "platform/audio_mixer.h"
#include "platform/headless/headless_clock.h"

namespace platform::headless {

class HeadlessAudioDevice : public AudioDevice, private TimeListener {
public:
    // Output older than this is dropped, so that long runs keep bounded memory.
    static constexpr uint64_t kKeptFrames = uint64_t{kOutputRate} * 120;

    explicit HeadlessAudioDevice(HeadlessClock& clock);
    ~HeadlessAudioDevice() override;

    int Open() override;
    void Close() override;
    bool IsOpen() const override;
    std::unique_ptr<SoundBuffer> CreateBuffer(const WaveFormat& format, uint32_t bytes) override;

    // Interleaved stereo frames mixed since Open (or the last TakeOutput), the oldest dropped
    // beyond kKeptFrames; OutputStartFrame() is the index, counted from Open, of its first frame.
    const std::vector<int16_t>& Output() const { return output_; }
    uint64_t OutputStartFrame() const { return outputStart_; }
    uint64_t MixedFrames() const { return mixedFrames_; }
    std::vector<int16_t> TakeOutput();

private:
    uint32_t NextDeadline(uint32_t now) override { return now; }
    void OnTime(uint32_t now) override { CatchUp(now); }
    void CatchUp(uint32_t now);

    HeadlessClock& clock_;
    std::shared_ptr<AudioMixer> mixer_;
    mutable std::mutex mutex_;
    bool open_ = false;
    uint32_t openedAt_ = 0;
    uint64_t mixedFrames_ = 0;
    uint64_t outputStart_ = 0;
    std::vector<int16_t> output_;
};

}  // namespace platform::headless
