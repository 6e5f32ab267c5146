/*
 * Plays one sound from memory in either of two ways. A static buffer holds the whole sound as PCM,
 * decoded once at creation; a stream plays a looping ring, and a timer chain overwrites the part
 * already played with data from the open decoder. Play starts the chain, StreamTimerProc calls
 * ReadStream and starts the next timer, and Stop or Release ends it. The lock guards the state
 * that callers and timer callbacks share; methods call each other while holding it, so one thread
 * must be able to take it repeatedly. Volume, mute and loop setting outlast Release.
 */
#include "engine/sound_buffer.h"

#include <cstring>
#include <new>

#include "engine/error_log.h"
#include "engine/sound_manager.h"
#include "engine/wave.h"
#include "platform/files.h"
#include "velmora_engine/sound_texts.h"

namespace {
constexpr uint32_t kWorkSlack = 4096;
}  // namespace

// Refills what has played since the last write, up to the play cursor. In a ring of 1000 with the
// write offset at 200, a cursor at 700 gives length 500 and next 700; a cursor at 100 has wrapped,
// giving length 900 and next 100.
RefillRegion ComputeRefill(uint32_t ringSize, uint32_t writeOffset, uint32_t playCursor) {
    const uint32_t w = writeOffset >= ringSize ? 0 : writeOffset;
    // A play cursor on the write offset means the whole ring has played.
    const uint32_t length = playCursor > w ? playCursor - w : ringSize - w + playCursor;
    // A cursor at 0 leaves `next` equal to the ring size (200 + 800 = 1000), which the first line
    // of the next call turns into 0.
    uint32_t next = w + length;
    if (next > ringSize)
        next -= ringSize;
    return RefillRegion{w, length, next};
}

CSoundBuffer::CSoundBuffer() = default;

CSoundBuffer::~CSoundBuffer() {
    {
        // A refill waiting for the lock sees that its timer is no longer the buffer's and
        // ends; the wait happens outside the lock, which that refill needs to get that far.
        CLockGuard guard(lock_);
        Kill();
    }
    Timers().WaitForCallbacks(this);
    Release();
}

void CSoundBuffer::CloseDecoders() {
    m_Mp3.Close();
    ogg_.Close();
}

int CSoundBuffer::CreateStaticSoundBuffer(platform::AudioDevice* device, const uint8_t* data,
                                          uint32_t size) {
    CLockGuard guard(lock_);
    // The old sound goes before the new data is looked at, so after any failure below the buffer
    // is empty and Play answers 1.
    Release();
    if (data == nullptr || size == 0) {
        g_ErrorLog().Print("%s", sound_texts::kStaticMmioOpen);
        return 2;
    }
    WaveImage wave;
    // These decoders live only for this call; the member decoders stay closed for a static sound,
    // which needs no refill.
    CAcm acm;
    COggVorbis ogg;
    const platform::WaveFormat* format = nullptr;
    const uint8_t* pcm = nullptr;
    uint32_t pcmSize = 0;
    switch (ParseWave(data, size, &wave)) {
        case WaveParse::kNoFmt:
            g_ErrorLog().Print("%s", sound_texts::kStaticNoFmt);
            return 4;
        case WaveParse::kNoData:
            g_ErrorLog().Print("%s", sound_texts::kStaticNoData);
            return 5;
        case WaveParse::kOk:
            if (wave.format.formatTag == platform::kWaveFormatPcm) {
                format = &wave.format;
                pcm = wave.samples;
                pcmSize = wave.sampleBytes;
            } else if (acm.OpenConverter(wave.format, wave.samples, wave.sampleBytes) != 0) {
                g_ErrorLog().Print("%s", sound_texts::kUnsupportedWave);
                return 6;
            }
            break;
        case WaveParse::kNotWave:
            if (const int mp3 = acm.Open(data, size); mp3 != 0 && ogg.Open(data, size) != 0) {
                g_ErrorLog().Print("%s", sound_texts::kStaticNotWave);
                return mp3;
            }
            break;
    }

    std::unique_ptr<uint8_t[]> work;
    if (acm.IsOpen() || ogg.IsOpen()) {
        format = acm.IsOpen() ? acm.GetWaveFormat() : ogg.GetWaveFormat();
        pcmSize = acm.IsOpen() ? acm.GetPcmSize() : ogg.GetPcmSize();
        if (pcmSize <= kMaxStaticPcmBytes)
            work.reset(new (std::nothrow) uint8_t[pcmSize + kWorkSlack]);
        if (!work) {
            g_ErrorLog().Print("%s", sound_texts::kStaticCreateFailed);
            return 7;
        }
        if (acm.IsOpen()) {
            if (acm.ConvertAll(work.get()) != 0) {
                g_ErrorLog().Print("%s", sound_texts::kAcmConvertFailed);
                return 9;
            }
            // The size announced before the conversion sized the work buffer; the size actually
            // produced sizes the sound buffer.
            pcmSize = acm.GetConvertedSize();
        } else {
            ogg.ReadPcm(work.get(), pcmSize, false);
        }
        pcm = work.get();
    }

    std::unique_ptr<platform::SoundBuffer> buffer =
        device != nullptr ? device->CreateBuffer(*format, pcmSize) : nullptr;
    if (!buffer) {
        g_ErrorLog().Print("%s", sound_texts::kStaticCreateFailed);
        return 7;
    }
    platform::LockedRegion region;
    if (buffer->Lock(0, pcmSize, &region) != platform::kAudioOk) {
        g_ErrorLog().Print("%s", sound_texts::kStaticLockFailed);
        return 8;
    }
    std::memcpy(region.part1, pcm, region.size1);
    if (buffer->Unlock(region) != platform::kAudioOk) {
        g_ErrorLog().Print("%s", sound_texts::kStaticUnlockFailed);
        return 10;
    }
    m_lpDSB = std::move(buffer);
    bufferSize_ = pcmSize;
    kind_ = kStatic;
    return 0;
}

