/*
 * Decodes an Ogg Vorbis image in memory to 16-bit PCM. Open and OpenCopy check the image and pass
 * it to OpenImage, which gives vorbisfile four callbacks that read and seek in file_ as if it were
 * a file on disk. ReadPcm then fills exactly the bytes asked, keeping what a decode yields beyond
 * them in remain_ for the next call. vorbisfile holds the address of file_, so that member has to
 * stay in place until ov_clear.
 */
#include "engine/ogg_vorbis.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/error_log.h"
#include "engine/ogg_vorbis_check.h"
#include "velmora_engine/sound_texts.h"

namespace {
// The origins vorbisfile passes to its seek callback, with the usual values of SEEK_SET, SEEK_CUR
// and SEEK_END.
constexpr int kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2;
}  // namespace

COggVorbis::COggVorbis() = default;

COggVorbis::~COggVorbis() {
    Close();
}

size_t COggVorbis::ReadCallback(void* destination, size_t size, size_t count, void* source) {
    // A null source reads nothing: vorbisfile would take a count of -1 for a huge read.
    auto* file = static_cast<MemoryFile*>(source);
    if (file == nullptr || size == 0 || count == 0 || file->pos >= file->size)
        return 0;
    const size_t left = file->size - file->pos;
    // Compared by division, so that size * count is formed only when it fits. With 10 bytes left,
    // 3 items of 4 bytes exceed 10 / 4 = 2: all 10 bytes are copied and 2 whole items reported.
    const size_t wanted = count > left / size ? left : size * count;
    std::memcpy(destination, file->data + file->pos, wanted);
    file->pos += static_cast<uint32_t>(wanted);
    return wanted / size;
}

int COggVorbis::SeekCallback(void* source, ogg_int64_t offset, int origin) {
    return fseek_memory(static_cast<MemoryFile*>(source), offset, origin);
}

int COggVorbis::fseek_memory(MemoryFile* file, ogg_int64_t offset, int origin) {
    if (file == nullptr)
        return -1;
    // Signed, so that a target before the start shows as negative: position 10 with offset -20
    // gives -10, which is refused and leaves the position alone.
    ogg_int64_t target;
    switch (origin) {
        case kSeekSet:
            target = offset;
            break;
        case kSeekCur:
            target = ogg_int64_t{file->pos} + offset;
            break;
        case kSeekEnd:
            target = ogg_int64_t{file->size} + offset;
            break;
        default:
            g_ErrorLog().Print("%s", sound_texts::kOggInvalidOrigin);
            file->pos = 0;
            return 0;
    }
    if (target < 0)
        return -1;
    // Never past the end: the read callback copies from the position.
    file->pos = static_cast<uint32_t>(std::min<ogg_int64_t>(target, file->size));
    return 0;
}

// Frees nothing: the bytes belong to the caller after Open, and to copy_ after OpenCopy.
int COggVorbis::fclose_memory(void* source) {
    return source == nullptr ? -1 : 0;
}

long COggVorbis::ftell_memory(void* source) {
    auto* file = static_cast<MemoryFile*>(source);
    return file == nullptr ? -1 : static_cast<long>(file->pos);
}

// The caller holds the lock and has closed the previous stream. Each failure ends in Reset, which
// also frees copy_, so OpenCopy has nothing to undo.
bool COggVorbis::OpenImage(const uint8_t* data, uint32_t size, bool owned) {
    // vorbisfile would crash or hang on some damaged images: those never reach it.
    if (const OggVorbisFault fault = CheckOggVorbisImage(data, size);
        fault != OggVorbisFault::kNone) {
        g_ErrorLog().Print("COggVorbis::Open: damaged sound not played: %s",
                           DescribeOggVorbisFault(fault));
        Reset();
        return false;
    }
    file_ = MemoryFile{size, 0, data, owned};
    const ov_callbacks callbacks = {&COggVorbis::ReadCallback, &COggVorbis::SeekCallback,
                                    &COggVorbis::fclose_memory, &COggVorbis::ftell_memory};
    if (ov_open_callbacks(&file_, &vorbis_, nullptr, 0, callbacks) < 0) {
        Reset();
        return false;
    }
    const vorbis_info* info = ov_info(&vorbis_, -1);
    const ogg_int64_t samples = ov_pcm_total(&vorbis_, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 255 || info->rate < 1 ||
        samples < 0) {
        // The stream did open here, so vorbisfile must release its own memory before Reset wipes
        // vorbis_.
        ov_clear(&vorbis_);
        Reset();
        return false;
    }
    format_ = platform::MakePcmFormat(static_cast<uint16_t>(info->channels),
                                      static_cast<uint32_t>(info->rate), 16);
    // Two bytes per sample and channel: 44100 samples in stereo make 176400 bytes. A total beyond
    // 32 bits is capped, not wrapped.
    const uint64_t bytes = static_cast<uint64_t>(samples) * 2 * info->channels;
    pcmSize_ = static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
    open_ = true;
    return true;
}

