/*
 * Tests CDIB, the 24-bit picture with a separate alpha plane, through its whole life: creating,
 * decoding BMP and PNG, writing, clipping, blending and stretching. The codec tests build known
 * pixels and alpha, encode them in memory, decode the bytes and compare the picture row by row, so
 * padding in the bitmap does not disturb the result. The damage tests start from a good file and
 * change one thing at a time, so that a failure code belongs to a single cause. The blend tables
 * and the MMX flag are shared by the process: tests that read the tables build them first, and the
 * MMX test removes its override at the end.
 */
#include "engine/dib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/bmp_codec.h"
#include "engine/error_log.h"
#include "engine/png_codec.h"
#include "platform/cpu.h"
#include "tests/platform/temp_folder.h"

namespace {

// A w x h picture whose every pixel is distinct: b = x * 10 + y, g = 100 + x, r = 200 + y.
std::vector<uint8_t> TestPixels(int w, int h) {
    // Rows are packed without padding, w * 3 bytes each. Encoders must therefore be given that
    // stride, and copies into a bitmap must go row by row.
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bgr[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<uint8_t>(x * 10 + y);
            p[1] = static_cast<uint8_t>(100 + x);
            p[2] = static_cast<uint8_t>(200 + y);
        }
    }
    return bgr;
}

// Values run 3, 20, 37 and so on, wrapping at 256. The largest picture that uses them has 24
// pixels, and up to there neither 0 nor 255 comes up, so real alpha cannot be mistaken for a
// cleared or an opaque plane.
std::vector<uint8_t> TestAlpha(int w, int h) {
    std::vector<uint8_t> a(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<uint8_t>(i * 17 + 3);
    return a;
}

// The loops take their size from the decoded picture, so bgr must hold at least that many packed
// pixels. The fatal check stops at the first wrong pixel, but it leaves only this helper; the
// calling test goes on.
void ExpectPixels(const CDIB& dib, const std::vector<uint8_t>& bgr) {
    for (int y = 0; y < dib.GetHeight(); ++y) {
        for (int x = 0; x < dib.GetWidth(); ++x) {
            const uint8_t* got = dib.GetRow(y) + x * 3;
            const uint8_t* want = &bgr[(static_cast<size_t>(y) * dib.GetWidth() + x) * 3];
            ASSERT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2])
                << "pixel " << x << "," << y;
        }
    }
}

// Joins the rows without relying on the plane's stride, so the result compares directly with a
// packed vector. A plane with no rows gives an empty vector.
std::vector<uint8_t> PlaneBytes(const CAlphaPlane& plane) {
    std::vector<uint8_t> out;
    for (int y = 0; y < plane.GetHeight(); ++y) {
        out.insert(out.end(), plane.GetRow(y), plane.GetRow(y) + plane.GetWidth());
    }
    return out;
}

TEST(DibBmp, VariantsDecodeToPixelsAndAlpha) {
    // The widths give pixel rows of 3, 6, 9, 15 and 24 bytes, which need 1, 2, 3, 1 and 0 bytes of
    // padding to reach a multiple of 4. Each possible padding length is thus covered.
    for (int w : {1, 2, 3, 5, 8}) {
        const int h = 3;
        const auto bgr = TestPixels(w, h);
        const auto alpha = TestAlpha(w, h);
        struct Case {
            BmpVariant variant;
            int hasAlpha;
            bool planeFromFile;
        } cases[] = {
            {BmpVariant::k24, 0, false},
            {BmpVariant::k24WithAlphaPlane, 1, true},
            {BmpVariant::k32, 1, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "width " << w << " variant " << static_cast<int>(c.variant));
            // Alpha is passed for k24 too, although that variant does not store it; the decoded
            // plane must then be zero instead of a copy of these bytes.
            const auto file = EncodeBmp(c.variant, w, h, bgr.data(), w * 3, alpha.data(), w);
            CDIB dib;
            // The last argument picks the decoder: the tests pass 1 for BMP data and 0 for PNG
            // data.
            ASSERT_EQ(dib.Decode(file.data(), file.size(), 1), 0);
            EXPECT_EQ(dib.GetWidth(), w);
            EXPECT_EQ(dib.GetHeight(), h);
            EXPECT_EQ(dib.GetStride() % 4, 0);
            EXPECT_EQ(dib.HasAlpha(), c.hasAlpha);
            ExpectPixels(dib, bgr);
            // The plane exists at full size even when HasAlpha() is 0, so its content has to be
            // checked separately from the flag.
            EXPECT_EQ(PlaneBytes(dib.GetAlpha()),
                      c.planeFromFile ? alpha : std::vector<uint8_t>(alpha.size(), 0));
            // The two spare rows exist and stay zero.
            const uint8_t* spare = dib.GetBits() + static_cast<size_t>(dib.GetStride()) * h;
            EXPECT_EQ(std::count(spare, spare + dib.GetStride() * 2, 0), dib.GetStride() * 2);
        }
    }
}

