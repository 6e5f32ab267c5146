#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

constexpr uint32_t kMinRate = 100;
constexpr uint32_t kMaxRate = 200000;
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;
// The write cursor runs this far ahead of the play cursor: the mixer may already have taken
// that much when a writer looks.
constexpr uint32_t kWriteLeadMs = 10;
// A staging copy larger than this (a whole static sound) is swapped in at Unlock and freed;
// smaller ones (a stream's refill) are copied under the lock and kept so that refills do not
// allocate.
constexpr size_t kKeptStagingBytes = 256 * 1024;
constexpr double kFraction = 4294967296.0;  // positions are frames in 32.32 fixed point

template <int kBits>
float LoadSample(const uint8_t* p) {
    if constexpr (kBits == 8) {
        return static_cast<float>((static_cast<int>(p[0]) - 128) * 256);
    } else {
        return static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8)));
    }
}

template <int kBits, int kChannels>
void LoadFrame(const uint8_t* data, uint32_t frame, float* left, float* right) {
    constexpr int kBytes = kBits / 8;
    const uint8_t* p = data + static_cast<size_t>(frame) * kBytes * kChannels;
    *left = LoadSample<kBits>(p);
    *right = kChannels == 2 ? LoadSample<kBits>(p + kBytes) : *left;
}

}  // namespace

bool IsPlayableFormat(const WaveFormat& f) {
    return f.formatTag == kWaveFormatPcm && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
           (f.channels == 1 || f.channels == 2) && f.samplesPerSec >= kMinRate &&
           f.samplesPerSec <= kMaxRate;
}

class AudioMixer::Buffer final : public SoundBuffer {
public:
    Buffer(std::shared_ptr<AudioMixer> mixer, const WaveFormat& format, uint32_t bytes)
        : mixer_(std::move(mixer)),
          format_(MakePcmFormat(format.channels, format.samplesPerSec, format.bitsPerSample)),
          data_(bytes, format.bitsPerSample == 8 ? 0x80 : 0),
          size_(bytes),
          frames_(bytes / format_.blockAlign),
          step_(static_cast<uint64_t>(
              std::llround(format_.samplesPerSec * kFraction / mixer_->outputRate_))),
          writeLead_(std::max<uint32_t>(1, format_.samplesPerSec * kWriteLeadMs / 1000) *
                     format_.blockAlign) {
        std::lock_guard lock(mixer_->mutex_);
        mixer_->buffers_.push_back(this);
    }

