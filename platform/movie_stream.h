#pragma once
// A playing movie in place of the multimedia stream: a source decodes ahead on a thread of its
// own, the game takes the newest frame due at the stream's clock each frame without ever
// waiting for the decoder, and the sound plays through the audio device.
//
// The clock is the sound's position while sound plays, and a steady clock (the platform's) once
// it has ended or when there is none. Everything but the decoding runs on the game's thread:
// the sound buffer is written there too, so the devices see it from one thread only.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio_device.h"
#include "platform/movie_source.h"

namespace platform {

class MovieStream {
public:
    // Frames and sound decoded ahead of the clock.
    static constexpr size_t kFramesAhead = 4;
    static constexpr size_t kSoundFramesAhead = AudioDevice::kOutputRate;  // one second
    // The sound ring the device plays from.
    static constexpr uint32_t kRingFrames = AudioDevice::kOutputRate * 2;

    // Decodes the first frame on this thread, so that a movie that starts has a picture, then
    // starts decoding ahead. Sound goes to `audio` when it is given and open. Null with *error
    // when no frame can be decoded.
    static std::unique_ptr<MovieStream> Start(std::unique_ptr<MovieSource> source,
                                              AudioDevice* audio, int* error);
    ~MovieStream();
    MovieStream(const MovieStream&) = delete;
    MovieStream& operator=(const MovieStream&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // The clock and the sound go on / halt where they are (nothing is flushed). A stream
    // starts halted.
    void Run();
    void Stop();
    bool IsRunning() const { return running_; }
    // A time at or beyond the duration ends the stream at once, without decoding; another
    // starts again from the beginning (dropping what lies before `time`) with everything
    // decoded so far, the sound queued and the clock reset.
    void Seek(int64_t time);
    // The presentation clock from the stream's start; once the stream has drained it is at
    // least the duration, and before that it stays below it unless the stated length passed.
    int64_t GetTime();
    // The stated duration, raised to the end of the latest frame decoded.
    int64_t GetDuration();
    // Hundredths of a decibel, -10000 to 0.
    void SetVolume(int32_t volume);

    // Copies the newest frame due at the clock into `pixels` (Width() x Height() in the
    // display's layout, rows `pitch` bytes apart) and feeds the sound. False once the stream
    // has drained; `pixels` then keep the last frame.
    bool UpdateFrame(uint8_t* pixels, int pitch);
    // The source reported damage: the stream ended there.
    bool IsDamaged();

private:
    MovieStream(std::unique_ptr<MovieSource> source, AudioDevice* audio);
    void Decode();
    // Moves decoded sound into the ring and follows the device's play cursor.
    void FeedSound();
    int64_t Clock();
    int64_t SteadyTime() const;
    bool Drained();
    void ResetRing();
    // Keeps a frame's pixel buffer for the decoder to fill again (under mutex_).
    void Recycle(std::vector<uint8_t> pixels);

    std::unique_ptr<MovieSource> source_;
    int width_ = 0;
    int height_ = 0;
    int bytesPerPixel_ = 0;

    // Shared with the decoding thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<MovieFrame> frames_;
    std::deque<MovieSound> sound_;
    size_t queuedSoundFrames_ = 0;
    std::vector<std::vector<uint8_t>> spare_;  // pixel buffers to decode into again
    uint64_t generation_ = 0;                  // raised by every seek
    bool rewind_ = false;
    int64_t dropBefore_ = 0;
    bool sourceEnded_ = false;
    bool damaged_ = false;
    bool quit_ = false;
    int64_t latestFrameEnd_ = 0;
    std::thread decoder_;

    // The game's thread only.
    std::unique_ptr<SoundBuffer> ring_;
    uint64_t ringWritten_ = 0;  // stereo frames written since the last reset
    uint64_t ringPlayed_ = 0;   // stereo frames the device has played
    uint32_t lastPlayCursor_ = 0;
    bool soundEnded_ = false;
    int32_t volume_ = kVolumeFull;
    bool running_ = false;
    bool endedBySeek_ = false;
    bool shownAny_ = false;
    int64_t clockBase_ = 0;       // the time the clock started from
    int64_t steadyBase_ = 0;      // the steady clock's time when it last started or stopped
    uint32_t steadyStartMs_ = 0;  // the platform clock at that start
    int64_t statedDuration_ = 0;
};

}  // namespace platform
