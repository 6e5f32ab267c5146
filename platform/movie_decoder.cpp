/*
 * Plays MPEG movies through the FFmpeg libraries. OpenMovieFile and OpenMovieBytes build an
 * FfmpegMovieSource, whose Open picks one video stream and at most one audio stream and prepares
 * their decoders. Next then drains the decoders, reads another packet through Feed when they want
 * more, and hands out one converted picture or one block of resampled stereo sound. Times of both
 * count from the movie's start in units of kMovieTimeUnitsPerSecond. One AVFrame and one AVPacket
 * are reused throughout without a lock, so calls on a source must not overlap.
 */
#include "platform/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/audio_device.h"

namespace platform {

namespace {

// The probe reads at most this much before it must know the streams: enough for MPEG program
// streams, whose headers come first, and a bound on what a damaged file can make it read.
constexpr int64_t kProbeBytes = 1 << 20;
// Five seconds in libavformat's own unit, a second bound on the probe beside the byte count.
constexpr int64_t kAnalyzeDuration = 5 * int64_t{AV_TIME_BASE};
constexpr char kMpegDemuxers[] = "mpeg,mpegvideo";
// This limits the decoders libavformat opens while probing. OpenVideo and OpenSound test the codec
// themselves through IsMpegVideo and IsMpegAudio, so a codec added here must be added there too.
constexpr char kMpegCodecs[] = "mpeg1video,mpeg2video,mp1,mp2,mp3";
constexpr AVRational kMovieTimeBase{1, static_cast<int>(kMovieTimeUnitsPerSecond)};
// A thirtieth of a second, kept when neither the stream nor the decoder states a frame rate.
constexpr int64_t kDefaultFrameDuration = kMovieTimeUnitsPerSecond / 30;
constexpr int kIoBufferBytes = 32 * 1024;

void QuietLibraries() {
    // Damaged frames are concealed or reported through our own results; the libraries are not
    // to write to the terminal about each one.
    static std::once_flag quiet;
    // The log level belongs to the whole process, so one call is enough, and it quiets other users
    // of the libraries as well.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
}

// The library names the 32-bit and 24-bit formats by byte order in memory: a little-endian XRGB
// word is stored as B, G, R, X, hence BGR0. An unlisted layout gives AV_PIX_FMT_NONE, which makes
// Open fail with kMovieBadLayout.
AVPixelFormat PixelFormatOf(const PixelLayout& layout) {
    if (layout == kLayoutXrgb8888)
        return AV_PIX_FMT_BGR0;
    if (layout == kLayoutRgb24)
        return AV_PIX_FMT_BGR24;
    if (layout == kLayoutRgb565)
        return AV_PIX_FMT_RGB565LE;
    if (layout == kLayoutXrgb1555)
        return AV_PIX_FMT_RGB555LE;
    return AV_PIX_FMT_NONE;
}

bool IsMpegVideo(AVCodecID id) {
    return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO;
}

bool IsMpegAudio(AVCodecID id) {
    return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3;
}

// Bytes in memory read as a file.
struct MemoryInput {
    std::vector<uint8_t> bytes;
    size_t position = 0;