int CSoundBuffer::CreateStreamSoundBuffer(platform::AudioDevice* device, const uint8_t* data,
                                          uint32_t size) {
    CLockGuard guard(lock_);
    Release();
    const platform::WaveFormat* format = nullptr;
    // The member decoder stays open after creation because the refills read on from it. That is
    // why the failures below close it again.
    if (ogg_.OpenCopy(data, size) == 0) {
        format = ogg_.GetWaveFormat();
    } else if (m_Mp3.OpenStream(data, size) == 0) {
        format = m_Mp3.GetWaveFormat();
    } else {
        g_ErrorLog().Print("%s", sound_texts::kStreamOpenFailed);
        return 1;
    }
    // The ring holds one second.
    const uint32_t ringSize = format->avgBytesPerSec;
    std::unique_ptr<platform::SoundBuffer> buffer =
        device != nullptr ? device->CreateBuffer(*format, ringSize) : nullptr;
    if (!buffer) {
        g_ErrorLog().Print("%s", sound_texts::kStreamCreateFailed);
        CloseDecoders();
        return 7;
    }
    platform::LockedRegion region;
    if (buffer->Lock(0, ringSize, &region) != platform::kAudioOk) {
        g_ErrorLog().Print("%s", sound_texts::kStreamLockFailed);
        CloseDecoders();
        return 8;
    }
    FillRegion(region, false);
    if (buffer->Unlock(region) != platform::kAudioOk) {
        g_ErrorLog().Print("%s", sound_texts::kStreamUnlockFailed);
        CloseDecoders();
        return 10;
    }
    m_lpDSB = std::move(buffer);
    bufferSize_ = ringSize;
    writeOffset_ = 0;  // the whole ring holds fresh data
    kind_ = kStream;
    return 0;
}

int CSoundBuffer::CreateStaticSoundBufferFromFile(platform::AudioDevice* device,
                                                  const std::string& path) {
    CLockGuard guard(lock_);
    std::vector<uint8_t> bytes;
    // A size above UINT32_MAX would be cut by the cast below. A file that cannot be read leaves
    // the present sound alone, since the Release comes with the create call.
    if (!platform::ReadWholeFile(path, &bytes) || bytes.size() > UINT32_MAX)
        return 1;
    if (CreateStaticSoundBuffer(device, bytes.data(), static_cast<uint32_t>(bytes.size())) != 0)
        return 1;
    // Stored last, because the create call clears the name through Release.
    sourceFileName_ = path;
    return 0;
}

