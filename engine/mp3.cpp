/*
 * Streams a sound out of a private copy of its file. OpenStream copies the image, lets Open find
 * the format and the source range, then sizes the PCM buffer and decodes ahead; CopyPcm takes
 * bytes from the front of that buffer and has Decode top it up. readPos_ is the place in the
 * source, valid_ the count of PCM bytes waiting at the start of pcm_. PCM that can be copied as it
 * is bypasses the buffer through CopySource. Methods holding lock_ call others that take it again,
 * so the lock must be recursive.
 */
#include "engine/mp3.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/error_log.h"
#include "engine/wave.h"
#include "velmora_engine/sound_texts.h"

namespace {
constexpr int kNoMemory = 6;
}  // namespace

CMp3::CMp3() = default;

CMp3::~CMp3() {
    Close();
}

int CMp3::OpenStream(const uint8_t* data, uint32_t size) {
    CLockGuard guard(lock_);
    Close();
    if (data == nullptr || size == 0)
        return 2;
    copy_.reset(new (std::nothrow) uint8_t[size]);
    if (!copy_) {
        g_ErrorLog().Print("%s", sound_texts::kStreamNoMemory);
        return kNoMemory;
    }
    std::memcpy(copy_.get(), data, size);
    // Open gets the copy, not the caller's data, because source_ goes on pointing into the image
    // while the stream plays.
    if (const int r = Open(copy_.get(), size); r != 0) {
        FreeCopies();
        return r;
    }
    // Multiplied in 64 bits, so that a large chunk cannot wrap past the limit test. With 46080
    // bytes of PCM per chunk the buffer takes 1474560 bytes, and a shorter source is turned down.
    const uint64_t bufferSize = uint64_t{kChunksAhead} * GetPcmSize();
    if (bufferSize > UINT32_MAX || sourceSize_ < bufferSize) {
        Close();
        return 1;
    }
    pcmBufferSize_ = static_cast<uint32_t>(bufferSize);
    // Allocated even for PCM that is copied as it stands, since CopyPcm takes a null pcm_ to mean
    // that no stream is open.
    pcm_.reset(new (std::nothrow) uint8_t[pcmBufferSize_]);
    if (!pcm_) {
        g_ErrorLog().Print("%s", sound_texts::kStreamNoMemory);
        Close();
        return kNoMemory;
    }
    valid_ = 0;
    readPos_ = 0;
    end_ = false;
    Decode(false);
    return 0;
}

int CMp3::Open(const uint8_t* data, uint32_t size) {
    CLockGuard guard(lock_);
    // The base's Close by name: CMp3::Close would also free copy_, which OpenStream has just
    // passed in as data.
    CAcm::Close();
    if (data == nullptr || size == 0)
        return 2;
    WaveImage wave;
    switch (ParseWave(data, size, &wave)) {
        case WaveParse::kNoFmt:
            return 4;
        case WaveParse::kNoData:
            return 5;
        case WaveParse::kOk:
            waveFormat_ = wave.format;
            chunkSize_ = wave.format.blockAlign;
            source_ = wave.samples;
            sourceSize_ = wave.sampleBytes;
            readPos_ = 0;
            if (OpenConverter(waveFormat_, source_, chunkSize_) != 0)
                return 3;
            // PCM handed out as it stands: whole frames only, so that a loop keeps the
            // channels in step.
            if (CopiesAsIs())
                sourceSize_ -= sourceSize_ % GetWaveFormat()->blockAlign;
            return 0;
        case WaveParse::kNotWave:
            break;
    }
    if (ReadHeader(data, size) != 0)
        return 1;
    const Mp3Stream& mp3 = GetMp3Stream();
    chunkSize_ = kFramesPerChunk * mp3.blockSize;
    source_ = mp3.frames;
    sourceSize_ = mp3.size;
    readPos_ = 0;
    // The converter's PCM size is that of one chunk; the first one lacks the header that the
    // stream starts behind.
    return OpenConverter(mp3.format, source_, chunkSize_ - 4) == 0 ? 0 : 3;
}