    ~Buffer() override {
        std::lock_guard lock(mixer_->mutex_);
        auto& list = mixer_->buffers_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

    const WaveFormat& Format() const override { return format_; }
    // Kept apart from data_, whose content is swapped while other threads may ask.
    uint32_t Size() const override { return size_; }

    // The copies in and out of the staging memory run outside the mixer's lock: a whole static
    // sound can be tens of megabytes, and holding the lock that long would starve the audio
    // callback. Only this buffer's writer touches data_ while it is locked (its owner locks and
    // unlocks from one thread at a time); the mixer only reads it, and the new content goes in
    // by a swap under the lock.
    int Lock(uint32_t offset, uint32_t bytes, LockedRegion* region) override {
        mixer_->RunCatchUp();
        const uint32_t size = Size();
        {
            std::lock_guard lock(mixer_->mutex_);
            if (locked_)
                return kAudioWrongState;
            if (region == nullptr || offset >= size || bytes == 0 || bytes > size) {
                return kAudioInvalidParam;
            }
            locked_ = true;
            lockOffset_ = offset;
        }
        staging_.resize(bytes);
        const uint32_t first = std::min(bytes, size - offset);
        std::memcpy(staging_.data(), data_.data() + offset, first);
        std::memcpy(staging_.data() + first, data_.data(), bytes - first);
        *region = LockedRegion{staging_.data(), first,
                               bytes > first ? staging_.data() + first : nullptr, bytes - first};
        return kAudioOk;
    }

    int Unlock(const LockedRegion& region) override {
        mixer_->RunCatchUp();
        {
            std::lock_guard lock(mixer_->mutex_);
            if (!locked_)
                return kAudioWrongState;
            // A stream's refill is small: written in place under the lock.
            if (staging_.size() <= kKeptStagingBytes) {
                WriteStaging(data_, region);
                locked_ = false;
                return kAudioOk;
            }
        }
        // A large region: the whole new content is built aside and swapped in.
        std::vector<uint8_t> next;
        if (staging_.size() == Size() && lockOffset_ == 0 && region.size1 == Size()) {
            next.swap(staging_);
        } else {
            next = data_;
            WriteStaging(next, region);
            std::vector<uint8_t>().swap(staging_);
        }
        {
            std::lock_guard lock(mixer_->mutex_);
            data_.swap(next);
            locked_ = false;
        }
        return kAudioOk;  // the old content is freed here, outside the lock
    }

    int Play(bool loop) override {
        mixer_->RunCatchUp();
        std::lock_guard lock(mixer_->mutex_);
        playing_ = frames_ > 0;
        looping_ = loop;
        return kAudioOk;
    }

    void Stop() override {
        mixer_->RunCatchUp();
        std::lock_guard lock(mixer_->mutex_);
        playing_ = false;
    }

    void GetCurrentPosition(uint32_t* play, uint32_t* write) override {
        mixer_->RunCatchUp();
        std::lock_guard lock(mixer_->mutex_);
        const uint32_t p = static_cast<uint32_t>(pos_ >> 32) * format_.blockAlign;
        if (play != nullptr)
            *play = p;
        if (write != nullptr) {
            *write = playing_ ? static_cast<uint32_t>((uint64_t{p} + writeLead_) % Size()) : p;
        }
    }

    int SetCurrentPosition(uint32_t offset) override {
        mixer_->RunCatchUp();
        std::lock_guard lock(mixer_->mutex_);
        if (offset >= Size())
            return kAudioInvalidParam;
        const uint32_t frame = offset / format_.blockAlign;
        pos_ = frame < frames_ ? uint64_t{frame} << 32 : 0;
        return kAudioOk;
    }

    uint32_t GetStatus() override {
        mixer_->RunCatchUp();
        std::lock_guard lock(mixer_->mutex_);
        if (!playing_)
            return 0;
        return kStatusPlaying | (looping_ ? kStatusLooping : 0);
    }

    int SetVolume(int32_t volume) override {
        return SetLevel(&volume_, volume, kVolumeSilent, kVolumeFull);
    }
    int32_t GetVolume() override { return GetLevel(volume_); }
    int SetPan(int32_t pan) override { return SetLevel(&pan_, pan, kPanLeft, kPanRight); }
    int32_t GetPan() override { return GetLevel(pan_); }

    // Under the mixer's lock.
    bool playing() const { return playing_; }
    void MixInto(float* acc, uint32_t frames) {
        if (gainLeft_ == 0.0f && gainRight_ == 0.0f) {
            Advance(frames);
            return;
        }
        const bool resample = step_ != (uint64_t{1} << 32);
        const int kind = (format_.bitsPerSample == 16 ? 2 : 0) + (format_.channels == 2 ? 1 : 0);
        switch (kind * 2 + (resample ? 1 : 0)) {
            case 0:
                return MixFrames<8, 1, false>(acc, frames);
            case 1:
                return MixFrames<8, 1, true>(acc, frames);
            case 2:
                return MixFrames<8, 2, false>(acc, frames);
            case 3:
                return MixFrames<8, 2, true>(acc, frames);
            case 4:
                return MixFrames<16, 1, false>(acc, frames);
            case 5:
                return MixFrames<16, 1, true>(acc, frames);
            case 6:
                return MixFrames<16, 2, false>(acc, frames);
            default:
                return MixFrames<16, 2, true>(acc, frames);
        }
    }

private:
    // The staging copy's two parts into `target` at the locked offset and at its start.
    void WriteStaging(std::vector<uint8_t>& target, const LockedRegion& region) const {
        const uint32_t bytes = static_cast<uint32_t>(staging_.size());
        const uint32_t first = std::min(bytes, Size() - lockOffset_);
        std::memcpy(target.data() + lockOffset_, staging_.data(), std::min(region.size1, first));
        std::memcpy(target.data(), staging_.data() + first, std::min(region.size2, bytes - first));
    }

    int SetLevel(int32_t* level, int32_t value, int32_t lowest, int32_t highest) {
        if (value < lowest || value > highest)
            return kAudioInvalidParam;
        mixer_->RunCatchUp();
        std::lock_guard lock(mixer_->mutex_);
        *level = value;
        UpdateGains();
        return kAudioOk;
    }
    int32_t GetLevel(const int32_t& level) const {
        std::lock_guard lock(mixer_->mutex_);
        return level;
    }

    void UpdateGains() {
        const float gain = GainOfLevel(volume_);
        gainLeft_ = gain * (pan_ > 0 ? GainOfLevel(-pan_) : 1.0f);
        gainRight_ = gain * (pan_ < 0 ? GainOfLevel(pan_) : 1.0f);
    }

    // The position after `frames` output frames; false when a one-shot buffer ran out.
    bool Step(uint64_t* pos, uint64_t end) const {
        *pos += step_;
        if (*pos < end)
            return true;
        if (!looping_)
            return false;
        *pos %= end;
        return true;
    }

    void Finish() {
        playing_ = false;
        pos_ = 0;
    }

    void Advance(uint32_t frames) {
        const uint64_t end = uint64_t{frames_} << 32;
        const unsigned __int128 next = static_cast<unsigned __int128>(step_) * frames + pos_;
        if (next < end) {
            pos_ = static_cast<uint64_t>(next);
        } else if (looping_) {
            pos_ = static_cast<uint64_t>(next % end);
        } else {
            Finish();
        }
    }

    template <int kBits, int kChannels, bool kResample>
    void MixFrames(float* acc, uint32_t frames) {
        const uint8_t* data = data_.data();
        const uint64_t end = uint64_t{frames_} << 32;
        const float gl = gainLeft_, gr = gainRight_;
        uint64_t pos = pos_;
        for (uint32_t i = 0; i < frames; ++i) {
            const uint32_t frame = static_cast<uint32_t>(pos >> 32);
            float left, right;
            LoadFrame<kBits, kChannels>(data, frame, &left, &right);
            if constexpr (kResample) {
                // Linear interpolation towards the next frame: the first one again when the
                // buffer loops, the last one held when it does not.
                uint32_t next = frame + 1;
                if (next >= frames_)
                    next = looping_ ? 0 : frame;
                float left2, right2;
                LoadFrame<kBits, kChannels>(data, next, &left2, &right2);
                const float t = static_cast<float>(static_cast<uint32_t>(pos)) *
                                static_cast<float>(1.0 / kFraction);
                left += (left2 - left) * t;
                right += (right2 - right) * t;
            }
            acc[2 * i] += left * gl;
            acc[2 * i + 1] += right * gr;
            if (!Step(&pos, end)) {
                Finish();
                return;
            }
        }
        pos_ = pos;
    }

    const std::shared_ptr<AudioMixer> mixer_;
    const WaveFormat format_;
    std::vector<uint8_t> data_;
    const uint32_t size_;
    const uint32_t frames_;
    const uint64_t step_;  // source frames per output frame, 32.32
    const uint32_t writeLead_;
    uint64_t pos_ = 0;  // 32.32 frames
    bool playing_ = false;
    bool looping_ = false;
    int32_t volume_ = kVolumeFull;
    int32_t pan_ = 0;
    float gainLeft_ = 1.0f;
    float gainRight_ = 1.0f;
    std::vector<uint8_t> staging_;
    bool locked_ = false;
    uint32_t lockOffset_ = 0;
};

std::shared_ptr<AudioMixer> AudioMixer::Create(uint32_t outputRate) {
    return std::shared_ptr<AudioMixer>(new AudioMixer(outputRate));
}

void AudioMixer::SetCatchUp(std::function<void()> catchUp) {
    std::lock_guard lock(catchUpMutex_);
    catchUp_ = std::move(catchUp);
}

void AudioMixer::RunCatchUp() {
    std::lock_guard lock(catchUpMutex_);
    if (catchUp_)
        catchUp_();
}

std::unique_ptr<SoundBuffer> AudioMixer::CreateBuffer(const WaveFormat& format, uint32_t bytes) {
    if (!IsPlayableFormat(format))
        return nullptr;
    const uint32_t blockAlign = format.bitsPerSample / 8u * format.channels;
    if (bytes < blockAlign || bytes > kMaxBufferBytes)
        return nullptr;
    return std::make_unique<Buffer>(shared_from_this(), format, bytes);
}

void AudioMixer::Mix(int16_t* out, uint32_t frames) {
    std::lock_guard lock(mutex_);
    accumulator_.assign(size_t{frames} * 2, 0.0f);
    for (Buffer* b : buffers_) {
        if (b->playing())
            b->MixInto(accumulator_.data(), frames);
    }
    for (size_t i = 0; i < accumulator_.size(); ++i) {
        const float v = std::clamp(accumulator_[i], -32768.0f, 32767.0f);
        out[i] = static_cast<int16_t>(std::lrint(v));
    }
}

}  // namespace platform
