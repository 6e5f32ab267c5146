#pragma once
// CDirectDrawManager: the one owner of the display object (the presenter). It decides once
// which pixel format the whole program draws in, makes the primary surface, and keeps the list
// of every surface in use so that all of them can be rebuilt when the display changes or loses
// them. In "GDI only" mode there is no display object, the pixel-format code is 0 and surfaces
// are their 24-bit pictures.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/wnd_receiver.h"
#include "platform/presenter.h"

class CArchiveFile;
class CDirectDrawSurface;

class CDirectDrawManager : public CWndReceiver {
public:
    CDirectDrawManager() { SetReceiverName("CDirectDrawManager"); }
    // Handles no message.
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        return 0;
    }

    // 0, or 1 in GDI-only mode (no display object, code 0).
    int Init(int fullScreen, int gdiOnly);

    platform::Presenter* GetDirectDraw() const { return directDraw_; }
    int GetPixelFormatCode() const { return pixelFormatCode_; }
    void SetPixelFormatCode(int code) { pixelFormatCode_ = code; }
    void SetReloadArchive(CArchiveFile* archive) { reloadArchive_ = archive; }

    // 8888, 888, 565 or 555 for the layouts of those formats, 0 for anything else.
    static int ClassifyPixelFormat(const platform::PixelLayout& layout);

    // Gives `surface` the screen and decides the pixel-format code from the screen's format.
    // 1 when the surface already has pixels or there is no display object.
    int CreatePrimarySurface(CDirectDrawSurface& surface);
    // CDirectDrawSurface::CreateSurface with the manager's display and code, registered on
    // success; else its error.
    int CreateSecondarySurface(CDirectDrawSurface& surface, int width, int height, uint32_t caps);

    // The managed-surface list, in registration order, each surface at most once. It does not
    // own them; main thread only.
    void RegisterSurface(CDirectDrawSurface* surface);
    void UnregisterSurface(CDirectDrawSurface* surface);
    void ClearSurfaces();
    const std::vector<CDirectDrawSurface*>& Surfaces() const { return surfaces_; }

    // Rebuilds every listed surface (display, palette or colour change): the primary anew,
    // surfaces from picture files read again from the reload archive, blank ones made empty.
    void Reload();
    // LoadImage of `name` into `surface`, registered again with an empty dirty rectangle;
    // 1 when the picture cannot be loaded.
    int ReloadSurface(CDirectDrawSurface& surface, const std::string& name, uint32_t caps,
                      CArchiveFile* archive);
    // Restores every listed surface and rebuilds those that cannot be restored (after a display
    // mode change); pictures are read again from the start-up folder.
    void CheckSurfaceLost();

private:
    int gdiOnly_ = 0;
    CArchiveFile* reloadArchive_ = nullptr;
    int pixelFormatCode_ = 0;
    platform::Presenter* directDraw_ = nullptr;
    std::vector<CDirectDrawSurface*> surfaces_;
};

CDirectDrawManager& GetDirectDrawManager();
