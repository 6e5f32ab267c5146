/*
 * Keeps a 24-bit picture with a separate alpha plane, and supplies the clipping, blend tables and
 * format-converting copies that work on it. Reading fetches a file's bytes from an archive or the
 * start-up folder, picks the BMP or PNG decoder by name, allocates the pixel section, then fills
 * it and the alpha plane. m_created is set last, so it marks a complete picture, and a complete
 * picture refuses another decode until it is destroyed. The copies work on DeviceContext views and
 * cut their rectangles before touching pixels. The blend tables have to be built before bilinear
 * sampling gives meaningful results.
 */
#include "engine/dib.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>

#include "engine/archive_file.h"
#include "engine/bmp_codec.h"
#include "engine/direct_draw_surface.h"
#include "engine/draw.h"
#include "engine/error_log.h"
#include "engine/png_codec.h"
#include "engine/qlm_app.h"
#include "platform/backend.h"
#include "platform/cpu.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "velmora_engine/draw_texts.h"

// For a value x and weight y, BlendMul holds x * y / 255 rounded down and BlendComp what remains
// of x. Both are all zero until BuildBlendTables has run.
uint8_t BlendMul[256][256];
uint8_t BlendComp[256][256];
int g_bMMX = 0;

namespace {

// The folder pictures without an archive are read from: the application's start-up folder.
std::filesystem::path StartupFolder() {
    // With no base directory set, the folder is whatever the current directory is at the time of
    // the call.
    const std::string& base = CQLMApp::GetBaseDir();
    return base.empty() ? platform::CurrentDirectory() : std::filesystem::path(base);
}

}  // namespace

// Cuts a w x h rectangle at (x, y) to a surface of boundW x boundH. The offsets in the result tell
// how much was lost at the left and top, so a caller can advance its source by the same amount.
// Nothing visible, or a size not positive, gives false and a zeroed result.
bool ClipBltRect(int x, int y, int boundW, int boundH, int w, int h, ClippedRect* out) {
    // In 64 bits: positions and sizes come from scripts and layout tables.
    const int64_t x0 = x, y0 = y, w0 = w, h0 = h;
    if (w0 <= 0 || h0 <= 0 || boundW <= 0 || boundH <= 0 || x0 >= boundW || y0 >= boundH ||
        x0 + w0 - 1 < 0 || y0 + h0 - 1 < 0) {
        *out = ClippedRect{};
        return false;
    }
    // Both ends can be cut at once, the far overhang being measured from the uncut position: x -3,
    // width 10, bound 5 gives position 0, offset 3, width 7, then 7 - 2 = 5.
    int64_t cx = x0, ox = 0, cw = w0;
    if (x0 < 0)
        cx = 0, ox = -x0, cw = x0 + w0;
    if (x0 + w0 > boundW)
        cw -= x0 + w0 - boundW;
    int64_t cy = y0, oy = 0, ch = h0;
    if (y0 < 0)
        cy = 0, oy = -y0, ch = y0 + h0;
    if (y0 + h0 > boundH)
        ch -= y0 + h0 - boundH;
    *out = ClippedRect{static_cast<int>(cx), static_cast<int>(cy), static_cast<int>(ox),
                       static_cast<int>(oy), static_cast<int>(cw), static_cast<int>(ch)};
    return true;
}

