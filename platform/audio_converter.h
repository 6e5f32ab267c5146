#pragma once
// Decodes compressed sound to 16-bit PCM on libavcodec: MPEG audio (the game's MP3 files) and
// the codecs of compressed WAVE files (ADPCM, A-law, mu-law, GSM, ...), in one go or block by
// block. One open converter is one continuous stream: a frame cut by the end of one block is
// completed by the next.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/audio_device.h"

namespace platform {

class AudioConverter {
public:
    // Results.
    static constexpr int kOk = 0;
    static constexpr int kNoDecoder = 1;     // Open: no PCM format to offer for this source
    static constexpr int kOpenFailed = 2;    // Open: the decoder refused the format
    static constexpr int kNotOpen = 1;       // Convert, PcmSizeFor
    static constexpr int kDecodeFailed = 2;  // Convert: the decoder failed (not bad data)
    static constexpr int kNoSize = 2;        // PcmSizeFor: nothing to estimate from, or too big

    AudioConverter();
    ~AudioConverter();
    AudioConverter(const AudioConverter&) = delete;
    AudioConverter& operator=(const AudioConverter&) = delete;

    // Closes what was open, then opens a decoder from `source` (a WAVE format tag with its
    // fields and extra bytes) to PCM of the same channels (1 or 2) and rate, 16 bits.
    int Open(const WaveFormat& source);
    void Close();
    bool IsOpen() const { return state_ != nullptr; }
    // The PCM format produced.
    const WaveFormat& PcmFormat() const { return pcm_; }

    // The PCM bytes that `sourceBytes` bytes of source give, rounded up to whole frames of the
    // codec: exact for constant-rate sources, estimated from the byte rate otherwise.
    int PcmSizeFor(uint32_t sourceBytes, uint32_t* pcmBytes) const;

    // Decodes every whole frame (or block) of what was given so far and writes at most
    // `capacity` PCM bytes; PCM that does not fit comes out first at the next call. Damaged
    // frames are skipped. `*produced` is the count written.
    int Convert(const uint8_t* source, size_t sourceBytes, uint8_t* pcm, size_t capacity,
                size_t* produced);

    // Drops buffered source and PCM, so that the next Convert starts the stream afresh.
    void Reset();

private:
    struct State;
    std::unique_ptr<State> state_;
    WaveFormat source_;
    WaveFormat pcm_;
};

}  // namespace platform
