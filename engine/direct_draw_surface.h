#pragma once
// CDirectDrawSurface: the drawing target and picture holder of the whole game: every screen,
// image slot, message window, work page and the display's back surface is one. Its pixels are
// a buffer in the display's pixel format (555, 565, 888 or 8888) with two spare rows; with
// pixel-format code 0 the surface is its 24-bit CDIB alone. It remembers the picture file it
// came from, so that the DirectDraw manager can rebuild it, and a dirty rectangle that tells
// the display what to present.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/dib.h"
#include "engine/surface_view.h"

namespace platform {
class Presenter;
}

// Failure codes of the display. They stand for the reasons the display can give; the engine
// logs some of them by name and otherwise only passes them on.
enum DisplayError : int {
    kDDErrGeneric = static_cast<int>(0x88760001u),
    kDDErrUnsupported = static_cast<int>(0x88760002u),
    kDDErrOutOfMemory = static_cast<int>(0x88760003u),
    kDDErrInvalidParams = static_cast<int>(0x88760004u),
    kDDErrInvalidObject = static_cast<int>(0x88760005u),
    kDDErrNoExclusiveMode = static_cast<int>(0x88760006u),
    kDDErrWrongMode = static_cast<int>(0x88760007u),
    kDDErrImplicitlyCreated = static_cast<int>(0x88760008u),
    kDDErrSurfaceLost = static_cast<int>(0x88760009u),
};
// "DDERR_..." for the codes above, null for others.
const char* DisplayErrorName(int code);

// Memory placement of a surface.
inline constexpr uint32_t kSystemMemory = 0x800;
inline constexpr uint32_t kVideoMemory = 0x4000;

// The display-format pixels of one surface, made by the display (the presenter) and stamped
// with its surface epoch; the primary surface is the screen itself and has no pixels here.
struct DisplaySurface {
    platform::Presenter* display = nullptr;
    std::vector<uint8_t> memory;
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;  // rows made, the two spare rows included
    int pitch = 0;
    int pixelFormat = 0;
    uint32_t epoch = 0;
    bool primary = false;
    // A display change after the surface was made or restored loses it.
    bool IsLost() const;
};

// Makes the pixels of a surface of `width` x `height` rows in `code`'s format; null with
// *error set when the sizes are refused or the memory cannot be had.
std::unique_ptr<DisplaySurface> MakeDisplaySurface(platform::Presenter* display, int width,
                                                   int height, int code, int* error);

// What the surface's description holds after creation: the height without the spare rows.
struct SurfaceDesc {
    int width = 0;
    int height = 0;
    int pitch = 0;
    int pixelFormat = 0;
};

struct DirtyRect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    friend bool operator==(const DirtyRect&, const DirtyRect&) = default;
};

class CDirectDrawSurface : public CDIB {
public:
    CDirectDrawSurface();
    ~CDirectDrawSurface() override;

    // On WM_PAINT the screen surface presents itself whole; answers 0 to everything.
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // Makes the surface: code 0 the CDIB alone (its result), else display-format pixels and a
    // zero alpha plane. 1 when a surface is already present, a display error when none can be
    // made.
    int CreateSurface(platform::Presenter* directDraw, int width, int height, uint32_t caps,
                      int code);
    // CreateSurface with the manager's display and code, then registration. 1 on failure.
    int Create(int width, int height, uint32_t caps);
    // Reads a picture (from `archive`, or the start-up folder when null) into a new surface.
    // 1 when a surface is present, the code of CDIB::Read when the picture cannot be read,
    // a display error when no surface can be made.
    int LoadImage(platform::Presenter* directDraw, const std::string& name, uint32_t caps, int code,
                  CArchiveFile* archive);
    // LoadImage with the manager's display and code, then registration. 1 on failure.
    int Load(const std::string& name, CArchiveFile* archive);
    // Back to empty and unregistered; the object can be created or loaded again.
    void Release();
    // Drops only the display-format pixels.
    void ReleaseSurface();
    // 0 when the pixels are usable again, 1 without pixels, else the display's error.
    int Restore();
    // Makes this the primary surface's stand-in for the screen (no pixels of its own).
    void AdoptScreen(std::unique_ptr<DisplaySurface> screen);
    // Wraps display-format pixels made elsewhere (the movie stream's) without owning them.
    void Attach(DisplaySurface& surface);

    // The pixels, for drawing. Unlock ends the access.
    uint8_t* Lock();
    int Unlock();
    // Access to the pixels as a device context: 0, or 1 without pixels.
    int GetDC(DeviceContext* out);
    int ReleaseDC(DeviceContext* dc);

    int GetWidth() const;
    int GetHeight() const;
    int GetPitch() const;
    DisplaySurface* GetDDSurface() const { return m_pDDS; }
    const SurfaceDesc& GetSurfaceDesc() const { return m_desc; }
    CAlphaPlane* GetAlphaPlane() { return &m_alpha; }
    int GetPixelFormat() const { return m_pixelFormat; }
    void SetPixelFormat(int code) { m_pixelFormat = code; }
    int IsScreen() const { return m_isScreen; }
    void SetScreenFlag(int flag) { m_isScreen = flag; }
    int IsPrimary() const { return m_isPrimary; }
    void SetPrimary(int flag) { m_isPrimary = flag; }
    void SetMemoryCaps(uint32_t caps) { m_memCaps = caps; }
    uint32_t GetMemoryCaps() const;
    std::string GetFileName() const;

    void AddDirtyRect(int left, int top, int right, int bottom);
    void ClearDirtyRect() { m_dirty = DirtyRect{}; }
    bool HasDirtyRect() const { return !m_dirty.IsEmpty(); }
    void GetDirtyRect(DirtyRect* out) const { *out = m_dirty; }

