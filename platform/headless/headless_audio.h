#pragma once
// The mixer pulled by virtual time, so tests hear exactly what plays. Filled in with sound.

#include "platform/audio_device.h"

namespace platform::headless {

class HeadlessClock;

class HeadlessAudioDevice : public AudioDevice {
public:
    explicit HeadlessAudioDevice(HeadlessClock& clock) : clock_(clock) {}

private:
    [[maybe_unused]] HeadlessClock& clock_;
};

}  // namespace platform::headless