    // Hands over as many bytes as are left, up to `size`: with 10 left and 32768 asked for, it
    // copies 10, and the next call answers AVERROR_EOF, the library's sign for the end. Seek keeps
    // position within the bytes, so the subtraction cannot wrap, and a negative size is raised to
    // 0 before it becomes a size_t.
    static int Read(void* opaque, uint8_t* buffer, int size) {
        auto* in = static_cast<MemoryInput*>(opaque);
        const size_t left = in->bytes.size() - in->position;
        const size_t count = std::min(left, static_cast<size_t>(std::max(size, 0)));
        if (count == 0)
            return AVERROR_EOF;
        std::memcpy(buffer, in->bytes.data() + in->position, count);
        in->position += count;
        return static_cast<int>(count);
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* in = static_cast<MemoryInput*>(opaque);
        const auto size = static_cast<int64_t>(in->bytes.size());
        int64_t target = 0;
        // AVSEEK_FORCE is a hint that may be combined with the origin, so it is masked off before
        // matching. AVSEEK_SIZE asks for the length and leaves the position alone.
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE:
                return size;
            case SEEK_SET:
                target = offset;
                break;
            case SEEK_CUR:
                target = static_cast<int64_t>(in->position) + offset;
                break;
            case SEEK_END:
                target = size + offset;
                break;
            default:
                return -1;
        }
        // A target equal to the size is allowed; the next Read then reports the end.
        if (target < 0 || target > size)
            return -1;
        in->position = static_cast<size_t>(target);
        return target;
    }
};

struct IoContextFree {
    void operator()(AVIOContext* io) const {
        // avio_context_free leaves the buffer alone, so it is freed first. It is reached through
        // io->buffer because the library may have replaced the one it was given.
        if (io != nullptr)
            av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

// Owns every library object it points to. The pointers start out null and the library's free
// functions accept null, so a source whose Open failed halfway can simply be destroyed.
class FfmpegMovieSource : public MovieSource {
public:
    explicit FfmpegMovieSource(const PixelLayout& layout)
        : converterLayout_(layout), packet_(av_packet_alloc()), frame_(av_frame_alloc()) {}
    // Closing format_ here comes before io_ and memory_ go, since members are destroyed after this
    // body; the format context thus never outlives the input it reads from.
    ~FfmpegMovieSource() override {
        av_channel_layout_uninit(&resamplerLayout_);
        swr_free(&resampler_);
        avcodec_free_context(&video_);
        avcodec_free_context(&sound_);
        avformat_close_input(&format_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
    }

    // Opens `url`, or the memory input when one is set.
    int Open(const std::string& url) {
        if (packet_ == nullptr || frame_ == nullptr ||
            PixelFormatOf(converterLayout_) == AV_PIX_FMT_NONE)
            return kMovieBadLayout;
        format_ = avformat_alloc_context();
        if (format_ == nullptr)
            return kMovieNotAMovie;
        format_->probesize = kProbeBytes;
        format_->max_analyze_duration = kAnalyzeDuration;
        // The format context frees its option strings itself, so each must be a copy from the
        // library's allocator and not a pointer to the constant.
        format_->format_whitelist = av_strdup(kMpegDemuxers);
        format_->codec_whitelist = av_strdup(kMpegCodecs);
        format_->protocol_whitelist = av_strdup("file");
        if (memory_) {
            auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
            if (buffer == nullptr)
                return kMovieNotAMovie;
            io_.reset(avio_alloc_context(buffer, kIoBufferBytes, 0, memory_.get(),
                                         &MemoryInput::Read, nullptr, &MemoryInput::Seek));
            if (!io_) {
                // The buffer passes to io_ only once the context exists; until then it must be
                // freed by hand.
                av_free(buffer);
                return kMovieNotAMovie;
            }
            format_->pb = io_.get();
            // Tells libavformat that pb is the caller's, so closing the input leaves it for io_ to
            // free.
            format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        }
        // On failure avformat_open_input frees the context itself.
        if (avformat_open_input(&format_, url.c_str(), nullptr, nullptr) < 0)
            return kMovieNotAMovie;
        // Fills in the codec parameters by reading packets ahead, so it has to run before
        // OpenVideo and OpenSound look at them.
        if (avformat_find_stream_info(format_, nullptr) < 0)
            return kMovieNotAMovie;
        const int result = OpenVideo();
        if (result != kMovieOk)
            return result;
        OpenSound();
        // Has to wait until both indices are settled. The demuxer then drops packets of the other
        // streams instead of returning them to Feed.
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            if (static_cast<int>(i) != videoIndex_ && static_cast<int>(i) != soundIndex_)
                format_->streams[i]->discard = AVDISCARD_ALL;
        }
        // MPEG timestamps often do not begin at zero. With a start of 0.5 s, TimeOf turns a
        // picture stamped 0.5 s into time 0.
        if (format_->start_time != AV_NOPTS_VALUE)
            startTime_ = av_rescale_q(format_->start_time, AV_TIME_BASE_Q, kMovieTimeBase);
        return kMovieOk;
    }

    // Must be called before Open, which chooses between memory and url by whether memory_ is set.
    void UseMemory(std::vector<uint8_t> bytes) {
        memory_ = std::make_unique<MemoryInput>();
        memory_->bytes = std::move(bytes);
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int BytesPerPixel() const override { return MovieBytesPerPixel(converterLayout_); }
    int64_t StatedDuration() const override {
        // Zero stands for an unknown duration.
        if (format_->duration == AV_NOPTS_VALUE || format_->duration <= 0)
            return 0;
        return av_rescale_q(format_->duration, AV_TIME_BASE_Q, kMovieTimeBase);
    }
    bool HasSound() const override { return sound_ != nullptr; }

    // Takes finished output first, video before sound, and calls Feed only when each running
    // decoder has answered EAGAIN, so the decoders have room for the next packet. `frame` is
    // filled only for kFrame and `sound` only for kSound; after any other result their contents
    // mean nothing.
    Unit Next(MovieFrame* frame, MovieSound* sound) override {
        for (;;) {
            if (!videoDone_) {
                const int r = avcodec_receive_frame(video_, frame_);
                if (r == 0) {
                    const bool converted = TakeFrame(frame);
                    // frame_ serves both decoders, and TakeFrame has already copied the picture
                    // out, so its buffers can go back at once.
                    av_frame_unref(frame_);
                    if (!converted)
                        return Unit::kDamaged;
                    return Unit::kFrame;
                }
                if (r == AVERROR_EOF) {
                    videoDone_ = true;
                } else if (r != AVERROR(EAGAIN)) {
                    // The done flags stay as they are, so another call to Next carries on from
                    // this point.
                    return Unit::kDamaged;
                }
            }
            if (sound_ != nullptr && !soundDone_) {
                const int r = avcodec_receive_frame(sound_, frame_);
                if (r == 0) {
                    const bool any = TakeSound(sound);
                    av_frame_unref(frame_);
                    if (any)
                        return Unit::kSound;
                    // The frame gave no samples, for instance because the resampler is still
                    // holding them back, so the loop goes on rather than return an empty unit.
                    continue;
                }
                if (r == AVERROR_EOF) {
                    soundDone_ = true;
                } else if (r != AVERROR(EAGAIN)) {
                    return Unit::kDamaged;
                }
            }
            // The end needs both decoders drained: the last sound may come after the last picture,
            // or the other way round.
            if (videoDone_ && (sound_ == nullptr || soundDone_))
                return Unit::kEnd;
            if (inputDone_)
                return Unit::kDamaged;  // a decoder that neither drains nor ends
            if (!Feed())
                return Unit::kDamaged;
        }
    }

    // Tries a jump to byte 0 first, which needs no timestamps, and falls back to a seek by time.
    // Neither touches what the decoders still hold, so everything downstream is reset afterwards.
    bool Rewind() override {
        if (av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BYTE) < 0 &&
            avformat_seek_file(format_, -1, INT64_MIN, 0, 0, 0) < 0) {
            return false;
        }
        avformat_flush(format_);
        // Besides dropping old pictures, the flush lifts the drained state; without it a decoder
        // that has reached its end would refuse new packets.
        avcodec_flush_buffers(video_);
        if (sound_ != nullptr) {
            avcodec_flush_buffers(sound_);
            // Initialising again discards samples held over from before the jump.
            if (resampler_ != nullptr)
                swr_init(resampler_);
        }
        inputDone_ = videoDone_ = soundDone_ = false;
        // Predictions restart at zero because TimeOf reports times relative to the movie's start;
        // startTime_ itself stays valid.
        nextFrameTime_ = nextSoundTime_ = 0;
        return true;
    }

private:
    int OpenVideo() {
        videoIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (videoIndex_ < 0)
            return kMovieNotAMovie;
        const AVStream* stream = format_->streams[videoIndex_];
        const AVCodecParameters* par = stream->codecpar;
        if (!IsMpegVideo(par->codec_id))
            return kMovieNotAMovie;
        if (par->width <= 0 || par->height <= 0)
            return kMovieNotAMovie;
        // Checked before the decoder is opened. It also bounds the memory TakeFrame asks for,
        // width times height times bytes per pixel.
        if (par->width > kMaxMovieSide || par->height > kMaxMovieSide)
            return kMovieTooLarge;
        width_ = par->width;
        height_ = par->height;
        video_ = OpenDecoder(par);
        if (video_ == nullptr)
            return kMovieNotAMovie;
        AVRational rate = stream->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = video_->framerate;
        // Inverting the rate gives the length of one frame: 25/1 becomes 1/25 s, or
        // kMovieTimeUnitsPerSecond / 25 units. The minimum of 1 keeps predicted times moving
        // forward even when a huge rate rounds to 0.
        if (rate.num > 0 && rate.den > 0)
            frameDuration_ = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), kMovieTimeBase));
        converter_ = std::make_unique<MovieFrameConverter>(width_, height_, converterLayout_);
        return kMovieOk;
    }