// A 2 x 2 file written out by hand, not by our writer, so that the reader and the writer
// cannot both turn the picture upside down (or swap blue and red) unseen: rows are stored
// from the bottom up, each padded to 4 bytes, pixels as blue, green, red. The picture is red,
// green over blue, white.
TEST(DibBmp, AHandWrittenFileReadsTopDownAndOurWriterWritesItsRows) {
    // The headers take 14 + 40 = 54 bytes. A row has 2 * 3 = 6 pixel bytes and 2 of padding, so
    // two rows add 16 and the file ends at 70, the size stored at offset 2.
    const std::vector<uint8_t> file = {
        'B', 'M', 70,   0, 0,    0, 0, 0,    0, 0, 54,   0,    0,    0,  // file header: size,
                                                                         // reserved, pixels
        40,  0,   0,    0, 2,    0, 0, 0,    2, 0, 0,    0,    1,    0, 24, 0,  // info: width,
                                                                                // height, planes,
                                                                                // bits
        0,   0,   0,    0, 16,   0, 0, 0,    0, 0, 0,    0,    0,    0, 0,  0, 0,
        0,   0,   0,    0, 0,    0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,  // the bottom row: blue,
                                                                            // white
        0,   0,   0xFF, 0, 0xFF, 0, 0, 0,  // the top row: red, green
    };
    ASSERT_EQ(file.size(), 70u);
    // The same picture in the order CDIB keeps it: top row first, no padding, blue before green
    // before red.
    const std::vector<uint8_t> topDown = {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF};
    CDIB dib;
    ASSERT_EQ(dib.Decode(file.data(), file.size(), 1), 0);
    ASSERT_EQ(dib.GetWidth(), 2);
    ASSERT_EQ(dib.GetHeight(), 2);
    ExpectPixels(dib, topDown);

    const std::vector<uint8_t> written = EncodeBmp(BmpVariant::k24, 2, 2, topDown.data(), 6);
    BmpLayout layout;
    ASSERT_EQ(ParseBmpHeader(written.data(), written.size(), &layout), 0);
    // Guards the comparison below, which reads 16 bytes from the pixel offset and would otherwise
    // run past the end of a short file.
    ASSERT_GE(written.size(), layout.pixelOffset + 16);
    // Compares just the pixel rows, found through the written file's own offset, so header fields
    // may differ from the handwritten ones.
    EXPECT_TRUE(std::equal(file.begin() + 54, file.end(), written.begin() + layout.pixelOffset));
}

// A valid 3x2 24-bit file with an alpha plane, to damage field by field.
std::vector<uint8_t> GoodBmp() {
    const auto bgr = TestPixels(3, 2);
    const auto alpha = TestAlpha(3, 2);
    return EncodeBmp(BmpVariant::k24WithAlphaPlane, 3, 2, bgr.data(), 9, alpha.data(), 3);
}

