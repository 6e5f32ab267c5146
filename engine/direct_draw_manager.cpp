/*
 * Decides the pixel-format code that new surfaces are made in and keeps a list of raw surface
 * pointers, so that their pixels can be rebuilt after a display change. Init picks the display, or
 * none in GDI-only mode, and CreatePrimarySurface then derives the code from the screen, so it has
 * to run before secondary surfaces are made. Reload rebuilds everything in place, while
 * CheckSurfaceLost first tries to restore and rebuilds only what refuses. Both do nothing while
 * the code is kCodeNone.
 */
#include "engine/direct_draw_manager.h"

#include <algorithm>

#include "engine/direct_draw_surface.h"
#include "engine/error_log.h"
#include "platform/backend.h"

CDirectDrawManager& GetDirectDrawManager() {
    // Never destroyed: surfaces that outlive the program's other static objects still
    // unregister from it at exit.
    static CDirectDrawManager* manager = new CDirectDrawManager;
    return *manager;
}

// Forgets the listed surfaces without releasing them, since the list does not own them. Only the
// exact value 1 selects GDI-only mode; directDraw_ then stays null, which makes
// CreatePrimarySurface refuse and leaves the code at kCodeNone.
int CDirectDrawManager::Init(int /*fullScreen*/, int gdiOnly) {
    g_ErrorLog().Print("CDirectDrawManager::Init()");
    directDraw_ = nullptr;
    pixelFormatCode_ = pixel::kCodeNone;
    ClearSurfaces();
    gdiOnly_ = gdiOnly == 1 ? 1 : 0;
    if (gdiOnly_)
        return 1;
    directDraw_ = &platform::Active().GetPresenter();
    return 0;
}

// Depth and all three masks must match together: the first two rows share their masks and differ
// only in depth, the last two share the depth and differ in masks.
int CDirectDrawManager::ClassifyPixelFormat(const platform::PixelLayout& layout) {
    struct Row {
        platform::PixelLayout layout;
        int code;
    };
    static constexpr Row kTable[] = {
        {{32, 0xFF0000, 0xFF00, 0xFF}, pixel::kCode8888},
        {{24, 0xFF0000, 0xFF00, 0xFF}, pixel::kCode888},
        {{16, 0xF800, 0x7E0, 0x1F}, pixel::kCode565},
        {{16, 0x7C00, 0x3E0, 0x1F}, pixel::kCode555},
    };
    for (const Row& row : kTable) {
        if (row.layout == layout)
            return row.code;
    }
    return pixel::kCodeNone;
}

int CDirectDrawManager::CreatePrimarySurface(CDirectDrawSurface& surface) {
    if (surface.GetDDSurface() || !directDraw_)
        return 1;
    // The primary is the screen itself: it carries the format and the epoch, no pixels.
    auto screen = std::make_unique<DisplaySurface>();
    screen->display = directDraw_;
    screen->primary = true;
    screen->epoch = directDraw_->SurfaceEpoch();
    directDraw_->GetScreenSize(&screen->width, &screen->height);
    // The code is stored in the manager because secondary and reloaded surfaces are created with
    // it later. It is read from the member below, as `screen` is empty once it has been moved into
    // the surface.
    pixelFormatCode_ =
        gdiOnly_ ? pixel::kCodeNone : ClassifyPixelFormat(directDraw_->GetPixelLayout());
    screen->pixelFormat = pixelFormatCode_;
    surface.AdoptScreen(std::move(screen));
    surface.SetPixelFormat(pixelFormatCode_);
    RegisterSurface(&surface);
    surface.SetPrimary(1);
    surface.SetMemoryCaps(kVideoMemory);
    return 0;
}

int CDirectDrawManager::CreateSecondarySurface(CDirectDrawSurface& surface, int width, int height,
                                               uint32_t caps) {
    const int result = surface.CreateSurface(directDraw_, width, height, caps, pixelFormatCode_);
    if (result == 0)
        RegisterSurface(&surface);
    return result;
}

void CDirectDrawManager::RegisterSurface(CDirectDrawSurface* surface) {
    if (std::find(surfaces_.begin(), surfaces_.end(), surface) == surfaces_.end()) {
        surfaces_.push_back(surface);
    }
}

void CDirectDrawManager::UnregisterSurface(CDirectDrawSurface* surface) {
    surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), surface), surfaces_.end());
}

void CDirectDrawManager::ClearSurfaces() {
    surfaces_.clear();
}

int CDirectDrawManager::ReloadSurface(CDirectDrawSurface& surface, const std::string& name,
                                      uint32_t caps, CArchiveFile* archive) {
    if (surface.LoadImage(directDraw_, name, caps, pixelFormatCode_, archive) != 0)
        return 1;
    RegisterSurface(&surface);
    surface.ClearDirtyRect();
    return 0;
}

void CDirectDrawManager::Reload() {
    if (pixelFormatCode_ == pixel::kCodeNone)
        return;
    g_ErrorLog().Print("CDirectDrawManager::Reload");
    // Every surface is rebuilt, lost or not; the entries keep their places in the list.
    const size_t count = surfaces_.size();
    // ReleaseSurface, unlike Release, keeps the list entry, the picture name and the recorded
    // size. A surface whose rebuild fails therefore stays listed without pixels and can be tried
    // again by a later pass. Registering again adds no second entry.
    for (size_t i = 0; i < count && i < surfaces_.size(); ++i) {
        CDirectDrawSurface& surface = *surfaces_[i];
        if (surface.IsPrimary()) {
            surface.ReleaseSurface();
            CreatePrimarySurface(surface);
            continue;
        }
        const int width = surface.GetWidth(), height = surface.GetHeight();
        const std::string name = surface.GetFileName();
        const uint32_t caps = surface.GetMemoryCaps();
        surface.ReleaseSurface();
        if (!name.empty()) {
            ReloadSurface(surface, name, caps, reloadArchive_);
        } else if (surface.CreateSurface(directDraw_, width, height, caps, pixelFormatCode_) == 0) {
            RegisterSurface(&surface);
        }
    }
}

void CDirectDrawManager::CheckSurfaceLost() {
    if (pixelFormatCode_ == pixel::kCodeNone)
        return;
    g_ErrorLog().Print("check surface lost");
    size_t i = 0;
    while (i < surfaces_.size()) {
        CDirectDrawSurface* surface = surfaces_[i];
        if (surface->Restore() == 0) {
            ++i;
            continue;
        }
        // Releasing takes the surface out of the list (the next entry moves up to i); a rebuilt
        // surface is appended and restores at once when the walk reaches it.
        if (surface->IsPrimary()) {
            surface->Release();
            CreatePrimarySurface(*surface);
        } else {
            // Copied before Release, which clears the picture name. The caps serve the blank case
            // only, because Load chooses its own.
            const int width = surface->GetWidth(), height = surface->GetHeight();
            const std::string name = surface->GetFileName();
            const uint32_t caps = surface->GetMemoryCaps();
            surface->Release();
            if (!name.empty()) {
                surface->Load(name, nullptr);
            } else if (surface->CreateSurface(directDraw_, width, height, caps, pixelFormatCode_) ==
                       0) {
                RegisterSurface(surface);
            }
        }
        // True when the rebuilt surface was the last entry and so came back at the same index.
        // With [A, B] and A lost, the list becomes [B, A] and i stays 0 to visit B; with [A] alone
        // it is [A] again and i moves on.
        if (i < surfaces_.size() && surfaces_[i] == surface)
            ++i;
    }
}