    // Sound is optional: a movie whose sound cannot be decoded plays silent.
    void OpenSound() {
        const int index = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index < 0 || !IsMpegAudio(format_->streams[index]->codecpar->codec_id))
            return;
        AVCodecContext* decoder = OpenDecoder(format_->streams[index]->codecpar);
        if (decoder == nullptr)
            return;
        // Such a layout knows only how many channels there are, while the resampler needs to know
        // which. The default for the count is taken, 2 giving stereo and 0 being treated as 1. The
        // count is saved first because uninit clears it.
        if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            const int channels = decoder->ch_layout.nb_channels;
            av_channel_layout_uninit(&decoder->ch_layout);
            av_channel_layout_default(&decoder->ch_layout, std::max(channels, 1));
        }
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16,
                                static_cast<int>(AudioDevice::kOutputRate), &decoder->ch_layout,
                                decoder->sample_fmt, decoder->sample_rate, 0, nullptr) < 0 ||
            swr_init(resampler_) < 0) {
            swr_free(&resampler_);
            avcodec_free_context(&decoder);
            return;
        }
        // Members that announce sound are set only after the resampler works, so on every earlier
        // return sound_ stays null and HasSound answers false.
        RememberResamplerInput(decoder->ch_layout, decoder->sample_fmt, decoder->sample_rate);
        sound_ = decoder;
        soundIndex_ = index;
    }

    static AVCodecContext* OpenDecoder(const AVCodecParameters* par) {
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (codec == nullptr)
            return nullptr;
        AVCodecContext* context = avcodec_alloc_context3(codec);
        if (context == nullptr)
            return nullptr;
        // The stream already decodes on a thread of its own.
        context->thread_count = 1;
        if (avcodec_parameters_to_context(context, par) < 0 ||
            avcodec_open2(context, codec, nullptr) < 0) {
            // Freeing also sets context to null, so the return below reports the failure.
            avcodec_free_context(&context);
        }
        return context;
    }

    // Reads one packet and gives it to its decoder; at the end of the input both decoders are
    // told to drain. False when the input is damaged.
    bool Feed() {
        const int r = av_read_frame(format_, packet_);
        // A read error at the physical end counts as the end too, so a movie cut off midway still
        // plays what it has. The null packets start draining: the decoders give out their
        // remaining frames and then AVERROR_EOF, which sets videoDone_ and soundDone_ in Next.
        if (r == AVERROR_EOF || (r < 0 && avio_feof(format_->pb))) {
            inputDone_ = true;
            avcodec_send_packet(video_, nullptr);
            if (sound_ != nullptr)
                avcodec_send_packet(sound_, nullptr);
            return true;
        }
        if (r < 0)
            return false;
        int sent = 0;
        if (packet_->stream_index == videoIndex_) {
            sent = avcodec_send_packet(video_, packet_);
        } else if (packet_->stream_index == soundIndex_ && sound_ != nullptr) {
            sent = avcodec_send_packet(sound_, packet_);
        }
        // The decoder keeps its own reference to the data, so the packet is released whether or
        // not it was accepted.
        av_packet_unref(packet_);
        return sent >= 0 || sent == AVERROR(EAGAIN);
    }

    // Converts a stream timestamp to movie time: with a time base of 1/90000, a pts of 90000 is
    // one second, less startTime_. `predicted` is already relative to the start and is returned
    // unchanged.
    int64_t TimeOf(int64_t pts, int streamIndex, int64_t predicted) const {
        if (pts == AV_NOPTS_VALUE)
            return predicted;
        return av_rescale_q(pts, format_->streams[streamIndex]->time_base, kMovieTimeBase) -
               startTime_;
    }

    bool TakeFrame(MovieFrame* out) {
        out->time = TimeOf(frame_->best_effort_timestamp, videoIndex_, nextFrameTime_);
        out->duration = frameDuration_;
        // The prediction follows the time just used, so one stamped picture corrects any drift
        // from unstamped ones before it.
        nextFrameTime_ = out->time + frameDuration_;
        const int bpp = BytesPerPixel();
        // Rows are packed without padding, matching the pitch passed below. The cast comes first
        // so that the whole product is computed as size_t.
        out->pixels.resize(static_cast<size_t>(width_) * height_ * bpp);
        return converter_->Convert(frame_->width, frame_->height, frame_->format, frame_->data,
                                   frame_->linesize, out->pixels.data(), width_ * bpp);
    }

    // The resampler converts what the frame holds: a damaged stream may change its channels,
    // sample format or rate from one frame to the next, and converting a frame by the old
    // layout would read planes it does not have.
    bool MatchResampler() {
        if (frame_->extended_data == nullptr || frame_->nb_samples <= 0 ||
            frame_->ch_layout.nb_channels <= 0 || frame_->sample_rate <= 0)
            return false;
        // A null resampler_, left by an earlier failure, also leads to a rebuild, so sound can
        // return once a usable frame arrives.
        if (resampler_ != nullptr &&
            av_channel_layout_compare(&frame_->ch_layout, &resamplerLayout_) == 0 &&
            frame_->format == resamplerFormat_ && frame_->sample_rate == resamplerRate_)
            return true;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        swr_free(&resampler_);
        if (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16,
                                static_cast<int>(AudioDevice::kOutputRate), &frame_->ch_layout,
                                static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate, 0,
                                nullptr) < 0 ||
            swr_init(resampler_) < 0) {
            swr_free(&resampler_);
            resamplerFormat_ = -1;
            return false;
        }
        RememberResamplerInput(frame_->ch_layout, frame_->format, frame_->sample_rate);
        return true;
    }

    // Copying a layout may allocate, so the old one is released first. `layout` must therefore not
    // refer to resamplerLayout_ itself.
    void RememberResamplerInput(const AVChannelLayout& layout, int format, int rate) {
        av_channel_layout_uninit(&resamplerLayout_);
        av_channel_layout_copy(&resamplerLayout_, &layout);
        resamplerFormat_ = format;
        resamplerRate_ = rate;
    }

    bool TakeSound(MovieSound* out) {
        if (!MatchResampler())
            return false;
        out->time = TimeOf(frame_->best_effort_timestamp, soundIndex_, nextSoundTime_);
        // An upper bound per channel that includes samples still held by the resampler. The buffer
        // is sized for it and then cut to what was really made.
        const int capacity = swr_get_out_samples(resampler_, frame_->nb_samples);
        if (capacity <= 0)
            return false;
        out->samples.resize(static_cast<size_t>(capacity) * AudioDevice::kOutputChannels);
        // AV_SAMPLE_FMT_S16 interleaves its channels, so a single output plane is enough.
        auto* dest = reinterpret_cast<uint8_t*>(out->samples.data());
        const int made =
            swr_convert(resampler_, &dest, capacity,
                        const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
        if (made <= 0)
            return false;
        out->samples.resize(static_cast<size_t>(made) * AudioDevice::kOutputChannels);
        // Output samples per channel over the output rate: kOutputRate of them last one second.
        // Widening `made` first keeps the multiplication in 64 bits.
        nextSoundTime_ =
            out->time + int64_t{made} * kMovieTimeUnitsPerSecond / AudioDevice::kOutputRate;
        return true;
    }

    PixelLayout converterLayout_;
    std::unique_ptr<MemoryInput> memory_;
    // Declared after memory_ so that it is destroyed first; the context holds a plain pointer to
    // those bytes.
    std::unique_ptr<AVIOContext, IoContextFree> io_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* sound_ = nullptr;
    // What the resampler was made for.
    AVChannelLayout resamplerLayout_{};
    int resamplerFormat_ = -1;
    int resamplerRate_ = 0;
    SwrContext* resampler_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::unique_ptr<MovieFrameConverter> converter_;
    int videoIndex_ = -1;
    int soundIndex_ = -1;
    int width_ = 0;
    int height_ = 0;
    int64_t startTime_ = 0;
    int64_t frameDuration_ = kDefaultFrameDuration;
    int64_t nextFrameTime_ = 0;
    int64_t nextSoundTime_ = 0;
    bool inputDone_ = false;
    bool videoDone_ = false;
    bool soundDone_ = false;
};

