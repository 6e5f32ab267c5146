/*
 * Builds a short test movie in memory, drawing its pictures and computing its sound, then encodes
 * both and muxes them into one byte vector. EncodeMovie opens the encoders before it writes the
 * header, because the header is made from their stream parameters. Each picture then goes through
 * Encode, followed by the sound due by that time, and both encoders are drained before the
 * trailer. A failing step gives an empty vector, and the destructors of the local objects release
 * what was opened. DisguiseMovie works on finished bytes alone and needs no codec.
 */
#include "tools/demo_movie/movie_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <cstring>
#include <memory>

namespace demo_movie {

namespace {

constexpr int kSampleRate = 44100;

// Owns the codec context only; the stream belongs to the format context and is freed with it.
struct Encoder {
    AVCodecContext* context = nullptr;
    AVStream* stream = nullptr;
    ~Encoder() { avcodec_free_context(&context); }
};

struct Output {
    AVFormatContext* format = nullptr;
    ~Output() {
        // A non-null `pb` means the memory buffer is still open, as after an early return. Freeing
        // the format context would not release it, so it is closed and freed here first.
        if (format != nullptr && format->pb != nullptr) {
            uint8_t* bytes = nullptr;
            avio_close_dyn_buf(format->pb, &bytes);
            av_free(bytes);
        }
        avformat_free_context(format);
    }
};

bool OpenVideo(Output& out, Encoder& video, const MovieRecipe& recipe) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (codec == nullptr)
        return false;
    video.context = avcodec_alloc_context3(codec);
    video.stream = avformat_new_stream(out.format, nullptr);
    if (video.context == nullptr || video.stream == nullptr)
        return false;
    AVCodecContext* c = video.context;
    c->width = recipe.width;
    c->height = recipe.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick per picture, so a picture's index serves directly as its pts.
    c->time_base = AVRational{1, recipe.framesPerSecond};
    c->framerate = AVRational{recipe.framesPerSecond, 1};
    c->bit_rate = 1'500'000;
    c->gop_size = 12;
    c->max_b_frames = 0;
    if (avcodec_open2(c, codec, nullptr) < 0)
        return false;
    // Only a wish: the muxer may choose another time base when the header is written, which is why
    // Encode rescales each packet.
    video.stream->time_base = c->time_base;
    return avcodec_parameters_from_context(video.stream->codecpar, c) >= 0;
}

bool OpenSound(Output& out, Encoder& sound) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (codec == nullptr)
        return false;
    sound.context = avcodec_alloc_context3(codec);
    sound.stream = avformat_new_stream(out.format, nullptr);
    if (sound.context == nullptr || sound.stream == nullptr)
        return false;
    AVCodecContext* c = sound.context;
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->sample_rate = kSampleRate;
    c->bit_rate = 128'000;
    av_channel_layout_default(&c->ch_layout, 2);
    c->time_base = AVRational{1, kSampleRate};
    if (avcodec_open2(c, codec, nullptr) < 0)
        return false;
    sound.stream->time_base = c->time_base;
    return avcodec_parameters_from_context(sound.stream->codecpar, c) >= 0;
}

// Sends `frame` (null drains) and writes every packet it gives.
bool Encode(Output& out, Encoder& encoder, const AVFrame* frame) {
    if (avcodec_send_frame(encoder.context, frame) < 0)
        return false;
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr)
        return false;
    bool ok = true;
    for (;;) {
        const int r = avcodec_receive_packet(encoder.context, packet);
        // Neither is an error: EAGAIN means the encoder wants another frame, EOF that a drain is
        // complete. After a drain the encoder takes no more frames.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0) {
            ok = false;
            break;
        }
        // With a stream time base of 1/90000, picture 1 at 25 pictures a second moves from pts 1
        // to 3600.
        av_packet_rescale_ts(packet, encoder.context->time_base, encoder.stream->time_base);
        packet->stream_index = encoder.stream->index;
        // The muxer takes over the packet's data and leaves it blank, so the same packet can be
        // filled again.
        if (av_interleaved_write_frame(out.format, packet) < 0) {
            ok = false;
            break;
        }
    }
    av_packet_free(&packet);
    return ok;
}

// A sky that darkens from blue to dusk with a bright disc crossing it.
void DrawPicture(AVFrame* frame, int index, int count) {
    const int w = frame->width;
    const int h = frame->height;
    // Runs from 0 at the first picture to 1 at the last; a single picture stays at 0 instead of
    // dividing by zero.
    const double t = count > 1 ? static_cast<double>(index) / (count - 1) : 0.0;
    const int discX = static_cast<int>(w * (0.1 + 0.8 * t));
    // Rows count downwards, so the disc sinks and comes back: for height 240 from row 120 to about
    // 180 and back.
    const int discY = h / 2 + static_cast<int>(h * 0.25 * std::sin(t * 3.14159));
    const int radius = h / 8;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int dx = x - discX;
            const int dy = y - discY;
            const bool disc = dx * dx + dy * dy < radius * radius;
            // Brightness grows towards the bottom and drops by 30 over the movie: at height 240
            // from 60..159 to 30..129, within a byte and darker than the disc's 235.
            const int sky = 60 + (y * 100) / h - static_cast<int>(30 * t);
            frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(disc ? 235 : sky);
        }
    }
    // In YUV 4:2:0 each colour sample covers 2 x 2 pixels, so these planes have half the width and
    // height.
    for (int y = 0; y < h / 2; ++y) {
        for (int x = 0; x < w / 2; ++x) {
            frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(170 - 40 * t);
            frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(110 + 60 * t);
        }
    }
}