// Stores v with the low byte first, as BMP fields are. Writing 0x40000000 gives 0, 0, 0, 0x40. The
// vector must already reach at + 4, because nothing is checked here.
void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The offsets are those of the BMP headers: 10 for the pixel offset, 14 for the info header's
// size, 18 for width, 22 for height and 28 for bits a pixel. A width of 0x40000000 would need
// 3,221,225,472 bytes a row, more than a signed 32-bit integer holds. A height of 40 needs 40 rows
// of 12 bytes, far more than the file has.
TEST(DibBmp, DamagedHeadersFailWithTheirOwnCode) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
        int result;
    } cases[] = {
        {"shorter than the headers", [](std::vector<uint8_t>& f) { f.resize(40); },
         CDIB::kBadBmpHeader},
        {"16 bits a pixel", [](std::vector<uint8_t>& f) { f[28] = 16; }, CDIB::kBadBmpDepth},
        {"old small info header", [](std::vector<uint8_t>& f) { Put32(f, 14, 12); },
         CDIB::kBadBmpHeader},
        {"width 0", [](std::vector<uint8_t>& f) { Put32(f, 18, 0); }, CDIB::kBadBmpHeader},
        {"negative height", [](std::vector<uint8_t>& f) { Put32(f, 22, 0xFFFFFFFE); },
         CDIB::kBadBmpHeader},
        {"huge width", [](std::vector<uint8_t>& f) { Put32(f, 18, 0x40000000); },
         CDIB::kBadBmpHeader},
        {"rows beyond the end", [](std::vector<uint8_t>& f) { Put32(f, 22, 40); },
         CDIB::kBadBmpHeader},
        {"offset beyond the end", [](std::vector<uint8_t>& f) { Put32(f, 10, 0xFFFFFF00); },
         CDIB::kBadBmpHeader},
        {"alpha plane cut short", [](std::vector<uint8_t>& f) { f.pop_back(); },
         CDIB::kBadBmpHeader},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so one change cannot hide behind an earlier one.
        auto file = GoodBmp();
        c.damage(file);
        // Replaces the last log message, so that the prefix check below cannot pass on a message
        // left by the previous case.
        g_ErrorLog().Print("before");
        CDIB dib;
        EXPECT_EQ(dib.Decode(file.data(), file.size(), 1), c.result) << c.what;
        EXPECT_FALSE(dib.IsCreated()) << c.what;
        // A damaged header says so in the log; the depth is reported by the reader.
        if (c.result == CDIB::kBadBmpHeader) {
            // Searching backwards from position 0 can match at the start alone, which makes this a
            // "starts with" test: 0 on a match, npos otherwise.
            EXPECT_EQ(g_ErrorLog().GetLastMessage().rfind("CDIB::Decode bmp", 0), 0u) << c.what;
        }
    }
}

TEST(DibBmp, WrittenWithoutAlphaBytesTheStoredAlphaIsOpaque) {
    const auto bgr = TestPixels(3, 2);
    for (BmpVariant variant : {BmpVariant::k24WithAlphaPlane, BmpVariant::k32}) {
        // Leaving out the alpha pointer must store 255 for each pixel in both layouts, so an
        // ordinary picture does not come back fully transparent.
        const auto file = EncodeBmp(variant, 3, 2, bgr.data(), 9);
        CDIB dib;
        ASSERT_EQ(dib.Decode(file.data(), file.size(), 1), 0);
        ExpectPixels(dib, bgr);
        EXPECT_EQ(PlaneBytes(dib.GetAlpha()), std::vector<uint8_t>(6, 255));
    }
}

TEST(DibBmp, ReservedWordZeroReadsWithoutAlphaEvenWithTrailingBytes) {
    auto file = GoodBmp();
    // Clears the low byte of the reserved word at offset 6. The alpha bytes stay at the end of the
    // file, which shows that this word, not the file's length, decides whether they are read.
    file[6] = 0;
    CDIB dib;
    ASSERT_EQ(dib.Decode(file.data(), file.size(), 1), 0);
    EXPECT_EQ(dib.HasAlpha(), 0);
    EXPECT_EQ(PlaneBytes(dib.GetAlpha()), std::vector<uint8_t>(6, 0));
}

TEST(Dib, DecodeOnACreatedPictureChangesNothing) {
    CDIB dib;
    ASSERT_EQ(dib.Create(4, 4, 1, 24), 0);
    // A mark in the pixels, so the test sees a cleared or replaced buffer as well as a changed
    // size.
    dib.GetPixel(1, 1)[0] = 77;
    const auto file = GoodBmp();
    EXPECT_EQ(dib.Decode(file.data(), file.size(), 1), CDIB::kAlreadyCreated);
    EXPECT_EQ(dib.GetWidth(), 4);
    EXPECT_EQ(dib.GetPixel(1, 1)[0], 77);
    // Create on a created picture keeps it too.
    EXPECT_EQ(dib.Create(9, 9, 1, 24), 0);
    // Create answers 0 here although the asked size is ignored, so a caller cannot take 0 as proof
    // that the picture has the new size.
    EXPECT_EQ(dib.GetWidth(), 4);
}

