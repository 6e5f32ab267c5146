#pragma once
// The software mixer behind both audio devices: it owns nothing of the output, it only turns
// the playing buffers into 16-bit stereo frames at the output rate when asked. The sdl device
// asks from SDL's audio thread, the headless one as virtual time passes.
//
// Buffers are used from the game's thread, the timer thread and the mixing thread at once; one
// mutex guards every buffer's state and the mixing, and writers fill a staging copy that goes
// into the ring at Unlock, so the mixer never reads memory that is being written. Copies of a
// size beyond a refill's are made outside the lock and swapped in under it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio_device.h"

namespace platform {

// PCM that the mixer plays: tag 1, 8 or 16 bits, 1 or 2 channels, 100..200000 Hz.
bool IsPlayableFormat(const WaveFormat& format);

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    static std::shared_ptr<AudioMixer> Create(uint32_t outputRate);

    // Called before every buffer operation (outside the mixer's lock), so that a mixer pulled
    // by virtual time has mixed everything up to the present before a cursor is read or a
    // buffer changes. Must not be called from inside Mix.
    void SetCatchUp(std::function<void()> catchUp);

    // Buffers keep the mixer alive, so they stay valid after their device has gone.
    std::unique_ptr<SoundBuffer> CreateBuffer(const WaveFormat& format, uint32_t bytes);

    // Mixes `frames` interleaved stereo frames into `out` and moves the playing buffers on.
    void Mix(int16_t* out, uint32_t frames);

private:
    class Buffer;
    explicit AudioMixer(uint32_t outputRate) : outputRate_(outputRate) {}
    void RunCatchUp();

    const uint32_t outputRate_;
    std::mutex mutex_;
    std::vector<Buffer*> buffers_;
    std::vector<float> accumulator_;
    std::mutex catchUpMutex_;
    std::function<void()> catchUp_;
};

}  // namespace platform
