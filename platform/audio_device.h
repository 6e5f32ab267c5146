#pragma once
// The software mixer of sound buffers: in place of the sound device and its buffers.
// Filled in with the sound system.

namespace platform {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
};

}  // namespace platform