TEST(Dib, CreateAndDestroyCycle) {
    CDIB dib;
    EXPECT_EQ(dib.GetFileName(), "none");
    // Neither refusal may leave a half-made picture: the valid Create that follows must still
    // start from an empty object.
    EXPECT_EQ(dib.Create(0, 5, 1, 24), CDIB::kNoSection);
    EXPECT_EQ(dib.Create(5, 3, 1, 32), CDIB::kNoSection);
    ASSERT_EQ(dib.Create(5, 3, 1, 24), 0);
    // Five pixels take 15 bytes, rounded up to 16.
    EXPECT_EQ(dib.GetStride(), 16);
    EXPECT_EQ(dib.GetAlpha().GetWidth(), 5);
    EXPECT_EQ(dib.HasAlpha(), 0);
    // Column 5 is the first one past the right edge; coordinates outside the picture give null and
    // not an address in the padding or a neighbouring row.
    EXPECT_EQ(dib.GetPixel(5, 0), nullptr);
    EXPECT_EQ(dib.GetPixel(0, -1), nullptr);
    // Row 2 starts at 2 * 16 = 32 and pixel 4 lies 4 * 3 = 12 bytes further on.
    EXPECT_EQ(dib.GetPixel(4, 2), dib.GetBits() + 2 * 16 + 12);
    dib.Destroy();
    EXPECT_FALSE(dib.IsCreated());
    EXPECT_EQ(dib.GetBits(), nullptr);
    EXPECT_FALSE(dib.GetAlpha().IsCreated());
    // Destroy has to bring back the empty state fully, because Decode refuses a picture that is
    // still created.
    const auto file = GoodBmp();
    EXPECT_EQ(dib.Decode(file.data(), file.size(), 1), 0);
}

// PNG rows as libpng wants them, for a w x h picture of `colorType` and `depth`.
struct PngCase {
    const char* what;
    // The PNG colour type number: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA.
    int colorType;
    int depth;
    // Has an effect for palette pictures alone; MakePng ignores it for the other colour types.
    bool trns;
    bool interlaced;
};

