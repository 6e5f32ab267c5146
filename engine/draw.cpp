/*
 * Carries the back surface to the screen and rebuilds the surfaces when the screen mode changes.
 * Flip leads to Present, which sends the dirty part, or the whole wide picture, through BlitBack
 * to ShowOnScreen; with pixel-format code 0 PresentGDI sends the entire 24-bit picture. Outside
 * that mode the switches run through SwitchScreen, which keeps a copy of the picture across the
 * rebuild. WndProc saves the picture when the game loses the foreground and puts it back after a
 * display change, with switching_ marking the changes made here. Init comes first, as it makes
 * both surfaces.
 */
#include "engine/draw.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/direct_draw_manager.h"
#include "engine/error_log.h"
#include "engine/qlm_window.h"
#include "platform/backend.h"
#include "platform/messages.h"
#include "velmora_engine/draw_texts.h"

namespace {

// "flip DDERR_..." is logged for these failures of a present.
bool IsLoggedFlipError(int code) {
    // Other failures, such as kDDErrOutOfMemory, appear in the log only as the hexadecimal line
    // that Present writes for each of them.
    return code == kDDErrGeneric || code == kDDErrUnsupported || code == kDDErrInvalidParams ||
           code == kDDErrInvalidObject || code == kDDErrSurfaceLost;
}

const char* DisplayChangeName(uint32_t msg) {
    switch (msg) {
        case platform::WM_SYSCOLORCHANGE:
            return "WM_SYSCOLORCHANGE";
        case platform::WM_DEVMODECHANGE:
            return "WM_DEVMODECHANGE";
        case platform::WM_DISPLAYCHANGE:
            return "WM_DISPLAYCHANGE";
        case platform::WM_QUERYNEWPALETTE:
            return "WM_QUERYNEWPALETTE";
        case platform::WM_PALETTEISCHANGING:
            return "WM_PALETTEISCHANGING";
        case platform::WM_PALETTECHANGED:
            return "WM_PALETTECHANGED";
        default:
            return nullptr;
    }
}

}  // namespace

// Answers 0 when shown or when nothing lies on the source, 1 when the screen's pixel layout has no
// code here, and otherwise a display error.
int ShowOnScreen(const DeviceContext& source, int sx, int sy, int w, int h, int dx, int dy) {
    if (!source.bits)
        return kDDErrInvalidObject;
    // Only what lies on the source is read: a dirty rectangle may reach past the surface.
    ClippedRect c;
    if (!ClipBltRect(sx, sy, source.width, source.height, w, h, &c))
        return 0;
    // What was cut off at the left or top shifts the target by as much. With sx = -10 the first 10
    // columns don't exist, so drawing starts 10 further right.
    dx += c.offX;
    dy += c.offY;
    platform::Presenter& screen = platform::Active().GetPresenter();
    const int screenCode = CDirectDrawManager::ClassifyPixelFormat(screen.GetPixelLayout());
    if (screenCode == pixel::kCodeNone)
        return 1;
    // A 24-bit picture has the byte layout of 888, so both cases go up without conversion.
    if (screenCode == source.pixelFormat ||
        (screenCode == pixel::kCode888 && source.pixelFormat == pixel::kCodeNone)) {
        // The address of the first visible pixel: in 565, with 2 bytes per pixel, column 10 lies
        // 20 bytes into the row.
        const uint8_t* start = source.Row(c.y) + c.x * pixel::BytesPerPixel(source.pixelFormat);
        return screen.Blit(dx, dy, c.w, c.h, start, source.pitch) ? 0 : kDDErrGeneric;
    }
    // A picture of another format (the 24-bit back surface of GDI mode) is converted first,
    // into memory kept from frame to frame: GDI mode shows the whole picture every frame. The
    // display runs on the main thread only.
    static std::vector<uint8_t> converted;
    const int bytes = pixel::BytesPerPixel(screenCode);
    // The cast makes the product a size_t from the first factor on. A smaller rectangle keeps the
    // vector's capacity, so equal or shrinking frames allocate nothing.
    converted.resize(static_cast<size_t>(c.w) * c.h * bytes);
    const DeviceContext target{converted.data(), c.w, c.h, c.w * bytes, screenCode};
    CopyBits(target, 0, 0, c.w, c.h, source, c.x, c.y);
    return screen.Blit(dx, dy, c.w, c.h, converted.data(), target.pitch) ? 0 : kDDErrGeneric;
}

