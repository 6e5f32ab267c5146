/*
 * Holds a drawing surface in one of two forms, chosen by m_pixelFormat. With kCodeNone the surface
 * is its CDIB base, a 24-bit picture; with any other code the pixels live in a DisplaySurface
 * reached through m_pDDS, and size and pitch come from m_desc instead of the base's fields.
 * Creating and loading both go through MakePixels, after which Lock or GetDC gives access for
 * drawing. A DisplaySurface remembers the display's epoch when it was made, and a later mismatch
 * means it is lost until Restore succeeds or the manager rebuilds it.
 */
#include "engine/direct_draw_surface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/direct_draw_manager.h"
#include "engine/error_log.h"
#include "engine/qlm_app.h"
#include "platform/messages.h"
#include "platform/presenter.h"

// Gives null for a code without a name, so a caller that prints the result has to rule those codes
// out first, as Restore does with its switch.
const char* DisplayErrorName(int code) {
    switch (code) {
        case kDDErrGeneric:
            return "DDERR_GENERIC";
        case kDDErrUnsupported:
            return "DDERR_UNSUPPORTED";
        case kDDErrOutOfMemory:
            return "DDERR_OUTOFMEMORY";
        case kDDErrInvalidParams:
            return "DDERR_INVALIDPARAMS";
        case kDDErrInvalidObject:
            return "DDERR_INVALIDOBJECT";
        case kDDErrNoExclusiveMode:
            return "DDERR_NOEXCLUSIVEMODE";
        case kDDErrWrongMode:
            return "DDERR_WRONGMODE";
        case kDDErrImplicitlyCreated:
            return "DDERR_IMPLICITLYCREATED";
        case kDDErrSurfaceLost:
            return "DDERR_SURFACELOST";
        default:
            return nullptr;
    }
}

// A surface without a display never counts as lost.
bool DisplaySurface::IsLost() const {
    return display && epoch != display->SurfaceEpoch();
}

// On failure returns null with the reason in *error; on success *error is left alone. `height`
// includes any spare rows, so these count toward the size limit too. The size check also keeps the
// pitch arithmetic within int. The pitch rounds up to 16: 101 pixels of 2 bytes take 202 bytes,
// and (202 + 15) & ~15 gives 208.
std::unique_ptr<DisplaySurface> MakeDisplaySurface(platform::Presenter* display, int width,
                                                   int height, int code, int* error) {
    if (!display) {
        *error = kDDErrInvalidObject;
        return nullptr;
    }
    const int bytes = pixel::BytesPerPixel(code);
    if (bytes == 0 || code == pixel::kCodeNone || !IsSanePictureSize(width, height)) {
        *error = kDDErrInvalidParams;
        return nullptr;
    }
    auto surface = std::make_unique<DisplaySurface>();
    surface->display = display;
    // Rows start on 16-byte boundaries, so the pitch of most surfaces differs from their width
    // in bytes: pixel code must step by the pitch.
    surface->pitch = (width * bytes + 15) & ~15;
    surface->width = width;
    surface->height = height;
    surface->pixelFormat = code;
    surface->epoch = display->SurfaceEpoch();
    try {
        surface->memory.assign(static_cast<size_t>(surface->pitch) * height, 0);
    } catch (const std::bad_alloc&) {
        *error = kDDErrOutOfMemory;
        return nullptr;
    }
    surface->pixels = surface->memory.data();
    return surface;
}

CDirectDrawSurface::CDirectDrawSurface() {
    SetReceiverName("CDirectDrawSurface");
}

// With a display format, only the surface flagged as the screen reacts to a paint message, and it
// marks its whole area dirty before the flip. Without one, any surface that receives the message
// flips.
int CDirectDrawSurface::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam,
                                intptr_t lParam) {
    if (msg != platform::WM_PAINT || !g_pApp)
        return 0;
    if (m_pixelFormat != pixel::kCodeNone) {
        if (!m_isScreen)
            return 0;
        m_dirty = DirtyRect{0, 0, GetWidth(), GetHeight()};
    }
    g_pApp->GetDraw().Flip();
    return 0;
}

// Unregistering is essential here: the manager's list holds plain pointers and would otherwise
// keep one to a destroyed surface.
CDirectDrawSurface::~CDirectDrawSurface() {
    ReleaseSurface();
    GetDirectDrawManager().UnregisterSurface(this);
    m_imageName.clear();
}