int COggVorbis::CheckImage(const uint8_t* data, uint32_t size) {
    if (data == nullptr)
        return 1;
    // The size is tested first, so that memcmp has four bytes to read.
    if (size < 4 || std::memcmp(data, "OggS", 4) != 0)
        return 2;
    return 0;
}

// Nothing is copied: the data must stay valid until Close, because the callbacks read from it
// during decoding.
int COggVorbis::Open(const uint8_t* data, uint32_t size) {
    CLockGuard guard(lock_);
    Close();
    if (const int r = CheckImage(data, size); r != 0)
        return r;
    return OpenImage(data, size, false) ? 0 : 3;
}

// The caller may drop its data afterwards. 1 stands for a null image, lack of memory and a failed
// open alike; Open answers 3 for the last.
int COggVorbis::OpenCopy(const uint8_t* data, uint32_t size) {
    CLockGuard guard(lock_);
    Close();
    if (const int r = CheckImage(data, size); r != 0)
        return r;
    copy_.reset(new (std::nothrow) uint8_t[size]);
    if (!copy_)
        return 1;
    std::memcpy(copy_.get(), data, size);
    return OpenImage(copy_.get(), size, true) ? 0 : 1;
}

bool COggVorbis::SeekForLoop(bool toStart) {
    // ReadPcm passes its loop flag here, so a full loop takes precedence over a loop point.
    if (toStart)
        return ov_pcm_seek(&vorbis_, 0) == 0;
    // The loop point is in milliseconds and vorbisfile wants seconds: 1500 becomes 1.5.
    return ov_time_seek(&vorbis_, loopPoint_ * 0.001) == 0;
}

// Returns 0 when the leftover alone was enough, 1 when decoding filled the request, and 99 when
// the rest is silence.
int COggVorbis::ReadPcm(uint8_t* destination, uint32_t n, bool loop) {
    CLockGuard guard(lock_);
    if (remainCount_ >= n) {
        std::memcpy(destination, remain_, n);
        std::memmove(remain_, remain_ + n, remainCount_ - n);
        remainCount_ -= n;
        return 0;
    }
    // The leftover goes out first, which frees remain_ to be the decode target below.
    std::memcpy(destination, remain_, remainCount_);
    uint32_t filled = remainCount_;
    remainCount_ = 0;
    if (!open_) {
        std::memset(destination + filled, 0, n - filled);
        return 99;
    }
    int holes = 0;
    bool seeked = false;         // looped back during this call
    bool dataSinceSeek = false;  // and decoded something since
    while (filled < n) {
        int section = 0;
        const long got = ov_read(&vorbis_, reinterpret_cast<char*>(remain_), kRemainBytes,
                                 0 /*little endian*/, 2, 1 /*signed*/, &section);
        if (got < 0) {
            // Any decoded data resets the count, so only an unbroken run of errors gives up and
            // ends in silence.
            if (++holes < kMaxHolesInARow)
                continue;  // a gap in the data: read on
        } else if (got > 0) {
            holes = 0;
            dataSinceSeek = true;
            // One decode can give more than is still wanted: of 1500 bytes with 1000 missing, 500
            // move to the front of remain_ for the next call.
            const uint32_t take = std::min<uint32_t>(static_cast<uint32_t>(got), n - filled);
            std::memcpy(destination + filled, remain_, take);
            filled += take;
            remainCount_ = static_cast<uint32_t>(got) - take;
            std::memmove(remain_, remain_ + take, remainCount_);
            continue;
        } else if ((loop || loopPoint_ != 0) && !(seeked && !dataSinceSeek) && SeekForLoop(loop)) {
            // The end: back to the start (loop) or to the loop point, unless nothing came
            // right after the last jump, which would only spin.
            seeked = true;
            dataSinceSeek = false;
            continue;
        }
        std::memset(destination + filled, 0, n - filled);
        return 99;
    }
    return 1;
}

// Leaves remain_ as it is, so PCM from before the jump is still handed out first unless
// ClearRemain is called.
int COggVorbis::SeekTime(uint32_t ms) {
    CLockGuard guard(lock_);
    if (!open_)
        return 1;
    return ov_time_seek(&vorbis_, ms * 0.001) == 0 ? 0 : 2;
}

void COggVorbis::ClearRemain() {
    CLockGuard guard(lock_);
    std::memset(remain_, 0, sizeof remain_);
    remainCount_ = 0;
}

void COggVorbis::Close() {
    CLockGuard guard(lock_);
    // Cleared even when nothing is open. Both opens call Close, so a loop point has to be set
    // after opening.
    loopPoint_ = 0;
    if (!open_)
        return;
    // Must precede Reset, which only overwrites vorbis_ and would lose the memory it refers to.
    ov_clear(&vorbis_);
    Reset();
}

void COggVorbis::Reset() {
    copy_.reset();
    file_ = MemoryFile{};
    format_ = platform::WaveFormat{};
    vorbis_ = OggVorbis_File{};
    std::memset(remain_, 0, sizeof remain_);
    remainCount_ = 0;
    pcmSize_ = 0;
    open_ = false;
}
