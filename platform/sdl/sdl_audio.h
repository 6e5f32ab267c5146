#pragma once
// The real program's sound output: SDL's audio device at 44.1 kHz 16-bit stereo, whose callback
// pulls the mixer on SDL's audio thread.

#include <SDL.h>

#include <memory>

#include "platform/audio_device.h"
#include "platform/audio_mixer.h"

namespace platform::sdl {

class SdlAudioDevice : public AudioDevice {
public:
    SdlAudioDevice();
    ~SdlAudioDevice() override;

    // Starts SDL's audio subsystem for itself (SDL counts the starts), so that it works whether
    // or not the backend started it.
    int Open() override;
    void Close() override;
    bool IsOpen() const override { return device_ != 0; }
    std::unique_ptr<SoundBuffer> CreateBuffer(const WaveFormat& format, uint32_t bytes) override;

private:
    static void Pull(void* self, Uint8* stream, int bytes);

    std::shared_ptr<AudioMixer> mixer_;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace platform::sdl