// Expects a surface made with two spare rows below the picture and hides them from the
// description: a 480-row picture arrives with height 482 and is described as 480 again. m_pDDS is
// a plain pointer because it can also refer to a surface owned elsewhere, see Attach.
void CDirectDrawSurface::TakeDisplaySurface(std::unique_ptr<DisplaySurface> surface,
                                            uint32_t caps) {
    m_ownedSurface = std::move(surface);
    m_pDDS = m_ownedSurface.get();
    m_pPixels = m_pDDS->pixels;
    m_desc = SurfaceDesc{m_pDDS->width, m_pDDS->height - 2, m_pDDS->pitch, m_pDDS->pixelFormat};
    m_memCaps = caps;
    ClearDirtyRect();
}

// Does not register the surface; that is left to the caller. With a display format, a surface that
// already has a DisplaySurface is refused with 1, so it must be released before it is created
// again.
int CDirectDrawSurface::CreateSurface(platform::Presenter* directDraw, int width, int height,
                                      uint32_t caps, int code) {
    if (code == pixel::kCodeNone) {
        m_pixelFormat = code;
        m_memCaps = caps;
        return CDIB::Create(width, height, 1, 24);
    }
    if (m_pDDS)
        return 1;
    if (const int error = MakePixels(directDraw, width, height, caps, code))
        return error;
    m_hasAlpha = 1;
    return 0;
}

// The new pixels are allocated before the old alpha plane is destroyed, so a failure there leaves
// the surface as it was. The format and description change only once both allocations have
// succeeded.
int CDirectDrawSurface::MakePixels(platform::Presenter* directDraw, int width, int height,
                                   uint32_t caps, int code) {
    // Checked before the spare rows are added: sizes come from game data.
    if (!IsSanePictureSize(width, height))
        return kDDErrInvalidParams;
    int error = 0;
    auto surface = MakeDisplaySurface(directDraw, width, height + 2, code, &error);
    if (!surface)
        return error;
    m_alpha.Destroy();
    if (m_alpha.Create(width, height) != 0)
        return kDDErrOutOfMemory;
    m_pixelFormat = code;
    TakeDisplaySurface(std::move(surface), caps);
    return 0;
}

int CDirectDrawSurface::Create(int width, int height, uint32_t caps) {
    CDirectDrawManager& manager = GetDirectDrawManager();
    if (CreateSurface(manager.GetDirectDraw(), width, height, caps, manager.GetPixelFormatCode()) !=
        0) {
        return 1;
    }
    manager.RegisterSurface(this);
    ClearDirtyRect();
    return 0;
}

// Decodes into a temporary 24-bit picture and converts that to the display format. The name is
// stored last, so a failed load keeps the earlier name, which the manager's Reload relies on to
// try again.
int CDirectDrawSurface::LoadImage(platform::Presenter* directDraw, const std::string& name,
                                  uint32_t caps, int code, CArchiveFile* archive) {
    if (code == pixel::kCodeNone)
        return Read(name, archive);
    if (m_pDDS)
        return 1;
    CDIB picture;
    if (int r = picture.Read(name, archive))
        return r;
    if (const int error =
            MakePixels(directDraw, picture.GetWidth(), picture.GetHeight(), caps, code)) {
        return error;
    }
    CopyPixelsFrom(picture);
    m_hasAlpha = picture.HasAlpha();
    // The byte count fits because MakePixels has just made m_alpha with the picture's own width
    // and height.
    if (m_hasAlpha) {
        const CAlphaPlane& alpha = picture.GetAlpha();
        m_alpha.CopyFrom(alpha.GetData(),
                         static_cast<size_t>(alpha.GetWidth()) * alpha.GetHeight());
    }
    m_imageName = name;
    return 0;
}

// Asks for system memory, so Lock hands out the pixels without looking at the epoch.
int CDirectDrawSurface::Load(const std::string& name, CArchiveFile* archive) {
    CDirectDrawManager& manager = GetDirectDrawManager();
    if (LoadImage(manager.GetDirectDraw(), name, kSystemMemory, manager.GetPixelFormatCode(),
                  archive) != 0) {
        return 1;
    }
    manager.RegisterSurface(this);
    ClearDirtyRect();
    return 0;
}

