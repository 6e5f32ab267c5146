/*
 * Loads pictures through the shared image services and draws them with zoom and alpha, keeping
 * colour effects and overlays on separate copies so that the loaded picture stays unchanged.
 * Compose needs a main picture and an entry made by InitComposition; the first entry's effects are
 * also laid on the eye sheet so that both match. LoadImage clears the whole surface, while
 * LoadAnimation replaces only the frames. Animation time is counted in draw calls, so drawing
 * changes state and drawing twice in one frame doubles the speed.
 */
#include "scene/object_surface.h"

#include <algorithm>

#include "engine/blit/blitters.h"
#include "game/anime_preload_list.h"
#include "game/csv_reader.h"
#include "game/game_utils.h"
#include "platform/random.h"
#include "platform/text.h"
#include "velmora_scene/scene_texts.h"

namespace {

constexpr int kFullZoom = 100;
constexpr int kOpaque = 255;
constexpr int kBlinkChance = 100;  // one draw in a hundred starts the blink again

bool IsEmptySurface(CDirectDrawSurface& surface) {
    return surface.GetDDSurface() == nullptr && !surface.IsCreated();
}

// Zoom percent in the blitters' 1/1024 steps.
int ZoomFactor(int percent) {
    // The product is taken in 64 bits so that a large percent cannot overflow it. 100 gives 1024,
    // 50 gives 512, and 33 gives 337 because the fraction is dropped.
    return static_cast<int>(static_cast<int64_t>(percent) * 1024 / 100);
}

}  // namespace

// The overlay counts by its name alone: coordinates without a name leave the block empty.
bool CompositionBlock::IsEmpty() const {
    return !HasTint() && reverse == 0 && mono == 0 && negaposi == 0 && overlay[0] == '\0';
}

// The services are kept as a plain pointer and used again when the destructor stops the eye, so
// they must outlive the surface.
CObjectSurface::CObjectSurface(const ImageServices* services) : services_(services) {
    SetClassNames("CObjectSurface", scene_texts::kLabelObjectSurface);
}

CObjectSurface::~CObjectSurface() {
    Reset();
}

// The old picture is released before the checks, so every failure leaves `surface` empty instead
// of showing the previous picture.
bool CObjectSurface::LoadPicture(std::string_view name, CDirectDrawSurface& surface) const {
    surface.Release();
    if (!services_ || !services_->loadPicture || name.empty() ||
        !services_->loadPicture(name, surface)) {
        return false;
    }
    // A picture without an alpha plane is opaque: every path that draws through the plane
    // (fades, composed copies, overlays, zooms) then shows it whole instead of not at all.
    if (!surface.HasAlpha())
        surface.GetAlphaPlane()->Fill(kOpaque);
    return true;
}

std::string_view CObjectSurface::GetName() const {
    return platform::FieldText(name_);
}

// `name` must not be a view of this surface's own name, since Reset clears that before the load.
// The name is kept only when the picture loads, so GetName is empty after a miss.
int CObjectSurface::LoadImage(std::string_view name) {
    Reset();
    if (LoadPicture(name, image_))
        platform::CopyBounded(name_, name);
    return 1;
}