// Cuts the source and destination rectangles each to its own surface, then intersects them in
// destination coordinates. (dstX, dstY) is where the corner of the uncut source rectangle lands,
// so a cut on either side moves both positions alike. Returns 1 with the out fields set, or 0 with
// all of them zero.
int CDIB::ClipBlit(BlitRecord* r) {
    r->outDstX = r->outDstY = r->outSrcX = r->outSrcY = r->outWidth = r->outHeight = 0;
    ClippedRect src, dst;
    if (!ClipBltRect(r->srcRectX, r->srcRectY, r->srcWidth, r->srcHeight, r->srcRectW, r->srcRectH,
                     &src)) {
        return 0;
    }
    if (!ClipBltRect(r->dstRectX, r->dstRectY, r->dstWidth, r->dstHeight, r->dstRectW, r->dstRectH,
                     &dst)) {
        return 0;
    }
    // The visible source part in destination coordinates, intersected with the visible
    // destination part.
    const int64_t mx = int64_t{r->dstX} + src.x - r->srcRectX;
    const int64_t my = int64_t{r->dstY} + src.y - r->srcRectY;
    const int64_t left = std::max<int64_t>(mx, dst.x);
    const int64_t top = std::max<int64_t>(my, dst.y);
    const int64_t right = std::min<int64_t>(mx + src.w, int64_t{dst.x} + dst.w);
    const int64_t bottom = std::min<int64_t>(my + src.h, int64_t{dst.y} + dst.h);
    if (right <= left || bottom <= top)
        return 0;
    r->outDstX = static_cast<int>(left);
    r->outDstY = static_cast<int>(top);
    // Steps back from destination to source: with srcRectX -2, width 8 and dstX 10, the first two
    // columns fall away, left becomes 12 and the source column is -2 + (12 - 10) = 0.
    r->outSrcX = static_cast<int>(r->srcRectX + (left - r->dstX));
    r->outSrcY = static_cast<int>(r->srcRectY + (top - r->dstY));
    r->outWidth = static_cast<int>(right - left);
    r->outHeight = static_cast<int>(bottom - top);
    return 1;
}

void CDIB::BuildBlendTables() {
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            BlendMul[x][y] = static_cast<uint8_t>(x * y / 255);
            // The remainder is taken from the same rounded product, so the two entries add up to
            // exactly x: 200 with weight 128 gives 100 and 100.
            BlendComp[x][y] = static_cast<uint8_t>(x - x * y / 255);
        }
    }
}

// Mixes the upper pair a, b and the lower pair c, d by fx, then the two results by fy. Both
// weights must lie in 0..255, as they index the tables. Products are rounded down, so `top` and
// `bottom` never pass 255 and can be indexes themselves. With a 100, b 200, fx 128 and fy 0 the
// result is 49 + 100 = 149.
void BilinearSample(uint8_t* out, int fx, int fy, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const int top = BlendMul[a][255 - fx] + BlendMul[b][fx];
    const int bottom = BlendMul[c][255 - fx] + BlendMul[d][fx];
    *out = static_cast<uint8_t>(BlendMul[top][255 - fy] + BlendMul[bottom][fy]);
}

namespace {

// Does no bounds checks of its own; the caller must pass rectangles already cut to both surfaces.
template <typename Dst, typename Src>
void ConvertRows(const DeviceContext& dst, int dx, int dy, const DeviceContext& src, int sx, int sy,
                 int w, int h) {
    for (int row = 0; row < h; ++row) {
        uint8_t* d = dst.Row(dy + row) + dx * Dst::kBytes;
        const uint8_t* s = src.Row(sy + row) + sx * Src::kBytes;
        if constexpr (Dst::kCode == Src::kCode ||
                      (Dst::kBytes == 3 && Src::kBytes == 3)) {  // 888 and the picture agree
            // memmove rather than memcpy, since source and destination may be the same memory and
            // a row may overlap itself.
            std::memmove(d, s, static_cast<size_t>(w) * Dst::kBytes);
        } else {
            for (int x = 0; x < w; ++x)
                Dst::Store(d + x * Dst::kBytes, Src::Load(s + x * Src::kBytes));
        }
    }
}

}  // namespace

// Copies without scaling, converting the pixel format where needed. Returns 1 when a view has no
// bits or nothing is visible, and 0 after a copy.
int CopyBits(const DeviceContext& dst, int dx, int dy, int w, int h, const DeviceContext& src,
             int sx, int sy) {
    if (!dst.bits || !src.bits)
        return 1;
    BlitRecord r;
    r.dstX = dx, r.dstY = dy;
    r.dstWidth = dst.width, r.dstHeight = dst.height;
    r.srcWidth = src.width, r.srcHeight = src.height;
    r.dstRectX = dx, r.dstRectY = dy, r.dstRectW = w, r.dstRectH = h;
    r.srcRectX = sx, r.srcRectY = sy, r.srcRectW = w, r.srcRectH = h;
    if (!CDIB::ClipBlit(&r))
        return 1;
    // The nested dispatches turn the two run-time format codes into types, so the pixel loop is
    // compiled for each pair and does not test formats per pixel.
    return pixel::Dispatch(dst.pixelFormat, 1, [&](auto dstTraits) {
        return pixel::Dispatch(src.pixelFormat, 1, [&](auto srcTraits) {
            ConvertRows<decltype(dstTraits), decltype(srcTraits)>(
                dst, r.outDstX, r.outDstY, src, r.outSrcX, r.outSrcY, r.outWidth, r.outHeight);
            return 0;
        });
    });
}

