#include "platform/audio_converter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {

namespace {

constexpr uint16_t kTagIeeeFloat = 0x0003;
constexpr uint16_t kTagMsAdpcm = 0x0002;
constexpr uint16_t kTagImaAdpcm = 0x0011;
constexpr uint16_t kTagExtensible = 0xFFFE;
constexpr uint32_t kMpegFrameSamples = 1152;

AVCodecID CodecFor(const WaveFormat& f) {
    switch (f.formatTag) {
        case kWaveFormatPcm:
            switch (f.bitsPerSample) {
                case 8:
                    return AV_CODEC_ID_PCM_U8;
                case 16:
                    return AV_CODEC_ID_PCM_S16LE;
                case 24:
                    return AV_CODEC_ID_PCM_S24LE;
                case 32:
                    return AV_CODEC_ID_PCM_S32LE;
                default:
                    return AV_CODEC_ID_NONE;
            }
        case kTagIeeeFloat:
            return f.bitsPerSample == 64   ? AV_CODEC_ID_PCM_F64LE
                   : f.bitsPerSample == 32 ? AV_CODEC_ID_PCM_F32LE
                                           : AV_CODEC_ID_NONE;
        case kTagExtensible:
            // Its real tag hides in a sub-format record; nothing of ours writes one.
            return AV_CODEC_ID_NONE;
        default: {
            const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
            return av_codec_get_id(tables, f.formatTag);
        }
    }
}

bool IsMpegAudio(AVCodecID id) {
    return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3;
}

// Codecs whose packets may hold any number of whole blocks; the others take one block each.
bool TakesManyBlocks(AVCodecID id) {
    switch (id) {
        case AV_CODEC_ID_PCM_U8:
        case AV_CODEC_ID_PCM_S16LE:
        case AV_CODEC_ID_PCM_S24LE:
        case AV_CODEC_ID_PCM_S32LE:
        case AV_CODEC_ID_PCM_F32LE:
        case AV_CODEC_ID_PCM_F64LE:
        case AV_CODEC_ID_PCM_ALAW:
        case AV_CODEC_ID_PCM_MULAW:
            return true;
        default:
            return false;
    }
}

// Samples per block that the ADPCM formats store as their first extra word.
uint32_t SamplesPerBlock(const WaveFormat& f) {
    if ((f.formatTag != kTagMsAdpcm && f.formatTag != kTagImaAdpcm) || f.extra.size() < 2) {
        return 0;
    }
    return f.extra[0] | (f.extra[1] << 8);
}

int16_t ToS16(float v) {
    return static_cast<int16_t>(std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
}

// Sample `i` of channel `c` of a decoded frame, as 16 bits.
int16_t SampleAt(const AVFrame* frame, int c, int i) {
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const int channels = frame->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format);
    const uint8_t* base = planar ? frame->extended_data[c] : frame->extended_data[0];
    const int index = planar ? i : i * channels + c;
    switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8:
            return static_cast<int16_t>((base[index] - 128) * 256);
        case AV_SAMPLE_FMT_S16:
            return reinterpret_cast<const int16_t*>(base)[index];
        case AV_SAMPLE_FMT_S32:
            return static_cast<int16_t>(reinterpret_cast<const int32_t*>(base)[index] >> 16);
        case AV_SAMPLE_FMT_S64:
            return static_cast<int16_t>(reinterpret_cast<const int64_t*>(base)[index] >> 48);
        case AV_SAMPLE_FMT_FLT:
            return ToS16(reinterpret_cast<const float*>(base)[index]);
        case AV_SAMPLE_FMT_DBL:
            return ToS16(static_cast<float>(reinterpret_cast<const double*>(base)[index]));
        default:
            return 0;
    }
}

}  // namespace

struct AudioConverter::State {
    AVCodecID codec = AV_CODEC_ID_NONE;
    AVCodecContext* context = nullptr;
    AVCodecParserContext* parser = nullptr;  // MPEG audio: finds the frames in the bytes
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    uint32_t blockBytes = 0;           // without a parser: the bytes of one block
    std::vector<uint8_t> carry;        // without a parser: the start of an unfinished block
    std::vector<uint8_t> parserInput;  // MPEG audio: the bytes being parsed, padded
    std::vector<uint8_t> pending;      // PCM that did not fit the last destination
    size_t pendingRead = 0;
    std::vector<int16_t> scratch;

