#pragma once
// A streamed MP3 (or compressed WAVE): the file is copied, converted ten frames (or one block)
// at a time and kept up to 32 chunks of PCM ahead, handed out in exactly the sizes asked. A PCM
// WAVE file is handed out straight from the copy: converting it a block at a time cost a
// refill of half a second some 30 ms of the timer thread.

#include <cstdint>
#include <memory>

#include "engine/acm.h"
#include "engine/critical_section.h"

class CMp3 : public CAcm {
public:
    // Chunks of PCM kept decoded ahead.
    static constexpr uint32_t kChunksAhead = 32;
    static constexpr uint32_t kFramesPerChunk = 10;

    CMp3();
    ~CMp3() override;

    // Copies the file, opens it and decodes ahead. Open's codes, 1 when the file is smaller
    // than its PCM buffer (32 chunks of PCM: such a file is left to a static buffer), 6 out of
    // memory.
    int OpenStream(const uint8_t* data, uint32_t size);
    // An MP3 file (header failures 1) or a RIFF WAVE file (2 no image, 4 no "fmt ", 5 no
    // "data"); 3 when the converter refuses it.
    int Open(const uint8_t* data, uint32_t size) override;
    // Hands out exactly `n` bytes: 0 done, 99 the data ended and the rest is silence, 1 no PCM
    // buffer.
    int CopyPcm(uint8_t* destination, uint32_t n, bool loop);
    // Converts chunks until the PCM buffer is full (2) or the source ends (0); with `loop` the
    // next chunk then starts the file again. 1 no PCM buffer, 3 a whole chunk gave nothing.
    int Decode(bool loop);
    void Rewind();
    // 1 when nothing was open.
    int Close();

    uint32_t GetChunkSize() const { return chunkSize_; }
    uint32_t GetValidSize() const { return valid_; }
    uint32_t GetPcmBufferSize() const { return pcmBufferSize_; }
    bool IsEnd() const { return end_; }

private:
    // The next chunk of up to the chunk size from the read position; false when none is left.
    bool NextSource(const uint8_t** chunk, uint32_t* size);
    // CopyPcm of PCM copied as it stands: from the read position, on from the start with
    // `loop`, else silence and 99 once the data has ended.
    int CopySource(uint8_t* destination, uint32_t n, bool loop);
    void FreeCopies();

    bool end_ = false;
    uint32_t chunkSize_ = 0;
    uint32_t valid_ = 0;
    std::unique_ptr<uint8_t[]> copy_;
    platform::WaveFormat waveFormat_;  // of a WAVE file, kept for the converter
    const uint8_t* source_ = nullptr;
    uint32_t sourceSize_ = 0;
    uint32_t readPos_ = 0;
    std::unique_ptr<uint8_t[]> pcm_;
    uint32_t pcmBufferSize_ = 0;
    CCriticalSection lock_;
};