// Builds the packed samples and the expected result in one pass, pixel by pixel. Each sample value
// goes into the row at the file's depth, and its 8-bit equivalent goes into the expected arrays,
// so the decoder is checked against values worked out without it.
std::vector<uint8_t> MakePng(const PngCase& c, int w, int h, std::vector<uint8_t>* expectBgr,
                             std::vector<uint8_t>* expectAlpha) {
    const int channels = c.colorType == 0 || c.colorType == 3 ? 1
                         : c.colorType == 4                   ? 2
                         : c.colorType == 2                   ? 3
                                                              : 4;
    // Rounds up to whole bytes, because samples may be smaller than a byte: 7 pixels of 4 bits are
    // 28 bits, so 4 bytes; 5 pixels of 1 bit take 1 byte.
    const size_t rowBytes = (static_cast<size_t>(w) * channels * c.depth + 7) / 8;
    // The zero fill matters, since samples of up to 8 bits are merged in with OR.
    std::vector<uint8_t> rows(rowBytes * h, 0);
    expectBgr->assign(static_cast<size_t>(w) * h * 3, 0);
    // Opaque unless the colour type has its own alpha channel, which overwrites these values
    // below.
    expectAlpha->assign(static_cast<size_t>(w) * h, 255);
    PngSource src;
    src.width = w, src.height = h, src.bitDepth = c.depth, src.colorType = c.colorType;
    src.interlaced = c.interlaced;
    const int maxSample = (1 << c.depth) - 1;
    if (c.colorType == 3) {
        for (int i = 0; i <= maxSample; ++i) {
            // Entries are stored red, green, blue. The products wrap at 256, so entry 100 gets a
            // red of 300 - 256 = 44; the expected pixels are read back from this table and wrap
            // along with it.
            src.palette.insert(src.palette.end(),
                               {static_cast<uint8_t>(i * 3), static_cast<uint8_t>(i * 5),
                                static_cast<uint8_t>(255 - i)});
        }
        // Gives the first three entries alpha 0, 10 and 20, while the expected plane stays at 255.
        if (c.trns)
            src.transparency = {0, 10, 20};
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            uint8_t* want = &(*expectBgr)[i * 3];
            // Write the sample value v (of the file's depth) of channel ch.
            auto put = [&](int ch, int v) {
                // The sample's position in bits from the start of the row. With 4 bits and one
                // channel, x = 3 gives bit 12, the second half of byte 1.
                const size_t bit = (static_cast<size_t>(x) * channels + ch) * c.depth;
                uint8_t* row = &rows[rowBytes * y];
                if (c.depth == 16) {
                    // PNG stores 16-bit samples with the high byte first.
                    row[bit / 8] = static_cast<uint8_t>(v >> 8);
                    row[bit / 8 + 1] = static_cast<uint8_t>(v);
                } else {
                    // Small samples fill a byte from its high end. At 2 bits, pixel 0 is shifted
                    // by 6 and pixel 3 by 0; at 8 bits the shift is 0.
                    row[bit / 8] |= static_cast<uint8_t>(v << (8 - c.depth - bit % 8));
                }
            };
            // The 8-bit value a sample becomes: low depths are scaled up, 16 bits cut to the
            // high byte.
            auto to8 = [&](int v) {
                // A 2-bit sample of 2 becomes 2 * 255 / 3 = 170, and the largest sample becomes
                // 255 at each depth.
                return c.depth == 16 ? v >> 8 : c.depth == 8 ? v : v * 255 / maxSample;
            };
            // Spreads the samples over the depth's range: at 8 bits they start 11, 48, 85, at 1
            // bit 1, 0, 1. Neighbouring pixels differ, so a shifted or repeated sample shows.
            const int v = static_cast<int>((i * 37 + 11) % (maxSample + 1));
            switch (c.colorType) {
                case 0:
                case 4:
                    put(0, v);
                    want[0] = want[1] = want[2] = static_cast<uint8_t>(to8(v));
                    if (c.colorType == 4) {
                        // The complement of the grey value, so swapped channels do not go
                        // unnoticed.
                        const int a = maxSample - v;
                        put(1, a);
                        (*expectAlpha)[i] = static_cast<uint8_t>(to8(a));
                    }
                    break;
                case 3:
                    put(0, v);
                    // The palette holds red first and the picture blue first, hence the reversed
                    // indexes.
                    want[0] = src.palette[v * 3 + 2];
                    want[1] = src.palette[v * 3 + 1];
                    want[2] = src.palette[v * 3];
                    break;
                default: {
                    // The three channels follow different formulas so that a swap is seen: at 8
                    // bits, v = 48 gives red 48, green 207 and blue 336 - 256 = 80.
                    const int r = v, g = maxSample - v, b = (v * 7) % (maxSample + 1);
                    put(0, r), put(1, g), put(2, b);
                    want[0] = static_cast<uint8_t>(to8(b));
                    want[1] = static_cast<uint8_t>(to8(g));
                    want[2] = static_cast<uint8_t>(to8(r));
                    if (c.colorType == 6) {
                        const int a = (v * 3) % (maxSample + 1);
                        put(3, a);
                        (*expectAlpha)[i] = static_cast<uint8_t>(to8(a));
                    }
                }
            }
        }
    }
    // src borrows this buffer, so rows has to stay alive and unchanged until EncodePng returns.
    src.rows = rows.data();
    src.rowBytes = rowBytes;
    return EncodePng(src);
}