// Nearest-pixel scaling. Only the destination is clipped up front; source positions are checked
// one by one, and those outside the source leave the destination pixel unchanged.
void StretchBits(const DeviceContext& dst, int dx, int dy, int dw, int dh, const DeviceContext& src,
                 int sx, int sy, int sw, int sh) {
    if (!dst.bits || !src.bits || dw < 1 || dh < 1 || sw < 1 || sh < 1)
        return;
    ClippedRect visible;
    if (!ClipBltRect(dx, dy, dst.width, dst.height, dw, dh, &visible))
        return;
    pixel::Dispatch(dst.pixelFormat, 0, [&](auto dstTraits) {
        return pixel::Dispatch(src.pixelFormat, 0, [&](auto srcTraits) {
            using Dst = decltype(dstTraits);
            using Src = decltype(srcTraits);
            for (int row = 0; row < visible.h; ++row) {
                // The clipped offset is added before scaling, so a picture partly off the edge
                // keeps the same sampling as a whole one. Stretching 4 source rows to 10, row 7
                // reads 7 * 4 / 10 = 2.
                const int64_t srcY = sy + int64_t{visible.offY + row} * sh / dh;
                if (srcY < 0 || srcY >= src.height)
                    continue;
                uint8_t* d = dst.Row(visible.y + row);
                const uint8_t* s = src.Row(static_cast<int>(srcY));
                for (int col = 0; col < visible.w; ++col) {
                    const int64_t srcX = sx + int64_t{visible.offX + col} * sw / dw;
                    if (srcX < 0 || srcX >= src.width)
                        continue;
                    Dst::Store(d + (visible.x + col) * Dst::kBytes,
                               Src::Load(s + srcX * Src::kBytes));
                }
            }
            return 0;
        });
    });
}

CDIB::CDIB() {
    SetReceiverName("CDIB");
    // The flag is global, shared by all pictures, and stored again at each construction.
    g_bMMX = platform::HasMmx() ? 1 : 0;
}

CDIB::~CDIB() {
    Destroy();
    // Destroy returns early when there is neither a picture nor a section, so the alpha plane is
    // released here in its own right.
    m_alpha.Destroy();
}

// Allocates the zeroed pixel memory and sets the row pointers, sizes and context over it.
// m_created is left alone: the caller sets it once the alpha plane exists too.
bool CDIB::MakeSection(int width, int height) {
    if (!IsSanePictureSize(width, height))
        return false;
    const int stride = (width * 3 + 3) & ~3;
    try {
        // Two zeroed spare rows follow the picture, so sampling the lower neighbours of the last
        // row finds black inside the buffer. A 5 x 2 picture takes 16 * 4 = 64 bytes.
        m_section.assign(static_cast<size_t>(stride) * (height + 2), 0);
        m_rows.resize(height);
    } catch (const std::bad_alloc&) {
        // Reported as a picture that cannot be made, never thrown at the caller.
        m_section = {};
        m_rows = {};
        return false;
    }
    // m_bits, m_rows and m_hdc all point into m_section, so the vector must not be resized while
    // they are in use.
    m_bits = m_section.data();
    m_stride = stride;
    m_width = width;
    m_height = height;
    // Counts the pixel bytes without row padding or spare rows, so it is not the size of the
    // buffer.
    m_imageSize = width * height * 3;
    for (int i = 0; i < height; ++i)
        m_rows[i] = m_bits + static_cast<size_t>(i) * stride;
    m_hdc = DeviceContext{m_bits, width, height, stride, pixel::kCodeNone};
    return true;
}

int CDIB::Create(int width, int height, int planes, int bitsPerPixel) {
    // An existing picture is kept unchanged and answers 0, whatever size is asked for.
    if (m_created)
        return 0;
    if (planes != 1 || bitsPerPixel != 24 || !MakeSection(width, height))
        return kNoSection;
    if (m_alpha.Create(width, height) != 0) {
        Destroy();
        return kNoSection;
    }
    m_created = 1;
    return 0;
}