// Gives up everything, including the picture name and the place in the manager's list. A caller
// that wants to rebuild the surface has to copy name, size and caps beforehand and register it
// again afterwards.
void CDirectDrawSurface::Release() {
    if (m_pixelFormat == pixel::kCodeNone)
        CDIB::Destroy();
    m_alpha.Destroy();
    m_imageName.clear();
    ReleaseSurface();
    GetDirectDrawManager().UnregisterSurface(this);
}

// Frees the pixels only if this object owns them; an attached surface is merely let go. Format,
// description, caps and name survive for a rebuild.
void CDirectDrawSurface::ReleaseSurface() {
    m_ownedSurface.reset();
    m_pDDS = nullptr;
    m_pPixels = nullptr;
}

// Returns 0 when the surface is usable, 1 when there is no DisplaySurface, else the display's
// error. Success only brings the epoch up to date; the pixel memory is not touched.
int CDirectDrawSurface::Restore() {
    if (!m_pDDS)
        return 1;
    if (!m_pDDS->IsLost())
        return 0;
    const int result = m_pDDS->display->RestoreSurface();
    if (result == 0) {
        m_pDDS->epoch = m_pDDS->display->SurfaceEpoch();
        return 0;
    }
    // Only codes that DisplayErrorName knows are printed, since a null name must not reach %s.
    switch (result) {
        case kDDErrUnsupported:
        case kDDErrGeneric:
        case kDDErrOutOfMemory:
        case kDDErrInvalidParams:
        case kDDErrInvalidObject:
        case kDDErrNoExclusiveMode:
        case kDDErrWrongMode:
        case kDDErrImplicitlyCreated:
            g_ErrorLog().Print("Restore %s", DisplayErrorName(result));
            break;
        default:
            break;
    }
    return result;
}

// The screen has no pixel memory, hence the null pointer and pitch 0: GetDC and FillRect fail on
// it. Its height is taken whole, as it has no spare rows. The caller sets m_pixelFormat
// separately.
void CDirectDrawSurface::AdoptScreen(std::unique_ptr<DisplaySurface> screen) {
    m_ownedSurface = std::move(screen);
    m_pDDS = m_ownedSurface.get();
    m_pPixels = nullptr;
    m_desc = SurfaceDesc{m_pDDS->width, m_pDDS->height, 0, m_pDDS->pixelFormat};
    ClearDirtyRect();
}

// Wraps pixels owned by someone else, which must stay alive as long as they are used here. The
// height is taken as given, with no spare rows subtracted. System memory caps let Lock return the
// pixels directly.
void CDirectDrawSurface::Attach(DisplaySurface& surface) {
    m_ownedSurface.reset();
    m_pDDS = &surface;
    m_memCaps = kSystemMemory;
    m_width = surface.width;
    m_height = surface.height;
    m_stride = surface.pitch;
    m_pixelFormat = surface.pixelFormat;
    m_pPixels = surface.pixels;
    // The description follows the wrapped pixels too, so that the surface's size and pitch
    // agree with what blits read from it.
    m_desc = SurfaceDesc{surface.width, surface.height, surface.pitch, surface.pixelFormat};
}

// Can return null, for a lost video-memory surface as well as for one without pixels, so callers
// test the result before drawing.
uint8_t* CDirectDrawSurface::Lock() {
    if (m_pixelFormat == pixel::kCodeNone)
        return m_bits;
    if (m_memCaps == kSystemMemory)
        return m_pPixels;
    // Video memory is reached through the display, which refuses a lost surface.
    if (!m_pDDS || m_pDDS->IsLost())
        return nullptr;
    return m_pDDS->pixels;
}

int CDirectDrawSurface::Unlock() {
    return 0;
}

// Fails for the screen, which has no pixels. The height handed out leaves out the spare rows, and
// the epoch is not checked here as it is in Lock.
int CDirectDrawSurface::GetDC(DeviceContext* out) {
    if (m_pixelFormat == pixel::kCodeNone) {
        *out = *CDIB::GetDC();
        return 0;
    }
    if (!m_pDDS || !m_pDDS->pixels)
        return 1;
    *out = DeviceContext{m_pDDS->pixels, m_desc.width, m_desc.height, m_desc.pitch, m_pixelFormat};
    return 0;
}

int CDirectDrawSurface::ReleaseDC(DeviceContext*) {
    if (m_pixelFormat == pixel::kCodeNone)
        return 0;
    return m_pDDS ? 0 : 1;
}