    ~State() {
        av_parser_close(parser);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }
};

AudioConverter::AudioConverter() = default;
AudioConverter::~AudioConverter() = default;

int AudioConverter::Open(const WaveFormat& source) {
    // Our MP3 streams start inside their first frame and damaged frames are skipped on
    // purpose: libavcodec is not to report each of them on the terminal.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
    Close();
    const AVCodecID id = CodecFor(source);
    const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
    if (codec == nullptr || source.channels < 1 || source.channels > 2 ||
        source.samplesPerSec == 0) {
        return kNoDecoder;
    }
    const bool mpeg = IsMpegAudio(id);
    if (!mpeg && source.blockAlign == 0)
        return kOpenFailed;

    auto state = std::make_unique<State>();
    state->codec = id;
    state->context = avcodec_alloc_context3(codec);
    state->packet = av_packet_alloc();
    state->frame = av_frame_alloc();
    if (state->context == nullptr || state->packet == nullptr || state->frame == nullptr) {
        return kOpenFailed;
    }
    AVCodecContext* c = state->context;
    c->sample_rate = static_cast<int>(source.samplesPerSec);
    av_channel_layout_default(&c->ch_layout, source.channels);
    c->block_align = source.blockAlign;
    c->bit_rate = int64_t{source.avgBytesPerSec} * 8;
    c->bits_per_coded_sample = source.bitsPerSample;
    // The MPEG decoders read everything from the frame headers; the block codecs need the
    // extra bytes (coefficients, samples per block).
    if (!mpeg && !source.extra.empty()) {
        c->extradata =
            static_cast<uint8_t*>(av_mallocz(source.extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (c->extradata == nullptr)
            return kOpenFailed;
        std::memcpy(c->extradata, source.extra.data(), source.extra.size());
        c->extradata_size = static_cast<int>(source.extra.size());
    }
    if (avcodec_open2(c, codec, nullptr) < 0)
        return kOpenFailed;
    if (mpeg) {
        state->parser = av_parser_init(id);
        if (state->parser == nullptr)
            return kOpenFailed;
    } else {
        state->blockBytes = source.blockAlign;
    }
    state_ = std::move(state);
    source_ = source;
    pcm_ = MakePcmFormat(source.channels, source.samplesPerSec, 16);
    return kOk;
}

void AudioConverter::Close() {
    state_.reset();
    source_ = WaveFormat{};
    pcm_ = WaveFormat{};
}

int AudioConverter::PcmSizeFor(uint32_t sourceBytes, uint32_t* pcmBytes) const {
    if (!state_)
        return kNotOpen;
    uint64_t samples = 0;
    if (TakesManyBlocks(state_->codec)) {
        samples = sourceBytes / source_.blockAlign;
    } else if (const uint32_t perBlock = SamplesPerBlock(source_); perBlock != 0) {
        samples = (uint64_t{sourceBytes} + source_.blockAlign - 1) / source_.blockAlign * perBlock;
    } else if (source_.avgBytesPerSec != 0) {
        samples = (uint64_t{sourceBytes} * source_.samplesPerSec + source_.avgBytesPerSec - 1) /
                  source_.avgBytesPerSec;
        if (IsMpegAudio(state_->codec)) {
            samples = (samples + kMpegFrameSamples - 1) / kMpegFrameSamples * kMpegFrameSamples;
        }
    } else {
        return kNoSize;
    }
    const uint64_t bytes = samples * pcm_.blockAlign;
    if (bytes > UINT32_MAX)
        return kNoSize;
    *pcmBytes = static_cast<uint32_t>(bytes);
    return kOk;
}

int AudioConverter::Convert(const uint8_t* source, size_t sourceBytes, uint8_t* pcm,
                            size_t capacity, size_t* produced) {
    *produced = 0;
    if (!state_)
        return kNotOpen;
    State& s = *state_;

    auto emit = [&](const uint8_t* bytes, size_t n) {
        const size_t fits = std::min(n, capacity - *produced);
        std::memcpy(pcm + *produced, bytes, fits);
        *produced += fits;
        s.pending.insert(s.pending.end(), bytes + fits, bytes + n);
    };

    // What the last call could not hand out comes first.
    if (s.pendingRead < s.pending.size()) {
        const size_t n = std::min(s.pending.size() - s.pendingRead, capacity);
        std::memcpy(pcm, s.pending.data() + s.pendingRead, n);
        *produced = n;
        s.pendingRead += n;
    }
    if (s.pendingRead == s.pending.size())
        s.pending.clear(), s.pendingRead = 0;

    auto decode = [&](const uint8_t* data, int size) -> int {
        // The decoders' bit readers may read past a packet's end: a packet of its own carries
        // the zeroed padding they need (and, counted, is taken by the decoder without a copy).
        if (av_new_packet(s.packet, size) < 0)
            return kDecodeFailed;
        std::memcpy(s.packet->data, data, static_cast<size_t>(size));
        // Anything but a lack of memory is damaged data: that frame is skipped.
        int r = avcodec_send_packet(s.context, s.packet);
        av_packet_unref(s.packet);
        if (r == AVERROR(ENOMEM))
            return kDecodeFailed;
        if (r < 0)
            return kOk;
        while ((r = avcodec_receive_frame(s.context, s.frame)) >= 0) {
            const int channels = s.frame->ch_layout.nb_channels;
            const int samples = s.frame->nb_samples;
            const int out = pcm_.channels;
            if (channels <= 0 || samples <= 0)
                continue;
            s.scratch.resize(static_cast<size_t>(samples) * out);
            for (int i = 0; i < samples; ++i) {
                if (out == 1 && channels >= 2) {
                    s.scratch[i] = static_cast<int16_t>(
                        (SampleAt(s.frame, 0, i) + SampleAt(s.frame, 1, i)) / 2);
                } else {
                    for (int c = 0; c < out; ++c) {
                        s.scratch[static_cast<size_t>(i) * out + c] =
                            SampleAt(s.frame, std::min(c, channels - 1), i);
                    }
                }
            }
            emit(reinterpret_cast<const uint8_t*>(s.scratch.data()),
                 s.scratch.size() * sizeof(int16_t));
        }
        return r == AVERROR(ENOMEM) ? kDecodeFailed : kOk;
    };

    if (s.parser != nullptr) {
        while (sourceBytes > 0) {
            uint8_t* frame = nullptr;
            int frameSize = 0;
            const int chunk = static_cast<int>(std::min<size_t>(sourceBytes, 1 << 20));
            // The parser reads its input as a decoder would: padded too.
            s.parserInput.assign(source, source + chunk);
            s.parserInput.resize(static_cast<size_t>(chunk) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
            const int used =
                av_parser_parse2(s.parser, s.context, &frame, &frameSize, s.parserInput.data(),
                                 chunk, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used < 0)
                break;
            source += used;
            sourceBytes -= static_cast<size_t>(used);
            if (frameSize > 0) {
                if (const int r = decode(frame, frameSize); r != kOk)
                    return r;
            } else if (used == 0) {
                break;
            }
        }
        return kOk;
    }

    // Block codecs: whole blocks only, the rest waits for more.
    const size_t block = s.blockBytes;
    const size_t perPacket = TakesManyBlocks(s.codec) ? 0 : block;
    if (!s.carry.empty()) {
        const size_t take = std::min(sourceBytes, block - s.carry.size());
        s.carry.insert(s.carry.end(), source, source + take);
        source += take;
        sourceBytes -= take;
        if (s.carry.size() < block)
            return kOk;
        const int r = decode(s.carry.data(), static_cast<int>(block));
        s.carry.clear();  // keeps its memory for the next cut block of the stream
        if (r != kOk)
            return r;
    }
    while (sourceBytes >= block) {
        size_t n = perPacket != 0 ? perPacket : sourceBytes / block * block;
        n = std::min<size_t>(n, (size_t{1} << 20) / block * block + block);
        if (const int r = decode(source, static_cast<int>(n)); r != kOk)
            return r;
        source += n;
        sourceBytes -= n;
    }
    s.carry.assign(source, source + sourceBytes);
    return kOk;
}

void AudioConverter::Reset() {
    if (!state_)
        return;
    State& s = *state_;
    avcodec_flush_buffers(s.context);
    if (s.parser != nullptr) {
        av_parser_close(s.parser);
        s.parser = av_parser_init(s.codec);
        if (s.parser == nullptr) {
            Close();  // out of memory: a closed converter refuses to convert
            return;
        }
    }
    s.carry.clear();
    s.pending.clear();
    s.pendingRead = 0;
}

}  // namespace platform