int CObjectSurface::LoadAnimation(std::string_view name) {
    ClearAnimation();
    std::vector<uint8_t> bytes;
    if (!services_ || !services_->readData || !services_->readData(name, bytes))
        return 0;
    const std::string_view table(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    CCsvReader csv;
    std::vector<AnimFrame> frames;
    std::array<char, 260> line;
    // The first line is skipped and reading ends at the first empty line, so rows after a gap are
    // ignored. The rows gather in a local list, and a file without any leaves the animation off.
    for (size_t pos = csv.SkipLine(table, 0); pos < table.size();) {
        line.fill('\0');
        pos = csv.ReadLine(table, pos, line);
        const std::string_view text = platform::FieldText(line);
        if (text.empty())
            break;
        AnimFrame frame;
        csv.GetFieldInt(text, frame.time, ',', 1);
        csv.GetField(text, frame.picture, ',', 2);
        frames.push_back(frame);
    }
    if (frames.empty())
        return 0;
    frames_ = std::move(frames);
    framePictures_.clear();
    for (AnimFrame& frame : frames_) {
        auto picture = std::make_unique<CDirectDrawSurface>();
        const std::string_view file = platform::FieldText(frame.picture);
        // A bmp or png name is loaded into a picture of its own; any other name is a key of the
        // preload list, with index -1 when there is no list.
        if (game::HasExtension(file, "bmp") || game::HasExtension(file, "png")) {
            LoadPicture(file, *picture);
        } else {
            frame.preloaded = 1;
            frame.preloadIndex = services_->preloads ? services_->preloads->FindByKey(file) : -1;
        }
        // Preloaded frames get an empty picture too, and a failed load keeps its place, so that
        // `frames_` and `framePictures_` share one index.
        framePictures_.push_back(std::move(picture));
    }
    animIndex_ = 0;
    animTick_ = 0;
    animActive_ = 1;
    platform::CopyBounded(name_, name);
    return 1;
}

int CObjectSurface::CreateBlank(int w, int h) {
    Reset();
    if (image_.Create(w, h, kSystemMemory) != 0)
        return 0;
    image_.GetAlphaPlane()->Fill(kOpaque);
    return 1;
}

void CObjectSurface::ClearAnimation() {
    animActive_ = 0;
    frames_.clear();
    framePictures_.clear();
    animIndex_ = 0;
    animTick_ = 0;
    secondName_.fill('\0');
}

void CObjectSurface::ClearComposition() {
    compositionActive_ = 0;
    blocks_.clear();
    composed_.clear();
}

void CObjectSurface::Reset() {
    ClearAnimation();
    ClearComposition();
    StopCellAnime();
    image_.Release();
    name_.fill('\0');
    zoom_ = kFullZoom;
}

// The picture stays owned by `composed_`, so the pointer is valid only until the composition is
// cleared or set up again.
CDirectDrawSurface* CObjectSurface::GetComposedFrame(int n) {
    if (n < 0 || n >= ComposedCount())
        return nullptr;
    return composed_[n].get();
}

// A negative n makes no entries: the size is held at 0 and the loop does not run.
void CObjectSurface::InitComposition(int n) {
    ClearComposition();
    blocks_.resize(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        composed_.push_back(std::make_unique<CDirectDrawSurface>());
    compositionActive_ = 1;
}

bool CObjectSurface::Compose(int index, const CompositionBlock& block) {
    if (index < 0 || index >= ComposedCount() || !HasImage())
        return false;
    blocks_[index] = block;
    CDirectDrawSurface& out = *composed_[index];
    const int w = image_.GetWidth(), h = image_.GetHeight();
    // A copy that already has the right size is reused; otherwise it is made anew, and a failed
    // creation ends the build.
    if (IsEmptySurface(out) || out.GetWidth() != w || out.GetHeight() != h) {
        out.Release();
        if (out.Create(w, h, kSystemMemory) != 0)
            return false;
    }
    out.BitBlt(0, 0, w, h, image_, 0, 0, blit::kModeOpaque);
    const CAlphaPlane& alpha = *image_.GetAlphaPlane();
    // The plane holds one byte per pixel, so a 1024 x 768 picture copies 786432 bytes. Without
    // this step the copy would lose the picture's transparency.
    out.GetAlphaPlane()->CopyFrom(alpha.GetData(),
                                  static_cast<size_t>(alpha.GetWidth()) * alpha.GetHeight());
    // The overlay goes on before the effects, so it is inverted, greyed and tinted together with
    // the picture. One that cannot be loaded is left out and the rest is still built.
    if (block.overlay[0] != '\0') {
        CDirectDrawSurface overlay;
        if (LoadPicture(platform::FieldText(block.overlay), overlay)) {
            out.BitBlt(block.overlayX, block.overlayY, overlay.GetWidth(), overlay.GetHeight(),
                       overlay, 0, 0, blit::kModeAlpha);
        }
        overlay.Release();
    }
    ApplyEffects(out, block);
    ApplyEyeEffects();
    return true;
}

void CObjectSurface::SetOverlayInfo(CompositionBlock& block, std::string_view name, int x, int y) {
    platform::CopyBounded(block.overlay, name);
    block.overlayX = x;
    block.overlayY = y;
}

void CObjectSurface::ClearOverlayInfo(CompositionBlock& block) {
    block.overlay.fill('\0');
    block.overlayX = 0;
    block.overlayY = 0;
}

void CObjectSurface::ApplyEffects(CDirectDrawSurface& surface, const CompositionBlock& block) {
    // The tint comes last so that its colour survives: a pure red tint laid on before the
    // inversion would come out as cyan.
    if (block.negaposi == 1)
        surface.Invert();
    if (block.mono == 1) {
        // A surface that cannot be locked skips the grey step, and Unlock runs only after a
        // successful Lock.
        if (uint8_t* bits = surface.Lock()) {
            game::GrayscalePixels(bits, surface.GetWidth(), surface.GetHeight(), surface.GetPitch(),
                                  surface.GetPixelFormat());
            surface.Unlock();
        }
    }
    if (block.HasTint())
        surface.FillAlpha(block.strength, block.red, block.green, block.blue);
}

// `file` must not be a view of the stored eye record, because StopCellAnime clears that record
// before the name is used.
void CObjectSurface::StartCellAnime(std::string_view file, int x, int y) {
    StopCellAnime();
    if (!services_ || !services_->sprites)
        return;
    eyeState_.offsetX = x;
    eyeState_.offsetY = y;
    services_->sprites->Load(eyeState_, eyePicture_, file, services_->readData,
                             [this](std::string_view name, CDirectDrawSurface& surface) {
                                 return LoadPicture(name, surface);
                             });
    eye_.on = 1;
    platform::CopyBounded(eye_.file, file);
    eye_.x = x;
    eye_.y = y;
    // A composition made before the eye was started has to be applied here, or the eye would keep
    // plain colours over a changed picture.
    if (!blocks_.empty())
        ApplyEffects(eyePicture_, blocks_.front());
}

void CObjectSurface::ApplyEyeEffects() {
    if (!eye_.on || !eyeState_.active || blocks_.empty())
        return;
    // The effects change the sheet's pixels, so each new block starts from the stored picture.
    if (LoadPicture(platform::FieldText(eyeState_.def.picture), eyePicture_))
        ApplyEffects(eyePicture_, blocks_.front());
}

// With a sprite service the sheet goes back through Unload; without one it is released directly.
// Clearing the record also keeps a stopped eye out of what GetCellAnimeState reports.
void CObjectSurface::StopCellAnime() {
    if (services_ && services_->sprites)
        services_->sprites->Unload(eyeState_, eyePicture_);
    else
        eyePicture_.Release();
    eyeState_ = SpriteAnimeState{};
    eye_ = EyeRecord{};
}

void CObjectSurface::DrawImage(CDirectDrawSurface& target, int x, int y,
                               CDirectDrawSurface& picture, int zoom, int alpha) {
    if (zoom == 0 || IsEmptySurface(target) || IsEmptySurface(picture))
        return;
    const int w = picture.GetWidth(), h = picture.GetHeight();
    // Alpha is tested before zoom, so a fade at zoom 100 also takes the blending path, with factor
    // 1024. At full alpha, zoom 100 is a plain copy, and other zooms depend on whether there is an
    // alpha plane: without one, a picture 300 wide at zoom 50 is stretched to 150.
    if (alpha < kOpaque) {
        target.ZoomBlendBlt(x, y, picture, 0, 0, w, h, ZoomFactor(zoom), alpha, 0);
    } else if (zoom == kFullZoom) {
        target.BitBlt(x, y, w, h, picture, 0, 0,
                      picture.HasAlpha() ? blit::kModeAlpha : blit::kModeOpaque);
    } else if (picture.HasAlpha()) {
        target.ZoomAlphaBlt(x, y, picture, ZoomFactor(zoom));
    } else {
        target.StretchBlt(x, y, static_cast<int>(static_cast<int64_t>(zoom) * w / 100),
                          static_cast<int>(static_cast<int64_t>(zoom) * h / 100), picture, 0, 0, w,
                          h);
    }
}

void CObjectSurface::DrawPlain(CDirectDrawSurface& target, int x, int y, int alpha) {
    DrawImage(target, x, y, image_, zoom_, alpha);
}

void CObjectSurface::DrawComposedFrame(CDirectDrawSurface& target, int x, int y, int index,
                                       int alpha) {
    if (CDirectDrawSurface* picture = GetComposedFrame(index))
        DrawImage(target, x, y, *picture, zoom_, alpha);
}

void CObjectSurface::DrawAnimFrame(CDirectDrawSurface& target, int x, int y, int alpha) {
    if (!animActive_ || frames_.empty())
        return;
    const int count = static_cast<int>(frames_.size());
    if (animIndex_ >= count)
        animIndex_ = 0;
    // A time of 0 or 1 shows a frame for one call.
    if (++animTick_ >= frames_[animIndex_].time) {
        animTick_ = 0;
        if (++animIndex_ >= count)
            animIndex_ = 0;
    }
    const AnimFrame& frame = frames_[animIndex_];
    CDirectDrawSurface* picture = framePictures_[animIndex_].get();
    // `services_` needs no check here, because LoadAnimation marks frames as preloaded only when
    // it has services.
    if (frame.preloaded)
        picture =
            services_->preloads ? services_->preloads->GetSurface(frame.preloadIndex) : nullptr;
    if (picture)
        DrawImage(target, x, y, *picture, zoom_, alpha);
}

void CObjectSurface::DrawCellAnime(CDirectDrawSurface& target, int x, int y) {
    if (!services_ || !services_->sprites)
        return;
    // The tests run left to right, so a random number is taken only when Draw answers 1 and a
    // generator exists.
    if (services_->sprites->Draw(eyeState_, &target, x + eyeState_.offsetX, y + eyeState_.offsetY,
                                 1) == 1 &&
        services_->random && services_->random->Next() % kBlinkChance == 0) {
        services_->sprites->Rewind(eyeState_);
    }
}