// m_desc is not cleared by ReleaseSurface, so the size can still be read while a surface waits to
// be rebuilt.
int CDirectDrawSurface::GetWidth() const {
    return m_pixelFormat != pixel::kCodeNone ? m_desc.width : m_width;
}

int CDirectDrawSurface::GetHeight() const {
    return m_pixelFormat != pixel::kCodeNone ? m_desc.height : m_height;
}

int CDirectDrawSurface::GetPitch() const {
    return m_pixelFormat != pixel::kCodeNone ? m_desc.pitch : m_stride;
}

uint32_t CDirectDrawSurface::GetMemoryCaps() const {
    return m_pixelFormat == pixel::kCodeNone ? kSystemMemory : m_memCaps;
}

// With a display format an empty name means a blank surface, and the manager tells by it whether
// to read a picture or create an empty one. The base's name starts as "none" and could not serve
// for that test.
std::string CDirectDrawSurface::GetFileName() const {
    return m_pixelFormat != pixel::kCodeNone ? m_imageName : CDIB::GetFileName();
}

// Grows the rectangle to the smallest one holding both; right and bottom lie one past the last
// pixel. {10, 10, 20, 20} joined with {50, 5, 60, 15} gives {10, 5, 60, 20}. An empty rectangle is
// replaced, because its corners would otherwise stretch the result.
void CDirectDrawSurface::AddDirtyRect(int left, int top, int right, int bottom) {
    if (m_dirty.IsEmpty()) {
        m_dirty = DirtyRect{left, top, right, bottom};
        return;
    }
    m_dirty.left = std::min(m_dirty.left, left);
    m_dirty.top = std::min(m_dirty.top, top);
    m_dirty.right = std::max(m_dirty.right, right);
    m_dirty.bottom = std::max(m_dirty.bottom, bottom);
}

namespace {

// Fills the clipped rectangle `c` of rows `pitch` bytes apart: the first row pixel by pixel, the
// others as copies of it.
template <typename Traits>
void FillPixels(uint8_t* pixels, int pitch, const ClippedRect& c, pixel::Rgb colour) {
    uint8_t* first = pixels + static_cast<ptrdiff_t>(c.y) * pitch + c.x * Traits::kBytes;
    for (int i = 0; i < c.w; ++i)
        Traits::Store(first + i * Traits::kBytes, colour);
    // Only the visible width is copied, not the pitch, so pixels beside the rectangle and the row
    // padding keep their contents.
    const size_t rowBytes = static_cast<size_t>(c.w) * Traits::kBytes;
    for (int row = 1; row < c.h; ++row)
        std::memcpy(first + static_cast<ptrdiff_t>(row) * pitch, first, rowBytes);
}

}  // namespace

// With a display format returns 3 without a DisplaySurface, 1 when the pixels cannot be reached
// and 2 when nothing is visible. A plain 24-bit picture answers 0 in each case. A fill at x = -5
// with width 20 is clipped to x = 0 and width 15, and just that part becomes dirty.
int CDirectDrawSurface::FillRect(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    const pixel::Rgb colour{r, g, b};
    if (m_pixelFormat == pixel::kCodeNone) {
        ClippedRect c;
        if (m_bits && ClipBltRect(x, y, m_width, m_height, w, h, &c))
            FillPixels<pixel::FormatDib24>(m_bits, m_stride, c, colour);
        return 0;
    }
    if (!m_pDDS)
        return 3;
    uint8_t* pixels = Lock();
    if (!pixels)
        return 1;
    ClippedRect c;
    if (!ClipBltRect(x, y, GetWidth(), GetHeight(), w, h, &c)) {
        Unlock();
        return 2;
    }
    AddDirtyRect(c.x, c.y, c.x + c.w, c.y + c.h);
    const int pitch = GetPitch();
    // The format is chosen once per fill, so the pixel loop itself is compiled for one format and
    // needs no test per pixel.
    pixel::Dispatch(m_pixelFormat, 0, [&](auto traits) {
        FillPixels<decltype(traits)>(pixels, pitch, c, colour);
        return 0;
    });
    Unlock();
    return 0;
}

// Covers the picture area only; the spare rows and the alpha plane stay as they are.
int CDirectDrawSurface::Fill(uint8_t r, uint8_t g, uint8_t b) {
    return FillRect(0, 0, GetWidth(), GetHeight(), r, g, b);
}

