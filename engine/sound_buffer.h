#pragma once
// One sound of the game on the audio device. A static buffer holds the whole sound as PCM; a
// streamed one holds one second and is refilled from its decoder every 500 ms on the timer
// thread by a one-shot timer that re-arms itself.
//
// Locks: the buffer's own, taken by every operation on the device buffer, the decoders or the
// timer, on both threads; inside it a decoder's own (buffer, then decoder); a create or
// release also takes the stream registry's lock inside it (main thread only).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/critical_section.h"
#include "engine/mm_timer.h"
#include "engine/mp3.h"
#include "engine/ogg_vorbis.h"
#include "platform/audio_device.h"

// The part of a ring that a refill writes: from the write offset up to the play cursor.
struct RefillRegion {
    uint32_t offset = 0;
    uint32_t length = 0;
    uint32_t nextWrite = 0;
};
RefillRegion ComputeRefill(uint32_t ringSize, uint32_t writeOffset, uint32_t playCursor);

class CSoundBuffer : public CMmTimer {
public:
    enum Kind { kNone = 0, kStatic = 1, kStream = 2 };
    static constexpr uint32_t kRefillMs = 500;
    // Refill results besides the decoders' (0, 1 filled; 99 the data ended).
    static constexpr int kRefillPaused = 13;
    static constexpr int kRefillNoBuffer = 15;
    static constexpr int kRefillNotPlaying = 16;
    // The largest static sound decoded into memory; a file claiming more is refused.
    static constexpr uint32_t kMaxStaticPcmBytes = 256u << 20;

    CSoundBuffer();
    // Kills the refill timer, waits (outside the lock) until no refill of this buffer runs,
    // then releases everything.
    ~CSoundBuffer() override;

    // From a WAVE (PCM or compressed), MP3 or Ogg Vorbis image. 2 no image, 4 no "fmt ", 5 no
    // "data", 6 a WAVE format no converter takes, 7 the device buffer cannot be made, 8 lock
    // failed, 9 conversion failed, 10 unlock failed; an image of none of the three kinds
    // gives the MP3 attempt's code.
    int CreateStaticSoundBuffer(platform::AudioDevice* device, const uint8_t* data, uint32_t size);
    // From an Ogg Vorbis image, else an MP3 or compressed WAVE one. 1 neither decoder takes
    // it, 7, 8, 10 as above.
    int CreateStreamSoundBuffer(platform::AudioDevice* device, const uint8_t* data, uint32_t size);
    // A static buffer from a file read whole; 0 (the path is kept), else 1.
    int CreateStaticSoundBufferFromFile(platform::AudioDevice* device, const std::string& path);

    // 1 no buffer, 2 it plays already, else 0. A paused buffer goes on where it stopped.
    int Play(bool loop);
    // 1 no buffer or not playing, else 0. The refill timer runs on and writes nothing.
    int Pause();
    // Stops, rewinds and (a stream) refills the ring from the start; only when it plays or is
    // paused.
    void Stop();
    // Empties the object: no device buffer, decoders closed, out of the stream registry.
    void Release();

    // 1 outside -10000..0 (nothing stored).
    int SetVolume(int32_t volume);
    void SetMute(bool on);
    int SetPan(int32_t pan);
    // Only Ogg Vorbis streams loop to a point.
    void SetLoopPoint(uint32_t ms);

    bool IsPlaying();
    // Under the lock: a refill that meets the end of the sound stops it on the timer thread.
    bool IsPause() const;
    bool IsLoop() const { return loop_; }
    platform::SoundBuffer* GetBuffer() { return m_lpDSB.get(); }
    // The device never loses a buffer's memory: 1 without a buffer, else 0.
    int Restore();

    // The refill: writes what has played since the last one.
    int ReadStream();
    static void StreamTimerProc(uint32_t id, void* user);

    int GetKind() const { return kind_; }
    int32_t GetVolume() const { return volume_; }
    bool IsMute() const { return mute_; }
    uint32_t GetBufferSize() const { return bufferSize_; }
    // The refill's own state, written on the timer thread: read under the lock.
    uint32_t GetWriteOffset() const;
    int GetEndCount() const;
    uint32_t GetLoopPoint() const { return loopPoint_; }
    const std::string& GetSourceFileName() const { return sourceFileName_; }

private:
    // Fills from the open stream decoder (MP3 first); 0 when none is open.
    int ReadData(uint8_t* destination, uint32_t length, bool loop);
    // Fills a locked region part by part; the result is the first part's.
    int FillRegion(const platform::LockedRegion& region, bool loop);
    // Closes both decoders; a failed create leaves nothing open.
    void CloseDecoders();

    uint32_t writeOffset_ = 0;
    bool paused_ = false;
    uint32_t bufferSize_ = 0;
    mutable CCriticalSection lock_;
    std::unique_ptr<platform::SoundBuffer> m_lpDSB;
    bool mute_ = false;
    int32_t volume_ = 0;
    int endCount_ = 0;
    int kind_ = kNone;
    CMp3 m_Mp3;
    COggVorbis ogg_;
    std::string sourceFileName_;
    bool loop_ = false;
    uint32_t loopPoint_ = 0;
};