TEST(DibPng, EveryKindDecodesToBgrAndAlpha) {
    const PngCase cases[] = {
        {"rgb", 2, 8, false, false},
        {"rgba", 6, 8, false, false},
        {"rgb 16-bit", 2, 16, false, false},
        {"rgba 16-bit", 6, 16, false, false},
        {"grey", 0, 8, false, false},
        {"grey 1-bit", 0, 1, false, false},
        {"grey 2-bit", 0, 2, false, false},
        {"grey 4-bit", 0, 4, false, false},
        {"grey 16-bit", 0, 16, false, false},
        {"grey and alpha", 4, 8, false, false},
        {"palette 8-bit", 3, 8, false, false},
        {"palette 4-bit", 3, 4, false, false},
        {"palette 1-bit", 3, 1, false, false},
        // The transparency chunk reaches no plane: the colour type has no alpha channel.
        {"palette with transparency", 3, 8, true, false},
        {"interlaced rgba", 6, 8, false, true},
    };
    for (const PngCase& c : cases) {
        // With low depths these widths leave the last byte of a row partly filled, which a decoder
        // counting whole bytes would get wrong.
        for (int w : {1, 5, 7}) {
            SCOPED_TRACE(testing::Message() << c.what << " width " << w);
            std::vector<uint8_t> bgr, alpha;
            const auto file = MakePng(c, w, 3, &bgr, &alpha);
            ASSERT_FALSE(file.empty());
            CDIB dib;
            ASSERT_EQ(dib.Decode(file.data(), file.size(), 0), 0);
            EXPECT_EQ(dib.GetWidth(), w);
            EXPECT_EQ(dib.GetHeight(), 3);
            // The same rounding as for BMP: 5 pixels are 15 bytes, (15 + 3) / 4 * 4 = 16.
            EXPECT_EQ(dib.GetStride(), (w * 3 + 3) / 4 * 4);
            // A decoded PNG reports alpha even when its colour type has none; the plane is then
            // filled with 255, unlike a plain 24-bit BMP, whose plane is 0.
            EXPECT_EQ(dib.HasAlpha(), 1);
            ExpectPixels(dib, bgr);
            EXPECT_EQ(PlaneBytes(dib.GetAlpha()), alpha);
        }
    }
}

std::vector<uint8_t> GoodPng() {
    std::vector<uint8_t> bgr, alpha;
    // Large enough, at 16 x 16, for the cuts and byte changes of the damage test; the expected
    // arrays are thrown away.
    return MakePng({"rgba", 6, 8, false, false}, 16, 16, &bgr, &alpha);
}

TEST(DibPng, DamagedFilesFailAndLeaveThePictureEmpty) {
    const auto good = GoodPng();
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        int result;
    };
    // The signature takes 8 bytes and the header chunk the next 25, up to offset 33, so a cut at
    // 20 falls inside that chunk. Dropping 30 bytes at the end removes the 12-byte end chunk and
    // 18 bytes before it.
    std::vector<Case> cases = {
        {"empty", {}, CDIB::kNotPng},
        {"a BMP", GoodBmp(), CDIB::kNotPng},
        {"signature only", {good.begin(), good.begin() + 8}, CDIB::kPngDamaged},
        {"cut in the header", {good.begin(), good.begin() + 20}, CDIB::kPngDamaged},
        {"cut in the image data", {good.begin(), good.end() - 30}, CDIB::kPngDamaged},
    };
    auto garbled = good;
    garbled[40] ^= 0xFF;  // inside the image data: its checksum no longer matches
    cases.push_back({"garbled data", garbled, CDIB::kPngDamaged});
    auto huge = good;
    // Width 100000 in the header, with a matching checksum so that only the size is wrong.
    huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xA0;
    // A PNG checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12. It is stored at 29, high byte first.
    const uLong crc = crc32(0, huge.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    cases.push_back({"too wide", huge, CDIB::kPngDamaged});
    for (const Case& c : cases) {
        CDIB dib;
        EXPECT_EQ(dib.Decode(c.data.data(), c.data.size(), 0), c.result) << c.what;
        // A failure may come after the decoder has begun its work, so the test also asks that no
        // buffer or created state is left behind.
        EXPECT_FALSE(dib.IsCreated()) << c.what;
        EXPECT_EQ(dib.GetBits(), nullptr) << c.what;
    }
}