CDraw::CDraw() {
    SetName("CDraw::Flip");
    SetHandler(0, &CDraw::Flip);
    SetReceiverName("CDraw");
}

CDraw::~CDraw() = default;

// The answer is 1 even after failures, which are only logged or shown in a box. The sizes in wide_
// must be set before this call, or the back surface gets the game's size.
int CDraw::Init(CQLMWindow& window, int width, int height, int fullScreen, unsigned caps,
                int gdiOnly, int wide) {
    CDisplayMode::Init(window, width, height, fullScreen);
    CDirectDrawManager& manager = GetDirectDrawManager();
    if (manager.Init(fullScreen, gdiOnly) != 0)
        g_ErrorLog().Print("%s", draw_texts::kManagerInitFailed);
    CReceiverList& receivers = window.GetReceiverList();
    receivers.Add(&manager, 1);
    platform::Active().GetPresenter().SetScreenSize(width, height);
    if (manager.CreatePrimarySurface(primary_) != 0)
        g_ErrorLog().Print("%s", draw_texts::kPrimaryFailed);

    const bool wideSurface = wide == 1 && wide_.wideWidth > 0 && wide_.wideHeight > 0;
    const int backW = wideSurface ? wide_.wideWidth : width;
    const int backH = wideSurface ? wide_.wideHeight : height;
    if (const int error = manager.CreateSecondarySurface(back_, backW, backH, caps)) {
        g_ErrorLog().Print("%s", draw_texts::kSecondaryFailed);
        char text[128];
        std::snprintf(text, sizeof text, draw_texts::kSecondaryFailedBox, error);
        platform::Active().GetDialogs().MessageBox(text, "", platform::MB_OK);
        // The display falls back to a 24-bit picture of the game's size.
        manager.SetPixelFormatCode(pixel::kCodeNone);
        // Both codes have to change: Present goes by the primary's, the mode switches by the
        // manager's.
        primary_.SetPixelFormat(pixel::kCodeNone);
        // Emptied first, because a surface that is still present can't be created again.
        back_.Release();
        manager.CreateSecondarySurface(back_, width, height, caps);
    }
    back_.SetScreenFlag(1);
    receivers.Add(static_cast<CDisplayMode*>(this), 1);
    frameRate_.SetFps(30);
    if (fullScreen)
        SetDisplayMode(fullScreen);
    // Made after the mode switch, with the back surface's final size, so that KeepPicture can
    // later take the whole picture.
    saved_.Create(back_.GetWidth(), back_.GetHeight(), 1, 24);
    wideCapable_ = wide;
    return 1;
}

// The wait also runs when presenting is skipped, so the game keeps its pace.
void CDraw::Flip() {
    if (!skipPresent_)
        Present();
    frameRate_.Wait();
}

// Lost or absent surfaces are refused before any pixel is read; the lost code is the one that
// makes Present restore them.
int CDraw::BlitBack(int sx, int sy, int w, int h, int dx, int dy) {
    const DisplaySurface* screen = primary_.GetDDSurface();
    const DisplaySurface* back = back_.GetDDSurface();
    if (!screen || !back)
        return kDDErrInvalidObject;
    if (screen->IsLost() || back->IsLost())
        return kDDErrSurfaceLost;
    DeviceContext dc;
    if (back_.GetDC(&dc) != 0)
        return kDDErrInvalidObject;
    return ShowOnScreen(dc, sx, sy, w, h, dx, dy);
}