int CDirectDrawSurface::StretchBlt(int dx, int dy, int dw, int dh, CDirectDrawSurface& source,
                                   int sx, int sy, int sw, int sh) {
    // A source size below 1 would divide by zero in the scale.
    if (dw < 1 || dh < 1 || sw < 1 || sh < 1)
        return 1;
    if (m_pixelFormat == pixel::kCodeNone) {
        StretchBltFrom(dx, dy, dw, dh, source, sx, sy, sw, sh);
        return 0;
    }
    // Clipped in destination units, the source scaled by dw / sw and dh / sh.
    BlitRecord r;
    r.dstX = dx, r.dstY = dy;
    r.dstWidth = GetWidth(), r.dstHeight = GetHeight();
    // The products are taken in 64 bits because two large int sizes could overflow before the
    // division. Example: a 100-pixel-wide source drawn at dx = -50 with sw = 100 and dw = 200
    // counts as 200 wide here. Clipping leaves outSrcX = 50 and outWidth = 150, which the code
    // below turns back into srcLeft = 25 and srcW = 75.
    r.srcWidth = static_cast<int>(int64_t{source.GetWidth()} * dw / sw);
    r.srcHeight = static_cast<int>(int64_t{source.GetHeight()} * dh / sh);
    r.dstRectX = dx, r.dstRectY = dy, r.dstRectW = dw, r.dstRectH = dh;
    r.srcRectX = static_cast<int>(int64_t{sx} * dw / sw);
    r.srcRectY = static_cast<int>(int64_t{sy} * dh / sh);
    r.srcRectW = dw, r.srcRectH = dh;
    if (!ClipBlit(&r))
        return 2;
    DeviceContext dst, src;
    if (GetDC(&dst) != 0 || source.GetDC(&src) != 0)
        return kDDErrInvalidObject;
    const int srcLeft = static_cast<int>(int64_t{r.outSrcX} * sw / dw);
    const int srcTop = static_cast<int>(int64_t{r.outSrcY} * sh / dh);
    // Rounding down can give 0 when enlarging: 5 visible pixels of a 10 to 100 stretch come from 5
    // * 10 / 100 = 0 source pixels. At least 1 is kept, as StretchBits copies nothing for smaller
    // sizes.
    const int srcW = std::max(1, static_cast<int>(int64_t{r.outWidth} * sw / dw));
    const int srcH = std::max(1, static_cast<int>(int64_t{r.outHeight} * sh / dh));
    StretchBits(dst, r.outDstX, r.outDstY, r.outWidth, r.outHeight, src, srcLeft, srcTop, srcW,
                srcH);
    return 0;
}

// Makes no size check and marks nothing dirty. LoadImage calls it on a surface just made to the
// picture's size, and CopyFromDIB compares the sizes first.
int CDirectDrawSurface::CopyPixelsFrom(CDIB& picture) {
    DeviceContext dc;
    if (GetDC(&dc) != 0)
        return 1;
    CopyBits(dc, 0, 0, picture.GetWidth(), picture.GetHeight(), *picture.GetDC(), 0, 0);
    ReleaseDC(&dc);
    return 0;
}

// Takes over the colours only; the alpha plane is not copied.
int CDirectDrawSurface::CopyFromDIB(CDIB& picture) {
    if (picture.GetWidth() != GetWidth() || picture.GetHeight() != GetHeight())
        return 1;
    CopyPixelsFrom(picture);
    AddDirtyRect(0, 0, GetWidth(), GetHeight());
    return 0;
}

// A display-format surface is first converted into a temporary 24-bit picture, as WriteBMP works
// on CDIB's own pixels. Returns 1 when that picture cannot be made, 2 when this surface has no
// pixels to read and 3 when the file cannot be written.
int CDirectDrawSurface::SaveBmp(const std::string& path) {
    if (m_pixelFormat == pixel::kCodeNone)
        return WriteBMP(path) == 0 ? 0 : 3;
    CDIB picture;
    if (picture.Create(GetWidth(), GetHeight(), 1, 24) != 0)
        return 1;
    DeviceContext dc;
    if (GetDC(&dc) != 0)
        return 2;
    CopyBits(*picture.GetDC(), 0, 0, GetWidth(), GetHeight(), dc, 0, 0);
    ReleaseDC(&dc);
    return picture.WriteBMP(path) == 0 ? 0 : 3;
}
