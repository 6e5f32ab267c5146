/*
 * Decodes a PNG held in memory into a picture of exactly 4 bytes a pixel, and encodes a described
 * picture back into PNG bytes, both through libpng. DecodePng and EncodePng each keep a state
 * struct and hand it to ReadImage or WriteImage, which sets the jump point that libpng errors
 * return to. The bytes pass through callbacks, from a bounded reader or onto a growing vector. The
 * outer functions free the libpng structures whether the inner step succeeds or fails.
 */
#include "engine/png_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "engine/dib.h"
#include "engine/error_log.h"

namespace {

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// libpng's read function: hands out the requested bytes and never reads past the end; a request
// beyond it is an error for libpng (which jumps back to the decoder).
void ReadFromMemory(png_structp png, png_bytep out, size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Comparing with what is left cannot wrap, as adding length to pos could. With size 100 and
    // pos 90, a request for 11 bytes exceeds the 10 left, and png_error does not return to the
    // copy.
    if (length > reader->size - reader->pos)
        png_error(png, "read past the end of the data");
    std::memcpy(out, reader->data + reader->pos, length);
    reader->pos += length;
}

// libpng must not get control back from its error handler, so this jumps to the setjmp of
// ReadImage or WriteImage, whichever is running.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    g_ErrorLog().Print("CDIB::Decode png: %s", message);
    png_longjmp(png, 1);
}

// Warnings (unknown chunks, odd colour profiles) do not stop the picture.
void OnPngWarning(png_structp, png_const_charp) {}

// Everything the decode step touches lives here, outside the frame that calls setjmp, so a
// jump back from libpng skips no destructor and leaves no stale local behind.
struct DecodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    MemoryReader reader{};
    PngPicture* out = nullptr;
    std::unique_ptr<png_bytep[]> rows;
};