TEST(Dib, WriteBmpSizesFollowTheRowStrideAndReadBack) {
    const int w = 5, h = 3;  // 15 bytes of pixels a row, 16 stored
    CDIB dib;
    ASSERT_EQ(dib.Create(w, h, 1, 24), 0);
    const auto bgr = TestPixels(w, h);
    // Copied row by row because the packed source has 15 bytes a row and the bitmap 16.
    for (int y = 0; y < h; ++y)
        std::memcpy(dib.GetRow(y), &bgr[y * w * 3], w * 3);
    platform::testing::TempFolder folder;
    const auto path = folder.path() / "velmora_dib_write.bmp";
    ASSERT_EQ(dib.WriteBMP(path.string()), 0);
    std::ifstream in(path, std::ios::binary);
    // The empty braces stand for the end-of-stream iterator, so the whole file is read.
    std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(file.size(), 54u + 16 * 3);
    auto u32 = [&](size_t at) {
        // Joins four bytes, low byte first, as the BMP header stores its numbers.
        return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24;
    };
    EXPECT_EQ(u32(2), 54 + 48);  // file size
    EXPECT_EQ(u32(10), 54);
    EXPECT_EQ(u32(34), 48);  // image size
    CDIB back;
    ASSERT_EQ(back.Decode(file.data(), file.size(), 1), 0);
    ExpectPixels(back, bgr);
    // A path that cannot be opened gives 1 instead of a crash or a false success.
    EXPECT_EQ(dib.WriteBMP("/nonexistent-folder/x.bmp"), 1);
}

// Cutting an edge of one bitmap moves the other by the same amount. With source x -5, destination
// x 10 and width 20, the first 5 columns go: source 0, destination 15, width 15. In the case of a
// part off the destination, x 85 moves to 95 and the width of 10 left is cut to 5 at the edge,
// 100. The far-out x lies 47 below the largest int, so adding the width of 100 would overflow.
TEST(DibClip, OverhangsOnEverySide) {
    // Destination and source bitmaps 100 x 80 and 50 x 40; a blit of w x h from (sx, sy) to
    // (dx, dy).
    struct Case {
        const char* what;
        int dx, dy, sx, sy, w, h;
        // The expected answer and output rectangle; a blit with nothing to draw must answer 0 and
        // have zeros in its outputs.
        int visible, outDx, outDy, outSx, outSy, outW, outH;
    } cases[] = {
        {"inside", 10, 10, 5, 5, 20, 20, 1, 10, 10, 5, 5, 20, 20},
        {"destination left and top", -10, -10, 0, 0, 20, 20, 1, 0, 0, 10, 10, 10, 10},
        {"destination right and bottom", 90, 75, 0, 0, 20, 20, 1, 90, 75, 0, 0, 10, 5},
        {"source left and top", 10, 10, -5, -8, 20, 20, 1, 15, 18, 0, 0, 15, 12},
        {"source right and bottom", 0, 0, 40, 30, 20, 20, 1, 0, 0, 40, 30, 10, 10},
        {"both sides overhang", -5, 0, -5, 0, 20, 10, 1, 0, 0, 0, 0, 15, 10},
        {"wholly left of the destination", -20, 0, 0, 0, 20, 10, 0, 0, 0, 0, 0, 0, 0},
        {"wholly below the source", 0, 0, 0, 40, 10, 10, 0, 0, 0, 0, 0, 0, 0},
        {"zero width", 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0},
        {"negative height", 0, 0, 0, 0, 10, -1, 0, 0, 0, 0, 0, 0, 0},
        {"source clip leaves a part off the destination", 85, 0, -10, 0, 20, 5, 1, 95, 0, 0, 0, 5,
         5},
        {"far out coordinates", 2147483600, 0, 0, 0, 100, 10, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        BlitRecord r;
        r.dstX = c.dx, r.dstY = c.dy;
        r.dstWidth = 100, r.dstHeight = 80;
        r.srcWidth = 50, r.srcHeight = 40;
        // Source and destination rectangles get the same size, as clipping here involves no
        // scaling.
        r.dstRectX = c.dx, r.dstRectY = c.dy, r.dstRectW = c.w, r.dstRectH = c.h;
        r.srcRectX = c.sx, r.srcRectY = c.sy, r.srcRectW = c.w, r.srcRectH = c.h;
        EXPECT_EQ(CDIB::ClipBlit(&r), c.visible) << c.what;
        EXPECT_EQ(
            (std::vector<int>{r.outDstX, r.outDstY, r.outSrcX, r.outSrcY, r.outWidth, r.outHeight}),
            (std::vector<int>{c.outDx, c.outDy, c.outSx, c.outSy, c.outW, c.outH}))
            << c.what;
    }
}

TEST(BlendTables, Identities) {
    CDIB::BuildBlendTables();
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(BlendMul[255][v], v);
        EXPECT_EQ(BlendMul[0][v], 0);
        EXPECT_EQ(BlendComp[v][0], v);
        EXPECT_EQ(BlendComp[v][255], 0);
        for (int a = 0; a < 256; ++a) {
            ASSERT_EQ(BlendMul[v][a], BlendMul[a][v]);
            // BlendComp holds what the rounded-down product leaves over, so the two parts add up
            // to v without a rounding loss: for v = 17 and a = 128, 8 + 9 = 17. Blending a colour
            // with itself therefore keeps it.
            ASSERT_EQ(BlendMul[v][a] + BlendComp[v][a], v);
            ASSERT_EQ(BlendMul[v][a], v * a / 255);
        }
    }
    // A table blend lands on d at a = 0 and on s at a = 255.
    for (int d : {0, 17, 255}) {
        for (int s : {0, 200, 255}) {
            EXPECT_EQ(BlendMul[s][0] + BlendComp[d][0], d);
            EXPECT_EQ(BlendMul[s][255] + BlendComp[d][255], s);
        }
    }
}