void CDIB::Destroy() {
    // Testing m_bits as well lets the creating methods clear up a half-made picture, whose
    // m_created is still 0.
    if (!m_created && !m_bits)
        return;
    m_alpha.Destroy();
    m_rows.clear();
    m_section.clear();
    // clear() alone keeps the capacity; this asks for the pixel memory to be given back.
    m_section.shrink_to_fit();
    m_bits = nullptr;
    m_hdc = DeviceContext{};
    m_stride = m_width = m_height = m_imageSize = 0;
    m_created = 0;
    m_fileName.clear();
}

int CDIB::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == platform::WM_PAINT && m_created) {
        // The picture is drawn first and then presented. Every message, handled or not, answers 0.
        ShowOnScreen(m_hdc, 0, 0, m_width, m_height, 0, 0);
        platform::Active().GetPresenter().Show();
    }
    return 0;
}

namespace {

// One row of 4-byte blue, green, red, alpha pixels into 3-byte pixels and, when `alpha` is
// given, alpha bytes.
void SplitBgraRow(const uint8_t* src, int width, uint8_t* bgr, uint8_t* alpha) {
    for (int x = 0; x < width; ++x, src += 4) {
        bgr[x * 3] = src[0];
        bgr[x * 3 + 1] = src[1];
        bgr[x * 3 + 2] = src[2];
        if (alpha)
            alpha[x] = src[3];
    }
}

}  // namespace

int CDIB::Decode(const uint8_t* data, size_t size, int isBmp) {
    // Checked before any decoding, so the present picture is not damaged; the caller must call
    // Destroy first to reuse the object.
    if (m_created)
        return kAlreadyCreated;
    return isBmp ? DecodeBmp(data, size) : DecodePng(data, size);
}

int CDIB::DecodeBmp(const uint8_t* data, size_t size) {
    BmpLayout layout;
    if (int r = ParseBmpHeader(data, size, &layout)) {
        // A picture of another depth is the caller's to report (with its name).
        if (r == kBadBmpHeader)
            g_ErrorLog().Print("CDIB::Decode bmp: the header does not match the %zu bytes", size);
        return r;
    }
    m_hasAlpha = 0;
    if (!MakeSection(layout.width, layout.height))
        return kNoSection;
    const int w = layout.width, h = layout.height;
    int alphaResult = 0;
    if (layout.bitsPerPixel == 24) {
        for (int i = 0; i < h; ++i) {
            // The file's first row is the bottom one and goes to row h - 1. The source steps by
            // the padded row size while only the 3 * w pixel bytes are copied.
            std::memcpy(m_rows[h - 1 - i], data + layout.pixelOffset + layout.rowBytes * i,
                        static_cast<size_t>(w) * 3);
        }
        if (layout.hasAlphaPlane) {
            m_hasAlpha = 1;
            alphaResult = m_alpha.CreateFromBottomUp(w, h, data + layout.alphaOffset);
        } else {
            alphaResult = m_alpha.Create(w, h);
        }
    } else {
        // The plane must exist before the loop, as each 4-byte row is split into colour and alpha
        // in one pass.
        alphaResult = m_alpha.Create(w, h);
        if (alphaResult == 0) {
            for (int i = 0; i < h; ++i) {
                SplitBgraRow(data + layout.pixelOffset + layout.rowBytes * i, w, m_rows[h - 1 - i],
                             m_alpha.GetRow(h - 1 - i));
            }
            m_hasAlpha = 1;
        }
    }
    if (alphaResult != 0) {
        // The section was already made, so a missing alpha plane undoes it and leaves the object
        // empty and ready for another try.
        Destroy();
        m_hasAlpha = 0;
        return kNoSection;
    }
    m_created = 1;
    return 0;
}

int CDIB::DecodePng(const uint8_t* data, size_t size) {
    PngPicture png;
    // The leading :: selects the codec's free function; without it the name would mean this
    // method.
    if (int r = ::DecodePng(data, size, &png))
        return r;
    if (!MakeSection(png.width, png.height) || m_alpha.Create(png.width, png.height) != 0) {
        Destroy();
        return kNoSection;
    }
    // A transparency chunk was expanded into the fourth bytes, but only an alpha channel of the
    // colour type reaches the plane; the stored pictures rely on that.
    if (!png.hasAlphaChannel)
        m_alpha.Fill(255);
    const size_t rowBytes = static_cast<size_t>(png.width) * 4;
    for (int y = 0; y < png.height; ++y) {
        // PNG rows arrive top-down and keep their index, unlike the BMP rows. A null alpha pointer
        // leaves the plane at the 255 filled in above.
        SplitBgraRow(png.bgra.get() + rowBytes * y, png.width, m_rows[y],
                     png.hasAlphaChannel ? m_alpha.GetRow(y) : nullptr);
    }
    // Set even without an alpha channel; the plane is then opaque throughout.
    m_hasAlpha = 1;
    m_created = 1;
    return 0;
}