int CSoundBuffer::ReadData(uint8_t* destination, uint32_t length, bool loop) {
    if (m_Mp3.IsOpen())
        return m_Mp3.CopyPcm(destination, length, loop);
    if (ogg_.IsOpen())
        return ogg_.ReadPcm(destination, length, loop);
    return 0;
}

// A locked stretch that passes the ring's end comes in two parts: 900 bytes from 200 in a ring of
// 1000 are 800 and then 100. They are filled in this order so that the sound runs on across the
// seam; the first part's result is the answer.
int CSoundBuffer::FillRegion(const platform::LockedRegion& region, bool loop) {
    const int result = ReadData(region.part1, region.size1, loop);
    if (region.part2 != nullptr && region.size2 > 0)
        ReadData(region.part2, region.size2, loop);
    return result;
}

int CSoundBuffer::Play(bool loop) {
    CLockGuard guard(lock_);
    if (!m_lpDSB)
        return 1;
    // Stored before the playing check: a stream playing once that is asked to loop reads its
    // data on as a loop from its next refill.
    loop_ = loop;
    if (paused_) {
        paused_ = false;  // on from where it stopped
    } else if (m_lpDSB->GetStatus() & platform::kStatusPlaying) {
        return 2;
    } else {
        m_lpDSB->SetCurrentPosition(0);
    }
    m_lpDSB->SetVolume(mute_ ? platform::kVolumeSilent : volume_);
    // A ring always loops.
    m_lpDSB->Play(loop_ || kind_ == kStream);
    // A paused stream's refill chain runs on; only a stopped one needs a new timer.
    if (kind_ == kStream && GetId() == 0)
        Start(kRefillMs, &CSoundBuffer::StreamTimerProc, this);
    return 0;
}

int CSoundBuffer::Pause() {
    CLockGuard guard(lock_);
    if (!m_lpDSB || !(m_lpDSB->GetStatus() & platform::kStatusPlaying))
        return 1;
    paused_ = true;
    m_lpDSB->Stop();
    return 0;
}

void CSoundBuffer::Stop() {
    CLockGuard guard(lock_);
    if (!m_lpDSB)
        return;
    // A sound at rest returns here with its timer untouched, which is why Release calls Kill again
    // after Stop.
    if (!paused_ && !(m_lpDSB->GetStatus() & platform::kStatusPlaying))
        return;
    m_Mp3.Rewind();
    ogg_.ClearRemain();
    ogg_.SeekTime(0);
    writeOffset_ = 0;
    endCount_ = 0;
    // A callback already waiting for the lock then finds that its id is no longer current and ends
    // without touching the ring.
    Kill();
    m_lpDSB->Stop();
    m_lpDSB->SetCurrentPosition(0);
    paused_ = false;
    // A stream starts again from the beginning of its sound; a static buffer keeps its PCM.
    if (kind_ == kStream) {
        platform::LockedRegion region;
        if (m_lpDSB->Lock(0, bufferSize_, &region) == platform::kAudioOk) {
            FillRegion(region, false);
            m_lpDSB->Unlock(region);
        }
    }
}

void CSoundBuffer::Release() {
    CLockGuard guard(lock_);
    CSoundManager::UnregisterBuffer(this);
    Stop();
    Kill();
    m_lpDSB.reset();
    CloseDecoders();
    bufferSize_ = 0;
    writeOffset_ = 0;
    endCount_ = 0;
    paused_ = false;
    loopPoint_ = 0;
    sourceFileName_.clear();
}

int CSoundBuffer::SetVolume(int32_t volume) {
    if (volume > platform::kVolumeFull || volume < platform::kVolumeSilent)
        return 1;
    CLockGuard guard(lock_);
    volume_ = volume;
    // While muted the new volume is only kept; SetMute(false) or the next unmuted Play applies it.
    if (mute_ || !m_lpDSB)
        return 0;
    return m_lpDSB->SetVolume(volume);
}

