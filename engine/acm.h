#pragma once
// Compressed sound to PCM in one step: a whole MP3 file, or the samples of a compressed WAVE
// file, through the platform's audio converter.

#include <cstdint>

#include "platform/audio_converter.h"
#include "platform/audio_device.h"

// The MP3 stream behind a file's tags, described by its first frame header.
struct Mp3Stream {
    // The frame data handed to the converter: it starts behind the first frame's 4-byte
    // header (that frame is passed over) and ends before an ID3v1 trailer.
    const uint8_t* frames = nullptr;
    uint32_t size = 0;
    // MPEG Layer-3 format of the header: tag 0x55 and 12 extra bytes (ID 1, flags 2, block
    // size, 1 frame per block, codec delay 1393).
    platform::WaveFormat format;
    // Bytes of one frame at the header's rate without padding: bitrate x 144000 / sample rate.
    uint32_t blockSize = 0;
};

// Results of ReadMp3Header; CAcm::Open answers them unchanged.
inline constexpr int kMp3BadLayer = 1;
inline constexpr int kMp3TooShort = 5;
inline constexpr int kMp3TagTooLong = 6;
inline constexpr int kMp3NoSync = 7;
inline constexpr int kMp3NotMpeg1 = 8;
inline constexpr int kMp3ReservedRate = 9;
inline constexpr int kMp3BadBitrate = 10;

// Reads the header of the first frame behind an ID3v2 tag. The reserved sample-rate index and
// the bitrate indices 0 (free format) and 15 are refused: the block size divides by the rate
// and a converter fed a rate of 0 would never produce anything.
int ReadMp3Header(const uint8_t* data, uint32_t size, Mp3Stream* out);

class CAcm {
public:
    CAcm();
    virtual ~CAcm();
    CAcm(const CAcm&) = delete;
    CAcm& operator=(const CAcm&) = delete;

    // A whole MP3 file: ReadMp3Header's codes, else OpenConverter's for all the frame data.
    virtual int Open(const uint8_t* data, uint32_t size);
    // Closes an open converter, then opens one from `format` to PCM for `size` source bytes
    // at `data` (kept by the caller). 1 no PCM format for it, 2 the decoder does not open,
    // 3 the PCM size cannot be computed, 4 it is 0. PCM that the sound device plays as it
    // stands (8 or 16 bits, 1 or 2 channels) is copied unchanged, in its own format.
    virtual int OpenConverter(const platform::WaveFormat& format, const uint8_t* data,
                              uint32_t size);
    // Converts all the source into `destination` (GetPcmSize bytes). 1 not open, 3 failed.
    virtual int ConvertAll(uint8_t* destination);

    // Converts one block of a stream into at most `capacity` bytes; PCM that does not fit comes
    // out with the next block (PCM copied as it stands is cut to `capacity`). 1 not open, 4 no
    // PCM size for this block, 3 failed.
    int ConvertBlock(const uint8_t* source, uint32_t size, uint8_t* destination, uint32_t capacity,
                     uint32_t* produced);

    const platform::WaveFormat* GetWaveFormat() const;
    uint32_t GetPcmSize() const { return open_ ? pcmSize_ : 0; }
    uint32_t GetConvertedSize() const { return convertedSize_; }
    bool IsOpen() const { return open_; }
    // True when the source is PCM that is copied, not decoded.
    bool CopiesAsIs() const { return copiesAsIs_; }
    void Close();

protected:
    // Forgets what the converter holds of the stream, so that a rewound stream starts clean.
    void RestartConverter() { converter_.Reset(); }
    const Mp3Stream& GetMp3Stream() const { return mp3_; }
    int ReadHeader(const uint8_t* data, uint32_t size) { return ReadMp3Header(data, size, &mp3_); }

private:
    platform::WaveFormat sourceFormat_;
    const uint8_t* sourceData_ = nullptr;
    uint32_t sourceSize_ = 0;
    platform::WaveFormat pcmFormat_;
    platform::AudioConverter converter_;
    uint32_t pcmSize_ = 0;
    uint32_t convertedSize_ = 0;
    Mp3Stream mp3_;
    bool open_ = false;
    bool copiesAsIs_ = false;
};
