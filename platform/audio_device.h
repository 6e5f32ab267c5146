#pragma once
// The sound output: a software mixer of sound buffers in place of the sound device and its
// buffers. A buffer holds PCM of any rate, 8 or 16 bits, one or two channels; the device mixes
// every playing buffer into its own 44.1 kHz 16-bit stereo output.

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// A sound format as WAVE files store it ("fmt "), extra bytes kept for the codecs that need
// them (ADPCM coefficients, the MP3 block size).
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    std::vector<uint8_t> extra;

    bool operator==(const WaveFormat&) const = default;
};

inline constexpr uint16_t kWaveFormatPcm = 1;

// The PCM format of `channels` x `bits` at `rate`, with its block align and byte rate.
WaveFormat MakePcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);

// Levels in hundredths of a decibel. Volume -10000 is silence; pan -10000 silences the right
// side, 10000 the left.
inline constexpr int32_t kVolumeSilent = -10000;
inline constexpr int32_t kVolumeFull = 0;
inline constexpr int32_t kPanLeft = -10000;
inline constexpr int32_t kPanRight = 10000;

// Linear gain of an attenuation: 10^(v/2000), 0 at -10000 and below.
float GainOfLevel(int32_t level);

// Status bits of a sound buffer.
inline constexpr uint32_t kStatusPlaying = 0x1;
inline constexpr uint32_t kStatusLooping = 0x4;

// Results of the device operations.
inline constexpr int kAudioOk = 0;
inline constexpr int kAudioInvalidParam = 1;
inline constexpr int kAudioWrongState = 2;

// The memory of a locked range of a ring: a second part when the range wraps to the start.
struct LockedRegion {
    uint8_t* part1 = nullptr;
    uint32_t size1 = 0;
    uint8_t* part2 = nullptr;
    uint32_t size2 = 0;
};

class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;

    virtual const WaveFormat& Format() const = 0;
    virtual uint32_t Size() const = 0;

    // Gives `bytes` bytes from `offset` (0 <= offset < size, 0 < bytes <= size) to write; the
    // range wraps at the end. The content shows to the mixer at Unlock. One lock at a time.
    virtual int Lock(uint32_t offset, uint32_t bytes, LockedRegion* region) = 0;
    virtual int Unlock(const LockedRegion& region) = 0;

    // Plays from the current position; a looping buffer wraps at its end, another one stops
    // there and goes back to the start.
    virtual int Play(bool loop) = 0;
    // Stops and keeps the position.
    virtual void Stop() = 0;
    // The play cursor is the next byte the mixer takes; the write cursor is where it is safe to
    // write, a little ahead while playing. Both are 0 for a buffer stopped at its start.
    virtual void GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
    virtual int SetCurrentPosition(uint32_t offset) = 0;
    virtual uint32_t GetStatus() = 0;

    // -10000..0; outside it kAudioInvalidParam and nothing changes.
    virtual int SetVolume(int32_t volume) = 0;
    virtual int32_t GetVolume() = 0;
    // -10000..10000; outside it kAudioInvalidParam and nothing changes.
    virtual int SetPan(int32_t pan) = 0;
    virtual int32_t GetPan() = 0;
};

class AudioDevice {
public:
    static constexpr uint32_t kOutputRate = 44100;
    static constexpr uint16_t kOutputChannels = 2;
    static constexpr uint16_t kOutputBits = 16;

    virtual ~AudioDevice() = default;

    // Starts the output. 0, or 1 when the system has no sound output for us.
    virtual int Open() = 0;
    // Ends the output. Buffers still alive stay valid objects and fall silent.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // A stopped buffer of `bytes` zero bytes in PCM format `format` (tag 1, 8 or 16 bits, 1 or 2
    // channels, 100 to 200000 Hz); null when the device is closed or the format is not one of
    // those.
    virtual std::unique_ptr<SoundBuffer> CreateBuffer(const WaveFormat& format, uint32_t bytes) = 0;
};

}  // namespace platform