void CSoundBuffer::SetMute(bool on) {
    CLockGuard guard(lock_);
    mute_ = on;
    if (m_lpDSB)
        m_lpDSB->SetVolume(on ? platform::kVolumeSilent : volume_);
}

// The pan is not kept: without a device buffer the call has no effect and answers 0.
int CSoundBuffer::SetPan(int32_t pan) {
    CLockGuard guard(lock_);
    return m_lpDSB ? m_lpDSB->SetPan(pan) : 0;
}

void CSoundBuffer::SetLoopPoint(uint32_t ms) {
    CLockGuard guard(lock_);
    loopPoint_ = ms;
    ogg_.SetLoopPoint(ms);
}

bool CSoundBuffer::IsPlaying() {
    CLockGuard guard(lock_);
    return m_lpDSB && (m_lpDSB->GetStatus() & platform::kStatusPlaying);
}

bool CSoundBuffer::IsPause() const {
    CLockGuard guard(lock_);
    return paused_;
}

uint32_t CSoundBuffer::GetWriteOffset() const {
    CLockGuard guard(lock_);
    return writeOffset_;
}

int CSoundBuffer::GetEndCount() const {
    CLockGuard guard(lock_);
    return endCount_;
}

// Only tells whether there is a device buffer, 0 for yes and 1 for no.
int CSoundBuffer::Restore() {
    CLockGuard guard(lock_);
    return m_lpDSB ? 0 : 1;
}

int CSoundBuffer::ReadStream() {
    CLockGuard guard(lock_);
    if (!m_lpDSB) {
        g_ErrorLog().Print("%s", sound_texts::kReadStreamNoBuffer);
        return kRefillNoBuffer;
    }
    if (paused_)
        return kRefillPaused;
    uint32_t play = 0, write = 0;
    m_lpDSB->GetCurrentPosition(&play, &write);
    // Both cursors at 0 are taken as a buffer that has not begun to move. Without this test a
    // fresh stream, with its write offset at 0, would get the whole ring as its refill and lose
    // data not yet played.
    if (play == 0 && write == 0)
        return kRefillNotPlaying;
    const RefillRegion refill = ComputeRefill(bufferSize_, writeOffset_, play);
    platform::LockedRegion region;
    if (const int r = m_lpDSB->Lock(refill.offset, refill.length, &region);
        r != platform::kAudioOk) {
        g_ErrorLog().Print(sound_texts::kReadStreamLockFailed, r, static_cast<int>(refill.offset),
                           static_cast<int>(refill.length));
        return 8;
    }
    // Moved on only after the lock succeeded: after a failed lock the next refill starts from the
    // same offset and covers the missed stretch too.
    writeOffset_ = refill.nextWrite;
    const int result = FillRegion(region, loop_);
    if (m_lpDSB->Unlock(region) != platform::kAudioOk) {
        g_ErrorLog().Print("%s", sound_texts::kReadStreamUnlockFailed);
        return 10;
    }
    return result;
}

void CSoundBuffer::StreamTimerProc(uint32_t id, void* user) {
    auto* self = static_cast<CSoundBuffer*>(user);
    CLockGuard guard(self->lock_);
    // Only the buffer's current timer goes on: one that was killed, or replaced by a stop and
    // a play while this callback waited for the lock, ends here, so one chain runs at a time.
    if (self->GetId() != id)
        return;
    // 99 is the decoder's answer for a read past the end, handed up through FillRegion and
    // ReadStream.
    if (self->ReadStream() == 99) {
        if (self->endCount_ > 1) {
            // The third refill in a row past the end: the sound has played out.
            uint32_t play = 0, write = 0;
            self->m_lpDSB->GetCurrentPosition(&play, &write);
            g_ErrorLog().Print(sound_texts::kStreamSilence, static_cast<int>(play),
                               static_cast<int>(write));
            self->Stop();
            return;
        }
        // Data written earlier still has to play when the decoder ends, so the first two such
        // refills only count, 0 to 1 to 2, and the next one stops the sound. Stop and Release set
        // the count back to 0.
        ++self->endCount_;
    }
    // Other results also start the next timer, so a pause or one failed lock does not break the
    // chain.
    self->Start(kRefillMs, &CSoundBuffer::StreamTimerProc, self);
}
