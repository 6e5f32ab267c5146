/*
 * Turns MP3 data or other encoded samples into PCM. ReadMp3Header checks the tags and the first
 * frame header and fills an Mp3Stream; CAcm::Open hands that format and frame data to
 * OpenConverter, which either sets up the platform converter or, for PCM that is playable already,
 * marks the source for plain copying. ConvertAll and ConvertBlock follow that choice and refuse to
 * run until an open has succeeded. OpenConverter keeps just the pointer to the source, so those
 * bytes must stay alive until ConvertAll has run.
 */
#include "engine/acm.h"

#include <algorithm>
#include <cstring>

#include "engine/byte_io.h"
#include "engine/error_log.h"
#include "platform/audio_mixer.h"
#include "velmora_engine/sound_texts.h"

namespace {

constexpr uint32_t kTrailerBytes = 128;  // ID3v1
constexpr uint32_t kHeaderBytes = 4;
constexpr uint16_t kTagMpegLayer3 = 0x55;

// MPEG-1 bitrates in kbit/s by layer (1 to 3) and index; 0 and 15 are not bitrates.
constexpr uint16_t kBitrates[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
};
constexpr uint32_t kSampleRates[3] = {44100, 48000, 32000};

}  // namespace

int ReadMp3Header(const uint8_t* data, uint32_t size, Mp3Stream* out) {
    *out = Mp3Stream{};
    if (data == nullptr || size <= kTrailerBytes)
        return kMp3TooShort;
    if (std::memcmp(data, "ID3", 3) == 0) {
        // ID3v2 stores its size in four bytes of 7 bits each and leaves its own 10-byte header out
        // of it: 00 00 02 01 gives 2 x 128 + 1 + 10 = 267 bytes to skip.
        const uint32_t tag = ((data[6] & 0x7Fu) << 21 | (data[7] & 0x7Fu) << 14 |
                              (data[8] & 0x7Fu) << 7 | (data[9] & 0x7Fu)) +
                             10;
        // More than 128 bytes must remain behind the tag, so the frame header and the trailer test
        // below stay inside the data.
        if (uint64_t{size} <= uint64_t{tag} + kTrailerBytes)
            return kMp3TagTooLong;
        data += tag;
        size -= tag;
    }
    if (data[0] != 0xFF)
        return kMp3NoSync;
    // After 0xFF, a byte of 0xF8 or more has the remaining sync bits and both version bits set,
    // which is MPEG-1, the version both tables are made for.
    if (data[1] < 0xF8)
        return kMp3NotMpeg1;
    const int layerBits = (data[1] >> 1) & 3;
    if (layerBits == 0) {
        g_ErrorLog().Print("%s", sound_texts::kAcmInvalidLayer);
        return kMp3BadLayer;
    }
    const int rateIndex = (data[2] >> 2) & 3;
    if (rateIndex == 3)
        return kMp3ReservedRate;
    // Layer bits count backwards (3 is Layer I, 1 is Layer III). Bytes FB 90 give layer bits 1,
    // row 2, index 9: 128 kbit/s at 44100 Hz, hence a blockSize of 417.
    const uint32_t kbps = kBitrates[3 - layerBits][data[2] >> 4];
    if (kbps == 0)
        return kMp3BadBitrate;
    const uint32_t rate = kSampleRates[rateIndex];
    const uint16_t channels = (data[3] >> 6) == 3 ? 1 : 2;

    if (std::memcmp(data + size - kTrailerBytes, "TAG", 3) == 0)
        size -= kTrailerBytes;
    out->frames = data + kHeaderBytes;
    // With the trailer gone fewer than 4 bytes may be left, and the unsigned subtraction would
    // wrap.
    out->size = size > kHeaderBytes ? size - kHeaderBytes : 0;
    out->blockSize = kbps * 144000 / rate;

    platform::WaveFormat& f = out->format;
    f.formatTag = kTagMpegLayer3;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.avgBytesPerSec = kbps * 1000 / 8;
    f.blockAlign = 1;
    f.bitsPerSample = 0;
    ByteWriter extra(f.extra);
    extra.WriteU16(1);  // ID: MPEG
    extra.WriteU32(2);  // flags: padding off
    // The cast loses nothing: the largest value is 448 x 144000 / 32000 = 2016.
    extra.WriteU16(static_cast<uint16_t>(out->blockSize));
    extra.WriteU16(1);     // frames per block
    extra.WriteU16(1393);  // codec delay
    return 0;
}

