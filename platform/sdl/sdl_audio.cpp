#include "platform/sdl/sdl_audio.h"

#include <cstdio>

namespace platform::sdl {

namespace {
// About 23 ms a callback: short enough for a refill every 500 ms to keep well ahead.
constexpr Uint16 kCallbackFrames = 1024;
}  // namespace

SdlAudioDevice::SdlAudioDevice() : mixer_(AudioMixer::Create(kOutputRate)) {}

SdlAudioDevice::~SdlAudioDevice() {
    Close();
}

int SdlAudioDevice::Open() {
    if (device_ != 0)
        return 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: %s\n", SDL_GetError());
        return 1;
    }
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = kOutputChannels;
    want.samples = kCallbackFrames;
    want.callback = &SdlAudioDevice::Pull;
    want.userdata = this;
    // No changes allowed: SDL converts to whatever the hardware wants, the mixer always sees
    // its own format.
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        std::fprintf(stderr, "audio: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 1;
    }
    SDL_PauseAudioDevice(device_, 0);
    return 0;
}

void SdlAudioDevice::Close() {
    if (device_ == 0)
        return;
    // Waits for a running callback, so the mixer is no longer pulled afterwards.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<SoundBuffer> SdlAudioDevice::CreateBuffer(const WaveFormat& format,
                                                          uint32_t bytes) {
    if (device_ == 0)
        return nullptr;
    return mixer_->CreateBuffer(format, bytes);
}

void SdlAudioDevice::Pull(void* self, Uint8* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    const int frameBytes = kOutputChannels * kOutputBits / 8;
    device->mixer_->Mix(reinterpret_cast<int16_t*>(stream),
                        static_cast<uint32_t>(bytes / frameBytes));
}

}  // namespace platform::sdl