// The arguments a, b, c, d are the top-left, top-right, bottom-left and bottom-right samples. In
// the middle case the top pair 0 and 255 mixes to 128, the bottom pair stays 255, and mixing these
// gives 63 + 128 = 191.
TEST(BlendTables, BilinearSampleCornersAndMiddle) {
    CDIB::BuildBlendTables();
    struct Case {
        int fx, fy;
        uint8_t a, b, c, d;
        uint8_t expected;
    } cases[] = {
        {0, 0, 10, 20, 30, 40, 10},           // the top-left corner
        {255, 255, 10, 20, 30, 40, 40},       // the bottom-right corner
        {255, 0, 0, 200, 0, 0, 200},          // the top-right corner
        {128, 128, 0, 255, 255, 255, 191},    // 128 * 127 / 255 + 128
        {100, 155, 255, 255, 255, 255, 255},  // the two halves add up without overflow
    };
    for (const Case& c : cases) {
        uint8_t out = 0;
        BilinearSample(&out, c.fx, c.fy, c.a, c.b, c.c, c.d);
        EXPECT_EQ(out, c.expected) << c.fx << "," << c.fy;
    }
}

TEST(Dib, StretchBltFromScalesAndRefusesEmptySizes) {
    CDIB src, dst;
    ASSERT_EQ(src.Create(2, 2, 1, 24), 0);
    ASSERT_EQ(dst.Create(4, 4, 1, 24), 0);
    for (int i = 0; i < 4; ++i)
        src.GetPixel(i % 2, i / 2)[0] = static_cast<uint8_t>(10 + i);
    // Doubling the size repeats each source pixel as a 2 x 2 block without blending: destination
    // (3, 1) takes source (1, 0), which holds 11.
    EXPECT_EQ(dst.StretchBltFrom(0, 0, 4, 4, src, 0, 0, 2, 2), 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.GetPixel(x, y)[0], 10 + (y / 2) * 2 + x / 2);
    }
    // An empty or negative size on either side is refused with 1.
    EXPECT_EQ(dst.StretchBltFrom(0, 0, 0, 4, src, 0, 0, 2, 2), 1);
    EXPECT_EQ(dst.StretchBltFrom(0, 0, 4, 4, src, 0, 0, 0, 2), 1);
    EXPECT_EQ(dst.StretchBltFrom(0, 0, 4, 4, src, 0, 0, 2, -1), 1);
}

TEST(Dib, EveryConstructionSetsTheMmxFlagAgain) {
    for (bool forced : {false, true}) {
        // The constructor reads the platform's answer anew, so the override must be in place
        // before the picture is made.
        platform::OverrideMmx(forced);
        CDIB dib;
        EXPECT_EQ(g_bMMX, forced ? 1 : 0);
        EXPECT_EQ(dib.IsMMX(), g_bMMX);
    }
    // Removes the override, which would otherwise last into later tests; the new picture below
    // then brings g_bMMX back to the processor's real value.
    platform::OverrideMmx(std::nullopt);
    CDIB dib;
    EXPECT_EQ(g_bMMX, platform::HasMmx() ? 1 : 0);
}

}  // namespace