CAcm::CAcm() = default;
CAcm::~CAcm() = default;

int CAcm::Open(const uint8_t* data, uint32_t size) {
    if (const int r = ReadHeader(data, size); r != 0)
        return r;
    return OpenConverter(mp3_.format, mp3_.frames, mp3_.size);
}

int CAcm::OpenConverter(const platform::WaveFormat& format, const uint8_t* data, uint32_t size) {
    Close();
    sourceFormat_ = format;
    sourceData_ = data;
    sourceSize_ = size;
    // PCM the mixer plays as it stands needs no decoder: it is copied.
    if (platform::IsPlayableFormat(format)) {
        const platform::WaveFormat pcm =
            platform::MakePcmFormat(format.channels, format.samplesPerSec, format.bitsPerSample);
        // A partial sample frame at the end is dropped: with a blockAlign of 4, 10 source bytes
        // give 8.
        const uint32_t wholeFrames = size / pcm.blockAlign * pcm.blockAlign;
        if (wholeFrames == 0)
            return 4;
        pcmFormat_ = pcm;
        pcmSize_ = wholeFrames;
        copiesAsIs_ = true;
        open_ = true;
        return 0;
    }
    switch (converter_.Open(format)) {
        case platform::AudioConverter::kOk:
            break;
        case platform::AudioConverter::kNoDecoder:
            return 1;
        default:
            return 2;
    }
    if (converter_.PcmSizeFor(size, &pcmSize_) != platform::AudioConverter::kOk) {
        // open_ is still false, so a later Close would return early; the converter has to be
        // closed here.
        converter_.Close();
        return 3;
    }
    if (pcmSize_ == 0) {
        converter_.Close();
        return 4;
    }
    pcmFormat_ = converter_.PcmFormat();
    open_ = true;
    return 0;
}

int CAcm::ConvertAll(uint8_t* destination) {
    if (!open_)
        return 1;
    if (copiesAsIs_) {
        std::memcpy(destination, sourceData_, pcmSize_);
        convertedSize_ = pcmSize_;
        return 0;
    }
    size_t produced = 0;
    if (converter_.Convert(sourceData_, sourceSize_, destination, pcmSize_, &produced) !=
        platform::AudioConverter::kOk) {
        return 3;
    }
    // This can be less than GetPcmSize, so the caller takes the valid length from
    // GetConvertedSize.
    convertedSize_ = static_cast<uint32_t>(produced);
    return 0;
}

int CAcm::ConvertBlock(const uint8_t* source, uint32_t size, uint8_t* destination,
                       uint32_t capacity, uint32_t* produced) {
    *produced = 0;
    if (!open_)
        return 1;
    if (copiesAsIs_) {
        // Each block overwrites convertedSize_; it is not a running total.
        convertedSize_ = *produced = std::min(size, capacity);
        std::memcpy(destination, source, *produced);
        return 0;
    }
    uint32_t room = 0;
    if (converter_.PcmSizeFor(size, &room) != platform::AudioConverter::kOk)
        return 4;
    size_t made = 0;
    if (converter_.Convert(source, size, destination, std::min(room, capacity), &made) !=
        platform::AudioConverter::kOk) {
        return 3;
    }
    convertedSize_ = *produced = static_cast<uint32_t>(made);
    return 0;
}

const platform::WaveFormat* CAcm::GetWaveFormat() const {
    return open_ ? &pcmFormat_ : nullptr;
}

void CAcm::Close() {
    // convertedSize_ survives a close, so the length of the last conversion can still be asked
    // for.
    if (!open_)
        return;
    converter_.Close();
    open_ = false;
    copiesAsIs_ = false;
    pcmSize_ = 0;
}