// A soft two-note chime.
void FillSound(AVFrame* frame, int64_t firstSample) {
    auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
    for (int i = 0; i < frame->nb_samples; ++i) {
        // Time counts from the start of the movie, not of the chunk, so the wave runs on without a
        // click between chunks.
        const double s = static_cast<double>(firstSample + i) / kSampleRate;
        const double note = s < 1.0 ? 523.25 : 659.25;
        // Restarts at every full second and decays to about 0.05, so the second note is struck
        // again each second after the first.
        const double envelope = std::exp(-3.0 * std::fmod(s, 1.0));
        const auto v = static_cast<int16_t>(9000 * envelope * std::sin(2 * 3.14159265 * note * s));
        samples[2 * i] = v;
        samples[2 * i + 1] = v;
    }
}

}  // namespace

std::vector<uint8_t> EncodeMovie(const MovieRecipe& recipe, size_t padding) {
    // The program-stream muxer would remark on every movie that it is not a disc format.
    av_log_set_level(AV_LOG_ERROR);
    Output out;
    if (avformat_alloc_output_context2(&out.format, nullptr, "mpeg", nullptr) < 0 ||
        out.format == nullptr) {
        return {};
    }
    Encoder video;
    Encoder sound;
    if (!OpenVideo(out, video, recipe) || (recipe.sound && !OpenSound(out, sound)))
        return {};
    if (avio_open_dyn_buf(&out.format->pb) < 0 || avformat_write_header(out.format, nullptr) < 0)
        return {};

    std::unique_ptr<AVFrame, void (*)(AVFrame*)> picture(av_frame_alloc(),
                                                         [](AVFrame* f) { av_frame_free(&f); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> chunk(av_frame_alloc(),
                                                       [](AVFrame* f) { av_frame_free(&f); });
    if (!picture || !chunk)
        return {};
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = recipe.width;
    picture->height = recipe.height;
    if (av_frame_get_buffer(picture.get(), 0) < 0)
        return {};
    if (recipe.sound) {
        chunk->format = AV_SAMPLE_FMT_S16;
        chunk->sample_rate = kSampleRate;
        // Known only once the encoder is open; it takes chunks of exactly this many samples per
        // channel.
        chunk->nb_samples = sound.context->frame_size;
        av_channel_layout_default(&chunk->ch_layout, 2);
        if (av_frame_get_buffer(chunk.get(), 0) < 0)
            return {};
    }

    // 50 pictures at 25 a second give 88200 samples. The 64-bit product keeps long movies from
    // overflowing an int.
    const int64_t totalSamples = int64_t{recipe.frames} * kSampleRate / recipe.framesPerSecond;
    int64_t samplesDone = 0;
    for (int i = 0; i < recipe.frames; ++i) {
        // The encoder may still hold the previous picture's buffer; this gives a fresh one if so,
        // before drawing over it.
        if (av_frame_make_writable(picture.get()) < 0)
            return {};
        DrawPicture(picture.get(), i, recipe.frames);
        picture->pts = i;
        if (!Encode(out, video, picture.get()))
            return {};
        // The sound keeps up with the pictures, so the two interleave.
        const int64_t soundUntil = int64_t{i + 1} * kSampleRate / recipe.framesPerSecond;
        // Only whole chunks are sent, so sound runs slightly ahead: with 1152-sample chunks,
        // picture 0 needs 1764 samples and gets 2304.
        while (recipe.sound && samplesDone < soundUntil && samplesDone < totalSamples) {
            if (av_frame_make_writable(chunk.get()) < 0)
                return {};
            FillSound(chunk.get(), samplesDone);
            chunk->pts = samplesDone;
            if (!Encode(out, sound, chunk.get()))
                return {};
            samplesDone += chunk->nb_samples;
        }
    }
    if (!Encode(out, video, nullptr) || (recipe.sound && !Encode(out, sound, nullptr)))
        return {};
    if (av_write_trailer(out.format) < 0)
        return {};

    uint8_t* bytes = nullptr;
    const int size = avio_close_dyn_buf(out.format->pb, &bytes);
    // The buffer is already closed, so Output's destructor must not close it again.
    out.format->pb = nullptr;
    std::vector<uint8_t> movie(bytes, bytes + std::max(size, 0));
    av_free(bytes);
    movie.resize(movie.size() + padding, 0);
    return movie;
}

std::vector<uint8_t> DisguiseMovie(const std::vector<uint8_t>& movie,
                                   const std::vector<uint8_t>& key) {
    const size_t n = key.size();
    // At twice the key's length or more, head and tail cannot overlap, so the second copy leaves
    // the key whole.
    if (n == 0 || movie.size() < 2 * n)
        return {};
    std::vector<uint8_t> disguised = movie;
    std::memcpy(disguised.data(), key.data(), n);
    // Overwrites the last `n` bytes, which are lost unless they are known padding. A 10-byte movie
    // with a 4-byte key becomes the key, movie bytes 4 and 5, then movie bytes 0 to 3.
    std::memcpy(disguised.data() + movie.size() - n, movie.data(), n);
    return disguised;
}

}  // namespace demo_movie