void CDraw::Present() {
    if (primary_.GetPixelFormat() == pixel::kCodeNone) {
        PresentGDI();
        return;
    }
    int result = 0;
    bool blitted = false;
    if (wide_.active) {
        // The columns right of the picture go black and the whole surface is shown at the
        // picture's offset, a black strip to its left: bars on both sides.
        const int barLeft = wide_.pictureWidth;
        // With wideWidth 854, pictureWidth 640 and offsetX 107, columns 640 to 853 turn black. The
        // first blit shows 107 of them at the left edge; the second puts the picture at 107 to 746
        // and black from 747 on, the rest falling off the screen.
        back_.FillRect(barLeft, 0, wide_.wideWidth - barLeft, wide_.wideHeight, 0, 0, 0);
        // Marked in full so that a failed blit leaves the whole wide surface dirty.
        back_.AddDirtyRect(0, 0, wide_.wideWidth, wide_.wideHeight);
        result = BlitBack(barLeft, 0, wide_.offsetX, wide_.wideHeight, 0, 0);
        if (result == 0)
            result = BlitBack(0, 0, wide_.wideWidth, wide_.wideHeight, wide_.offsetX, 0);
        blitted = true;
    } else if (back_.HasDirtyRect()) {
        DirtyRect r;
        back_.GetDirtyRect(&r);
        // Only the part on the surface goes up; its sides may lie anywhere, as far apart as
        // an int allows.
        const int left = std::clamp(r.left, 0, back_.GetWidth());
        const int top = std::clamp(r.top, 0, back_.GetHeight());
        // The lower bound is the clamped left, so the width can't go negative: on a 640 wide
        // surface, 700 to 800 becomes 640 to 640, and -20 to 700 becomes 0 to 640.
        const int right = std::clamp(r.right, left, back_.GetWidth());
        const int bottom = std::clamp(r.bottom, top, back_.GetHeight());
        result = BlitBack(left, top, right - left, bottom - top, left, top);
        blitted = true;
    }
    // A part that did not reach the screen stays dirty, so the next frame shows it.
    if (result != 0) {
        if (IsLoggedFlipError(result))
            g_ErrorLog().Print("flip %s", DisplayErrorName(result));
        // Restoring only prepares the next attempt; this frame is given up and its dirty rectangle
        // stays.
        if (result == kDDErrSurfaceLost) {
            primary_.Restore();
            back_.Restore();
        }
        g_ErrorLog().Print("Flip %x", static_cast<unsigned>(result));
        return;
    }
    back_.ClearDirtyRect();
    // A frame in which nothing changed leaves the screen as it is.
    if (blitted)
        platform::Active().GetPresenter().Show();
}

// Doesn't consult or clear the dirty rectangle.
void CDraw::PresentGDI() {
    DeviceContext dc;
    if (back_.GetDC(&dc) != 0)
        return;
    if (ShowOnScreen(dc, 0, 0, back_.GetWidth(), back_.GetHeight(), 0, 0) == 0)
        platform::Active().GetPresenter().Show();
}

// Copies from the top left corner as much as the given picture's size asks for. False when the
// picture was never created, the back surface has no pixels or the copy fails.
bool CDraw::KeepPicture(CDIB& picture) {
    DeviceContext dc;
    return picture.IsCreated() && back_.GetDC(&dc) == 0 &&
           CopyBits(*picture.GetDC(), 0, 0, picture.GetWidth(), picture.GetHeight(), dc, 0, 0) == 0;
}

// The reverse of KeepPicture. The whole back surface is marked, even where the picture is smaller.
void CDraw::PutPictureBack(CDIB& picture) {
    DeviceContext dc;
    if (!picture.IsCreated() || back_.GetDC(&dc) != 0)
        return;
    CopyBits(dc, 0, 0, picture.GetWidth(), picture.GetHeight(), *picture.GetDC(), 0, 0);
    back_.AddDirtyRect(0, 0, back_.GetWidth(), back_.GetHeight());
}

void CDraw::SwitchScreen(int screenWidth, int screenHeight, bool fullScreen) {
    // A copy of the picture outlives the surfaces' rebuild.
    CDIB copy;
    // Taken before the screen changes, since the change can lose the surfaces and their pixels
    // with them. Without a copy the switch still goes ahead.
    const bool kept =
        copy.Create(back_.GetWidth(), back_.GetHeight(), 1, 24) == 0 && KeepPicture(copy);
    platform::Presenter& screen = platform::Active().GetPresenter();
    screen.SetScreenSize(screenWidth, screenHeight);
    screen.SetFullScreen(fullScreen);
    // Runs after both changes, so that it sees the surfaces as the new mode left them, and before
    // the picture is drawn back into them.
    GetDirectDrawManager().CheckSurfaceLost();
    if (kept)
        PutPictureBack(copy);
    // The new screen starts black: all of the picture goes up with the next present.
    back_.AddDirtyRect(0, 0, back_.GetWidth(), back_.GetHeight());
}