// Moves readPos_ past the chunk it returns: 10000 bytes in chunks of 4170 come as 4170, 4170 and
// 1660, then false.
bool CMp3::NextSource(const uint8_t** chunk, uint32_t* size) {
    *chunk = source_ + readPos_;
    *size = std::min(chunkSize_, sourceSize_ - readPos_);
    readPos_ += *size;
    return *size > 0;
}

int CMp3::Decode(bool loop) {
    CLockGuard guard(lock_);
    if (!pcm_)
        return 1;
    if (CopiesAsIs())
        return 2;  // nothing to decode ahead: CopyPcm takes the file's own bytes
    for (;;) {
        const uint32_t room = pcmBufferSize_ - valid_;
        if (room < GetPcmSize())
            return 2;  // full: the normal way out
        const uint8_t* chunk = nullptr;
        uint32_t size = 0;
        uint32_t produced = 0;
        if (NextSource(&chunk, &size)) {
            ConvertBlock(chunk, size, pcm_.get() + valid_, room, &produced);
            if (size == chunkSize_) {
                if (produced == 0)
                    return 3;
                valid_ += produced;
                continue;
            }
        }
        // The source is used up (a last partial chunk is still counted).
        g_ErrorLog().Print("%s", sound_texts::kMp3End);
        end_ = true;
        valid_ += produced;
        if (loop) {
            readPos_ = 0;
        } else {
            // The cleared tail is not added to valid_, which goes on counting decoded PCM only.
            std::memset(pcm_.get() + valid_, 0, pcmBufferSize_ - valid_);
        }
        return 0;
    }
}

int CMp3::CopyPcm(uint8_t* destination, uint32_t n, bool loop) {
    CLockGuard guard(lock_);
    if (!pcm_)
        return 1;
    if (CopiesAsIs())
        return CopySource(destination, n, loop);
    // When more is asked than is ready, all of it goes out and Decode gets an empty buffer to
    // fill. Asking for 5000 with 2000 ready copies 2000, decodes, and goes on with 3000.
    while (valid_ < n) {
        g_ErrorLog().Print(sound_texts::kMp3CopyPcmShort, static_cast<int>(valid_),
                           static_cast<int>(n));
        std::memcpy(destination, pcm_.get(), valid_);
        destination += valid_;
        n -= valid_;
        valid_ = 0;
        Decode(loop);
        // Without this exit a source with nothing left would keep the loop turning forever.
        if (valid_ == 0) {
            std::memset(destination, 0, n);
            return 99;
        }
    }
    std::memcpy(destination, pcm_.get(), n);
    std::memmove(pcm_.get(), pcm_.get() + n, valid_ - n);
    valid_ -= n;
    return Decode(loop);
}

// May wrap more than once in a call: with loop, 250 bytes from a 100-byte source at position 60
// are taken as 40, 100, 100 and 10. The caller holds the lock.
int CMp3::CopySource(uint8_t* destination, uint32_t n, bool loop) {
    while (n > 0) {
        if (readPos_ >= sourceSize_) {
            g_ErrorLog().Print("%s", sound_texts::kMp3End);
            end_ = true;
            if (!loop || sourceSize_ == 0) {
                // Silence in the file's own format: 8-bit samples are unsigned.
                std::memset(destination, GetWaveFormat()->bitsPerSample == 8 ? 0x80 : 0, n);
                return 99;
            }
            readPos_ = 0;
        }
        const uint32_t take = std::min(n, sourceSize_ - readPos_);
        std::memcpy(destination, source_ + readPos_, take);
        readPos_ += take;
        destination += take;
        n -= take;
    }
    return 0;
}

void CMp3::Rewind() {
    CLockGuard guard(lock_);
    // The PCM decoded ahead is dropped along with the position, or it would be heard before the
    // start of the file.
    readPos_ = 0;
    valid_ = 0;
    RestartConverter();
    Decode(false);
}

int CMp3::Close() {
    CLockGuard guard(lock_);
    if (!IsOpen()) {
        FreeCopies();
        return 1;
    }
    // The converter goes first: it was opened on source_, which for a stream points into the copy
    // freed next.
    CAcm::Close();
    FreeCopies();
    return 0;
}

void CMp3::FreeCopies() {
    copy_.reset();
    source_ = nullptr;
    sourceSize_ = readPos_ = chunkSize_ = 0;
    pcm_.reset();
    pcmBufferSize_ = valid_ = 0;
}
