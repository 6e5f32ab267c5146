/*
 * Turns interleaved 16-bit PCM into complete sound files held in memory. The WAVE path computes
 * its sizes up front and writes header and samples in one pass. The Vorbis and MP3 paths feed the
 * samples to a library in steps, collect whatever output is ready after each step, then signal the
 * end and collect the rest. Failures they check for come back as an empty vector, so a caller
 * tests for emptiness.
 */
#include "tools/demo_sounds/sound_encoders.h"

#include <vorbis/vorbisenc.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/byte_io.h"

namespace demo_sounds {

namespace {

// Copies the page at once, because its pointers lead into the stream's own buffers, which the next
// libogg call on that stream may reuse.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> EncodeWav(const Pcm& pcm, int bits) {
    const uint32_t blockAlign = pcm.channels * (bits / 8);
    // Counts whole frames, so a trailing incomplete frame is left out here and in the sample loop
    // alike.
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.Frames() * blockAlign);
    std::vector<uint8_t> v;
    ByteWriter out(v);
    out.WriteBytes("RIFF", 4);
    // The size covers all that follows this field: "WAVE", the two chunk headers, the 16 format
    // bytes, the data and its pad byte. One mono 8-bit frame gives 4 + 8 + 16 + 8 + 1 + 1 = 38, in
    // a file of 46 bytes.
    out.WriteU32(4 + 8 + 16 + 8 + dataBytes + (dataBytes & 1));
    out.WriteBytes("WAVEfmt ", 8);
    out.WriteU32(16);
    out.WriteU16(1);
    out.WriteU16(pcm.channels);
    out.WriteU32(pcm.rate);
    out.WriteU32(pcm.rate * blockAlign);
    out.WriteU16(static_cast<uint16_t>(blockAlign));
    out.WriteU16(static_cast<uint16_t>(bits));
    out.WriteBytes("data", 4);
    out.WriteU32(dataBytes);
    for (size_t i = 0; i < pcm.Frames() * pcm.channels; ++i) {
        const int16_t s = pcm.samples[i];
        if (bits == 8) {
            // 8-bit WAVE is unsigned with silence at 128: -32768 becomes 0, 0 becomes 128 and
            // 32767 becomes 255.
            out.WriteU8(static_cast<uint8_t>((s >> 8) + 128));
        } else {
            out.WriteU16(static_cast<uint16_t>(s));
        }
    }
    // RIFF chunks start at even offsets; the pad byte counts in the RIFF size but not in the data
    // size.
    out.WriteZeros(dataBytes & 1);
    return v;
}

std::vector<uint8_t> EncodeOgg(const Pcm& pcm, float quality) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, pcm.channels, static_cast<long>(pcm.rate), quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "velmora-demo-sounds");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x56454C4D);  // a fixed serial keeps the output reproducible

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // Flushing, rather than waiting for full pages, ends the header pages here, so that audio
    // starts on a fresh page as Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);

    const size_t frames = pcm.Frames();
    constexpr size_t kStep = 1024;
    // The end test sits at the bottom, since a last pass with n = 0 must still close the stream
    // and drain it. 2500 frames go in as 1024, 1024, 452 and 0.
    for (size_t at = 0;; at += kStep) {
        const size_t n = at < frames ? std::min(kStep, frames - at) : 0;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                for (int c = 0; c < pcm.channels; ++c) {
                    buffer[c][i] = pcm.samples[(at + i) * pcm.channels + c] / 32768.0f;
                }
            }
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));  // 0 marks the end
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    AppendPage(out, page);
            }
        }
        if (n == 0)
            break;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);

    // The info goes last, as the analysis state still refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> EncodeMp3(const Pcm& pcm, int kbps) {
    std::vector<uint8_t> out;
    const AVCodec* codec = avcodec_find_encoder_by_name("libmp3lame");
    if (codec == nullptr)
        return out;
    struct Freer {
        // Each overload takes the pointer by value, so the libav call nulls only this local copy.
        void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
        void operator()(AVFrame* f) const { av_frame_free(&f); }
        void operator()(AVPacket* p) const { av_packet_free(&p); }
    };
    std::unique_ptr<AVCodecContext, Freer> context(avcodec_alloc_context3(codec));
    std::unique_ptr<AVFrame, Freer> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, Freer> packet(av_packet_alloc());
    if (!context || !frame || !packet)
        return out;
    context->bit_rate = int64_t{kbps} * 1000;
    context->sample_rate = static_cast<int>(pcm.rate);
    // Planar samples: each channel has its own plane, hence the de-interleaving below.
    context->sample_fmt = AV_SAMPLE_FMT_S16P;
    av_channel_layout_default(&context->ch_layout, pcm.channels);
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return out;

    // Runs after every send, because the encoder may refuse further input until its finished
    // packets are taken. It stops when the encoder wants more input or has ended.
    auto drain = [&]() {
        while (avcodec_receive_packet(context.get(), packet.get()) == 0) {
            out.insert(out.end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet.get());
        }
    };
    const size_t frames = pcm.Frames();
    // Known only once the codec is open.
    const size_t step = static_cast<size_t>(context->frame_size);
    for (size_t at = 0; at < frames; at += step) {
        frame->nb_samples = static_cast<int>(step);
        frame->format = context->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0)
            return {};
        for (int c = 0; c < pcm.channels; ++c) {
            auto* plane = reinterpret_cast<int16_t*>(frame->data[c]);
            for (size_t i = 0; i < step; ++i) {
                // The last frame is filled up with silence. With a step of 1152, 3000 frames make
                // three sends, the last holding 696 real frames and 456 zeros.
                plane[i] = at + i < frames ? pcm.samples[(at + i) * pcm.channels + c] : 0;
            }
        }
        if (avcodec_send_frame(context.get(), frame.get()) < 0)
            return {};
        // Drops the buffer and resets the fields, which is why each turn sets them again before
        // allocating.
        av_frame_unref(frame.get());
        drain();
    }
    // A null frame tells the encoder that input has ended, so it releases the packets it still
    // holds.
    avcodec_send_frame(context.get(), nullptr);
    drain();
    return out;
}

}  // namespace demo_sounds