// Only trivially destructible locals in here: libpng leaves it through longjmp on an error.
int ReadImage(DecodeState& s) {
    // Has to precede the libpng calls below: an error in one of them comes back here with a
    // nonzero value.
    if (setjmp(png_jmpbuf(s.png)))
        return CDIB::kPngDamaged;

    png_set_read_fn(s.png, &s.reader, ReadFromMemory);
    png_set_user_limits(s.png, kMaxPictureSide, kMaxPictureSide);
    png_read_info(s.png, s.info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (!IsSanePictureSize(width, height))
        return CDIB::kPngDamaged;

    // These calls only request transforms, which libpng applies as it reads the rows. Together
    // they bring palette, grey and 16-bit pictures to four 8-bit channels.
    if (png_get_valid(s.png, s.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(s.png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(s.png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(s.png);
    }
    if (bitDepth == 16)
        png_set_strip_16(s.png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(s.png);
    // colorType still describes the file, so a picture whose transparency comes only from tRNS
    // counts as having no alpha channel. Its fourth byte is still the tRNS alpha, as libpng adds
    // the filler only to rows without one.
    const bool alphaChannel = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (!alphaChannel)
        png_set_filler(s.png, 0, PNG_FILLER_AFTER);
    png_set_bgr(s.png);
    png_set_interlace_handling(s.png);
    // From here png_get_rowbytes counts the transformed row, which the size check needs.
    png_read_update_info(s.png, s.info);

    // The buffer below has exactly 4 bytes a pixel; any other row size would overrun it.
    if (png_get_rowbytes(s.png, s.info) != static_cast<size_t>(width) * 4) {
        return CDIB::kPngRowSize;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    s.out->bgra.reset(new (std::nothrow) uint8_t[rowBytes * height]);
    s.rows.reset(new (std::nothrow) png_bytep[height]);
    if (!s.out->bgra || !s.rows)
        return CDIB::kNoSection;
    // At width 5 a row takes 20 bytes, so row 2 starts at byte 40.
    for (png_uint_32 y = 0; y < height; ++y)
        s.rows[y] = s.out->bgra.get() + rowBytes * y;
    png_read_image(s.png, s.rows.get());

    s.out->width = static_cast<int>(width);
    s.out->height = static_cast<int>(height);
    s.out->hasAlphaChannel = alphaChannel;
    return 0;
}

void OnWriteData(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void OnWriteFlush(png_structp) {}

struct EncodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const PngSource* source = nullptr;
    std::vector<uint8_t>* out = nullptr;
    std::unique_ptr<png_bytep[]> rows;
    std::unique_ptr<png_color[]> palette;
};

bool WriteImage(EncodeState& s) {
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    const PngSource& src = *s.source;
    png_set_write_fn(s.png, s.out, OnWriteData, OnWriteFlush);
    png_set_IHDR(s.png, s.info, src.width, src.height, src.bitDepth, src.colorType,
                 src.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!src.palette.empty()) {
        // Three bytes an entry; a leftover byte or two is dropped.
        const int count = static_cast<int>(src.palette.size() / 3);
        for (int i = 0; i < count; ++i) {
            s.palette[i] = {src.palette[i * 3], src.palette[i * 3 + 1], src.palette[i * 3 + 2]};
        }
        png_set_PLTE(s.png, s.info, s.palette.get(), count);
    }
    if (!src.transparency.empty()) {
        if (src.colorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(s.png, s.info, src.transparency.data(),
                         static_cast<int>(src.transparency.size()), nullptr);
        } else {
            // Grey: one 16-bit sample; RGB: three, in the file's byte order.
            const auto& t = src.transparency;
            png_color_16 colour{};
            // High byte first: 0x01, 0x2C give 300. A sample missing from the vector becomes 0.
            auto sample = [&](size_t i) {
                return static_cast<png_uint_16>(t.size() > i * 2 + 1 ? t[i * 2] << 8 | t[i * 2 + 1]
                                                                     : 0);
            };
            colour.gray = sample(0);
            colour.red = sample(0), colour.green = sample(1), colour.blue = sample(2);
            png_set_tRNS(s.png, s.info, nullptr, 0, &colour);
        }
    }
    png_write_info(s.png, s.info);
    for (int y = 0; y < src.height; ++y) {
        // The cast only satisfies libpng's parameter type; writing does not change the rows.
        s.rows[y] = const_cast<png_bytep>(src.rows + src.rowBytes * y);
    }
    png_write_image(s.png, s.rows.get());
    png_write_end(s.png, nullptr);
    return true;
}

}  // namespace

int DecodePng(const uint8_t* data, size_t size, PngPicture* out) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return CDIB::kNotPng;
    DecodeState s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!s.png)
        return CDIB::kNoPngReader;
    s.info = png_create_info_struct(s.png);
    if (!s.info) {
        png_destroy_read_struct(&s.png, nullptr, nullptr);
        return CDIB::kNoPngInfo;
    }
    s.reader = MemoryReader{data, size, 0};
    s.out = out;
    const int result = ReadImage(s);
    png_destroy_read_struct(&s.png, &s.info, nullptr);
    // An error midway can leave a buffer partly filled, so the picture is emptied. The earlier
    // returns leave the caller's picture untouched.
    if (result != 0)
        *out = PngPicture{};
    return result;
}

std::vector<uint8_t> EncodePng(const PngSource& source) {
    std::vector<uint8_t> out;
    EncodeState s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!s.png)
        return out;
    s.info = png_create_info_struct(s.png);
    s.source = &source;
    s.out = &out;
    s.rows.reset(new png_bytep[source.height > 0 ? source.height : 1]);
    s.palette.reset(new png_color[source.palette.size() / 3 + 1]);
    const bool ok = s.info && WriteImage(s);
    png_destroy_write_struct(&s.png, &s.info);
    // Chunks written before an error are already in the vector, so failure is reported as an empty
    // result.
    if (!ok)
        out.clear();
    return out;
}
