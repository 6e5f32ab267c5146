/*
 * Turns elapsed virtual time into mixed stereo samples. Open resets the frame count and registers
 * with the clock; from then on clock stops and the mixer's own requests both end in CatchUp, which
 * mixes the frames still owed. outputStart_ plus the frames in output_ equals mixedFrames_ between
 * calls. mutex_ is not recursive and is held during Mix, so the mixer must not request a catch-up
 * from there.
 */
#include "platform/headless/headless_audio.h"

#include <algorithm>

namespace platform::headless {

HeadlessAudioDevice::HeadlessAudioDevice(HeadlessClock& clock)
    : clock_(clock), mixer_(AudioMixer::Create(kOutputRate)) {
    mixer_->SetCatchUp([this] { CatchUp(clock_.NowMs()); });
}

HeadlessAudioDevice::~HeadlessAudioDevice() {
    // Buffers may outlive the device; they must no longer reach it.
    mixer_->SetCatchUp(nullptr);
    Close();
}

int HeadlessAudioDevice::Open() {
    std::lock_guard lock(mutex_);
    if (open_)
        return 0;
    open_ = true;
    openedAt_ = clock_.NowMs();
    mixedFrames_ = 0;
    outputStart_ = 0;
    output_.clear();
    clock_.AddListener(this);
    return 0;
}

void HeadlessAudioDevice::Close() {
    std::lock_guard lock(mutex_);
    if (!open_)
        return;
    open_ = false;
    clock_.RemoveListener(this);
}

bool HeadlessAudioDevice::IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::unique_ptr<SoundBuffer> HeadlessAudioDevice::CreateBuffer(const WaveFormat& format,
                                                               uint32_t bytes) {
    // IsOpen has released mutex_ before the mixer is called, so a catch-up requested from there
    // can take it.
    if (!IsOpen())
        return nullptr;
    return mixer_->CreateBuffer(format, bytes);
}

std::vector<int16_t> HeadlessAudioDevice::TakeOutput() {
    std::lock_guard lock(mutex_);
    std::vector<int16_t> taken;
    taken.swap(output_);
    outputStart_ = mixedFrames_;
    return taken;
}

void HeadlessAudioDevice::CatchUp(uint32_t now) {
    std::lock_guard lock(mutex_);
    if (!open_)
        return;
    // Counted from Open, not summed per call, so fractions are not lost: at 44100 Hz, ten steps of
    // 1 ms give 441 frames, not ten times 44.
    const uint64_t due = uint64_t{now - openedAt_} * kOutputRate / 1000;
    // In slices, so that one long advance never holds more than the kept output.
    constexpr uint64_t kSlice = kKeptFrames / 4;
    while (mixedFrames_ < due) {
        const uint64_t frames = std::min(due - mixedFrames_, kSlice);
        const size_t at = output_.size();
        output_.resize(at + frames * 2);
        mixer_->Mix(output_.data() + at, static_cast<uint32_t>(frames));
        mixedFrames_ += frames;
        const uint64_t kept = output_.size() / 2;
        if (kept > kKeptFrames) {
            // Down to half the limit at once, so that dropping stays rare.
            const uint64_t drop = kept - kKeptFrames / 2;
            // A full 120 s plus a 30 s slice makes 150 s, of which 90 s go and 60 s stay.
            output_.erase(output_.begin(), output_.begin() + static_cast<ptrdiff_t>(drop * 2));
            outputStart_ += drop;
        }
    }
}

}  // namespace platform::headless
