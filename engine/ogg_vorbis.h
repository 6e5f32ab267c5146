#pragma once
// Ogg Vorbis decoding from a memory image through vorbisfile, as 16-bit little-endian PCM handed
// out in exactly the sizes asked, with an optional loop-back point in milliseconds.

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <memory>

#include "engine/critical_section.h"
#include "platform/audio_device.h"

class COggVorbis {
public:
    static constexpr uint32_t kRemainBytes = 4096;
    // Gaps in a row after which a damaged stream counts as ended, so a refill cannot spin.
    static constexpr int kMaxHolesInARow = 64;

    COggVorbis();
    virtual ~COggVorbis();
    COggVorbis(const COggVorbis&) = delete;
    COggVorbis& operator=(const COggVorbis&) = delete;

    // Decodes the caller's memory, which stays valid while open. 1 null data, 2 not "OggS"
    // (or shorter than that), 3 damaged (engine/ogg_vorbis_check.h, logged) or vorbisfile
    // refuses it.
    int Open(const uint8_t* data, uint32_t size);
    // The same on a private copy. 1 null data, out of memory or refused, 2 not "OggS".
    int OpenCopy(const uint8_t* data, uint32_t size);
    // Exactly `n` bytes: 0 from what was carried over, 1 newly decoded, 99 the data ended and
    // the rest is silence. `loop` starts the stream again at its end; otherwise a loop point
    // makes it go on from there.
    int ReadPcm(uint8_t* destination, uint32_t n, bool loop);
    int SeekTime(uint32_t ms);
    void ClearRemain();
    void SetLoopPoint(uint32_t ms) { loopPoint_ = ms; }
    uint32_t GetLoopPoint() const { return loopPoint_; }
    // Also clears the loop point, so a sound opened after a looped one plays once.
    void Close();

    bool IsOpen() const { return open_; }
    // Bytes of the whole decoded sound (saturating at 4 GiB).
    uint32_t GetPcmSize() const { return open_ ? pcmSize_ : 0; }
    const platform::WaveFormat* GetWaveFormat() const { return open_ ? &format_ : nullptr; }
    uint32_t GetRemainSize() const { return remainCount_; }

    // The image that vorbisfile reads through the callbacks below.
    struct MemoryFile {
        uint32_t size = 0;
        uint32_t pos = 0;
        const uint8_t* data = nullptr;
        bool owned = false;
    };
    // The memory-file callbacks handed to vorbisfile; `source` is a MemoryFile.
    static size_t ReadCallback(void* destination, size_t size, size_t count, void* source);
    static int SeekCallback(void* source, ogg_int64_t offset, int origin);
    static int fclose_memory(void* source);
    static long ftell_memory(void* source);

private:
    static int fseek_memory(MemoryFile* file, ogg_int64_t offset, int origin);
    // 1 no data, 2 not an Ogg page at its start, else 0.
    static int CheckImage(const uint8_t* data, uint32_t size);
    bool OpenImage(const uint8_t* data, uint32_t size, bool owned);
    // Frees an owned copy and forgets the image, the format, the decoder and the carry.
    void Reset();
    // Jumps back for a loop, to the start or to the loop point; false when it cannot.
    bool SeekForLoop(bool toStart);

    uint32_t pcmSize_ = 0;
    bool open_ = false;
    MemoryFile file_;
    std::unique_ptr<uint8_t[]> copy_;
    platform::WaveFormat format_;
    OggVorbis_File vorbis_{};
    uint8_t remain_[kRemainBytes] = {};
    uint32_t remainCount_ = 0;
    CCriticalSection lock_;
    uint32_t loopPoint_ = 0;
};