int CDIB::WriteBMP(const std::string& path) const {
    if (!m_created)
        return 1;
    // The k24 variant stores colour only, so the alpha plane is not saved.
    const std::vector<uint8_t> file =
        EncodeBmp(BmpVariant::k24, m_width, m_height, m_bits, static_cast<size_t>(m_stride));
    return platform::WriteFileAtomic(path, file.data(), file.size()) ? 0 : 1;
}

int CDIB::StretchBltFrom(int dx, int dy, int dw, int dh, CDIB& source, int sx, int sy, int sw,
                         int sh) {
    if (dw < 1 || dh < 1 || sw < 1 || sh < 1)
        return 1;
    // Works on the colour contexts only, so neither alpha plane changes. A stretch that lies
    // wholly outside still answers 0.
    StretchBits(m_hdc, dx, dy, dw, dh, source.m_hdc, sx, sy, sw, sh);
    return 0;
}

uint8_t* CDIB::GetPixel(int x, int y) {
    if (!m_bits || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return nullptr;
    // Points at the pixel's three bytes, blue first, inside the section, so it is valid only until
    // the picture is destroyed.
    return m_rows[y] + x * 3;
}

int CDIB::CopyFromSurface(CDirectDrawSurface& surface) {
    // The sizes must match exactly, as the copy neither scales nor positions. The alpha plane
    // keeps its contents.
    if (surface.GetWidth() != m_width || surface.GetHeight() != m_height)
        return 1;
    DeviceContext dc;
    if (surface.GetDC(&dc) != 0)
        return 1;
    CopyBits(m_hdc, 0, 0, m_width, m_height, dc, 0, 0);
    surface.ReleaseDC(&dc);
    return 0;
}

namespace {

// PNG when the extension begins with ".png" in any case; everything else is read as BMP.
bool IsPngName(const std::string& name) {
    // The last dot decides and four characters are compared, so "a.PNGx" counts as PNG while
    // "a.png.bmp" is read as BMP.
    const size_t dot = name.rfind('.');
    return dot != std::string::npos &&
           platform::EqualsNoCase(std::string_view(name).substr(dot, 4), ".png");
}

}  // namespace

// Loads a named picture from the archive, or from the start-up folder when `archive` is null.
// Returns 1 if the bytes cannot be had, otherwise the result of Decode.
int CDIB::Read(const std::string& name, CArchiveFile* archive) {
    const int isBmp = IsPngName(name) ? 0 : 1;
    std::vector<uint8_t> data;
    if (archive) {
        uint32_t size = 0;
        if (archive->GetSize(name, size) != 1)
            return 1;
        // A created picture refuses the decode below and keeps the name of what it holds.
        if (!m_created)
            m_fileName = name.substr(0, platform::CutAtCharBoundary(name, 255));
        // Sized before the read, because the archive fills the vector it is given.
        data.resize(size);
        if (archive->Read(name, data) != 1)
            return 1;
        // The decoder knows no file name, so a wrong depth is logged here, where the name is
        // known.
        const int result = Decode(data.data(), data.size(), isBmp);
        if (result == kBadBmpDepth)
            g_ErrorLog().Print(draw_texts::kInvalidPictureFormat, name.c_str());
        return result;
    }
    // From the start-up folder. The name comes from game data: it is resolved inside the
    // folder (never above it, never by changing the current folder).
    const std::optional<std::vector<std::string>> parts = platform::SplitGameName(name);
    // A name that cannot be split gives no path, and the test below then returns before `parts` is
    // used.
    const std::optional<std::filesystem::path> path =
        parts ? platform::ResolveGamePath(StartupFolder(), name) : std::nullopt;
    if (!path || !platform::ReadWholeFile(*path, &data))
        return 1;
    if (!m_created)
        m_fileName = parts->back();
    return Decode(data.data(), data.size(), isBmp);
}