    // Solid fill of a clipped rectangle. 3 without pixels (code not 0), 1 when the pixels
    // cannot be reached, 2 when nothing is visible.
    int FillRect(int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b);
    int Fill(uint8_t r, uint8_t g, uint8_t b);
    // Scaled copy of (sx, sy, sw, sh) of `source` onto (dx, dy, dw, dh). 1 for a size below 1,
    // 2 when nothing is visible, a display error without pixels on either side.
    int StretchBlt(int dx, int dy, int dw, int dh, CDirectDrawSurface& source, int sx, int sy,
                   int sw, int sh);
    // Copies a picture of exactly the surface's size; the whole surface becomes dirty. 1 for
    // any other size.
    int CopyFromDIB(CDIB& picture);
    // Writes the surface as a 24-bit BMP. 1 no temporary picture, 2 no pixels, 3 not written.
    int SaveBmp(const std::string& path);

private:
    int CopyPixelsFrom(CDIB& picture);
    // Display-format pixels of `width` x `height` in `code`'s format and a zero alpha plane of
    // that size, then taken over: 0, or the display error that kept them from being made.
    int MakePixels(platform::Presenter* directDraw, int width, int height, uint32_t caps, int code);
    void TakeDisplaySurface(std::unique_ptr<DisplaySurface> surface, uint32_t caps);

    DisplaySurface* m_pDDS = nullptr;
    std::unique_ptr<DisplaySurface> m_ownedSurface;  // null for attached pixels
    std::string m_imageName;
    uint32_t m_memCaps = kSystemMemory;
    uint8_t* m_pPixels = nullptr;
    SurfaceDesc m_desc;
    int m_isScreen = 0;
    int m_isPrimary = 0;
    int m_pixelFormat = 0;
    DirtyRect m_dirty;

    // The blitters, pixel operations and scaled blits (direct_draw_surface_blit.cpp; the pixel
    // work is engine/blit's). Each locks the surfaces it touches, answers 1 when a lock gives no
    // pixels (ScreenBlt, the zooms and the stretches 2 for the source's), and the copies add what
    // they draw to the dirty rectangle; with code 0 the work runs on the 24-bit picture.
public:
    // Mode 0 opaque, mode 2 by the source's alpha plane, other modes keyed. 3 without pixels on
    // either side; 1 nothing visible; blit::kNoAlphaPlane for mode 2 from a source without one.
    int BitBlt(int dx, int dy, int w, int h, CDirectDrawSurface& source, int sx, int sy, int mode);
    // 4 when the source is this surface; blit::kNoAlphaPlane.
    int InnerAlphaBlt(int dx, int dy, int w, int h, CDirectDrawSurface& source, int sx, int sy);
    int BitBltAlpha(int dx, int dy, int w, int h, CDirectDrawSurface& source, int sx, int sy,
                    int alpha);
    // `out` receives the blended rectangle, all 0 when nothing was blended or g = 255 made the
    // call an opaque copy of `to`.
    int BlendBlt(DirtyRect* out, CDirectDrawSurface& from, int dx, int dy, int w, int h,
                 CDirectDrawSurface& to, int sx, int sy, int g);
    // 2 when the weight map is smaller than the surfaces.
    int MaskBlend(CDirectDrawSurface& from, CDirectDrawSurface& to, const CAlphaPlane& weights);
    int DrawLightLine(int x0, int y0, int x1, int y1, int level);
    int DrawLightLineMasked(int x0, int y0, int x1, int y1, int level, const CAlphaPlane& mask);
    int FillAlpha(int a, int r, int g, int b);
    int FillRectAlpha(int x, int y, int w, int h, int a, int r, int g, int b);
    int ScreenBlt(int dx, int dy, int w, int h, CDirectDrawSurface& source, int sx, int sy);
    // 3 without pixels on either side.
    int KeyRecolorBlt(int dx, int dy, int w, int h, CDirectDrawSurface& source, int sx, int sy,
                      int r, int g, int b);
    void Invert();
    int Noise(int x, int y, int w, int h);
    int DrawPlaneGrey(int x, int y, int w, int h, const CAlphaPlane& plane, int sx, int sy);
    int ZoomAlphaBlt(int dx, int dy, CDirectDrawSurface& source, int zoom);
    int ZoomBlendBlt(int dx, int dy, CDirectDrawSurface& source, int sx, int sy, int w, int h,
                     int zoom, int alpha, int screen);
    int StretchAddBlt(int dx, int dy, int dw, int dh, CDirectDrawSurface& source);
    int StretchAddBltMasked(int dx, int dy, int dw, int dh, CDirectDrawSurface& source,
                            const CAlphaPlane& mask);
    int RotateBlt(int dx, int dy, CDirectDrawSurface& source, int sx, int sy, int w, int h,
                  int angle, float scale);
    int RotateBltMasked(int dx, int dy, CDirectDrawSurface& source, int sx, int sy, int w, int h,
                        int angle, float scale, const CAlphaPlane& mask);

private:
    // These pixels, as Lock gave them, with the surface's size, pitch, format and alpha plane.
    SurfaceView BlitView(uint8_t* pixels);
    void AddDirty(const Rect& r);
    // Runs copy(this view, source view, drawn rectangle) with both surfaces locked and marks
    // what it drew dirty (the picture keeps no dirty rectangle). 3 when either side lacks its
    // display pixels (code not 0), 1 when a lock gives none, else the copy's result.
    template <class Copy>
    int LockedCopy(CDirectDrawSurface& source, Copy&& copy);
};