int CDraw::SetDisplayMode(int fullScreen) {
    if (wideCapable_)
        wide_.active = 0;
    if (GetDirectDrawManager().GetPixelFormatCode() == pixel::kCodeNone)
        return SetDisplayModeGDI(fullScreen);
    fullScreen_ = fullScreen;
    // While this is 1, display-change messages are logged by WndProc but start no reload in the
    // middle of the switch.
    switching_ = 1;
    if (fullScreen) {
        g_ErrorLog().Print("setdisplaymode fullscreen");
        SwitchScreen(gameWidth_, gameHeight_, true);
    } else {
        SwitchScreen(gameWidth_, gameHeight_, false);
        CenterWindow();
        // A desktop as wide as the game stays in full screen.
        if (desktopWidth_ == gameWidth_)
            SetDisplayMode(1);
    }
    switching_ = 0;
    return 0;
}

int CDraw::SetDisplayModeWide(int fullScreen) {
    if (GetDirectDrawManager().GetPixelFormatCode() == pixel::kCodeNone)
        return SetDisplayModeGDI(fullScreen);
    fullScreen_ = fullScreen;
    switching_ = 1;
    if (fullScreen) {
        SwitchScreen(wide_.wideWidth, wide_.wideHeight, true);
        // Switched on only after the screen has its wide size, and only if Init was given wide.
        if (wideCapable_)
            wide_.active = 1;
    } else {
        SwitchScreen(gameWidth_, gameHeight_, false);
        CenterWindow();
        if (desktopWidth_ == gameWidth_)
            SetDisplayMode(1);
        if (wideCapable_)
            wide_.active = 0;
    }
    switching_ = 0;
    return 0;
}

// The back surface is a plain picture here, with no display pixels to lose, so the screen changes
// without a copy or a rebuild.
int CDraw::SetDisplayModeGDI(int fullScreen) {
    fullScreen_ = fullScreen;
    switching_ = 1;
    platform::Presenter& screen = platform::Active().GetPresenter();
    screen.SetScreenSize(gameWidth_, gameHeight_);
    screen.SetFullScreen(fullScreen != 0);
    if (!fullScreen) {
        CenterWindow();
        // With code 0 in the manager, SetDisplayMode leads back into this method with full screen
        // set, where this block is skipped.
        if (desktopWidth_ == gameWidth_)
            SetDisplayMode(1);
    }
    switching_ = 0;
    return 0;
}

int CDraw::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    CDisplayMode::WndProc(hwnd, msg, wParam, lParam);
    if (msg == platform::WM_DESTROY) {
        // Full screen ends before the surfaces are cleared, because the switch still reads and
        // draws the back surface.
        if (fullScreen_)
            SetDisplayMode(0);
        GetDirectDrawManager().ClearSurfaces();
        return 0;
    }
    if (msg == platform::WM_ACTIVATEAPP) {
        // Only leaving the game matters; on return nothing switches back to full screen.
        if (wParam == 0) {
            // Kept for the display change that may follow; leaving the game ends full screen.
            KeepPicture(saved_);
            if (fullScreen_)
                SetDisplayMode(0);
        }
        return 0;
    }
    if (const char* name = DisplayChangeName(msg)) {
        g_ErrorLog().Print("%s", draw_texts::kMessageArrived);
        g_ErrorLog().Print("%s", name);
        g_ErrorLog().Print("%s", draw_texts::kMessageArrivedEnd);
        if (switching_ != 1) {
            // The reload comes first, as it would replace whatever was drawn before it; then the
            // picture kept at the last deactivation goes on top.
            GetDirectDrawManager().Reload();
            PutPictureBack(saved_);
        }
    }
    return 0;
}