// Writes *error on success as well. On failure the source is destroyed on return, which releases
// whatever Open had set up.
std::unique_ptr<MovieSource> Finish(std::unique_ptr<FfmpegMovieSource> source, int result,
                                    int* error) {
    *error = result;
    if (result != kMovieOk)
        return nullptr;
    return source;
}

}  // namespace

MovieFrameConverter::MovieFrameConverter(int width, int height, const PixelLayout& layout)
    : width_(width), height_(height), format_(PixelFormatOf(layout)) {}

MovieFrameConverter::~MovieFrameConverter() {
    sws_freeContext(context_);
}

bool MovieFrameConverter::Convert(int sourceWidth, int sourceHeight, int sourceFormat,
                                  const uint8_t* const planes[], const int strides[], uint8_t* dest,
                                  int pitch) {
    if (format_ == AV_PIX_FMT_NONE || sourceWidth <= 0 || sourceHeight <= 0)
        return false;
    // A picture of another size (a stream that changes its size midway) is scaled to the size
    // the movie opened with, so the frame surface never needs to change.
    context_ = sws_getCachedContext(
        context_, sourceWidth, sourceHeight, static_cast<AVPixelFormat>(sourceFormat), width_,
        height_, static_cast<AVPixelFormat>(format_), SWS_BILINEAR, nullptr, nullptr, nullptr);
    // On failure the library has already freed the old context, so storing the null keeps the
    // destructor from freeing it twice.
    if (context_ == nullptr)
        return false;
    uint8_t* const destPlanes[4] = {dest, nullptr, nullptr, nullptr};
    const int destStrides[4] = {pitch, 0, 0, 0};
    // sws_scale returns the number of rows written; fewer than height_ means the picture is
    // incomplete.
    return sws_scale(context_, planes, strides, 0, sourceHeight, destPlanes, destStrides) ==
           height_;
}

int MovieFrameConverter::Yuv420Format() {
    return AV_PIX_FMT_YUV420P;
}

std::unique_ptr<MovieSource> OpenMovieFile(const std::filesystem::path& path,
                                           const PixelLayout& layout, int* error) {
    QuietLibraries();
    std::error_code ec;
    // The error_code overload keeps a failed lookup from throwing. A directory is turned away like
    // a missing file.
    if (!std::filesystem::is_regular_file(path, ec)) {
        *error = kMovieNotFound;
        return nullptr;
    }
    auto source = std::make_unique<FfmpegMovieSource>(layout);
    // The explicit protocol keeps a colon in the path from being read as a protocol name, and it
    // is the one Open allows.
    const int result = source->Open("file:" + path.string());
    return Finish(std::move(source), result, error);
}

std::unique_ptr<MovieSource> OpenMovieBytes(std::vector<uint8_t> bytes, const PixelLayout& layout,
                                            int* error) {
    QuietLibraries();
    auto source = std::make_unique<FfmpegMovieSource>(layout);
    source->UseMemory(std::move(bytes));
    const int result = source->Open("");
    return Finish(std::move(source), result, error);
}

}  // namespace platform
