/*
 * Builds the scene's picture for one frame from a movie frame or still, the image slots and the
 * scope bars. RenderScene settles what lies underneath, StepAnimations moves the slots one step
 * and ComposeSlots paints them. Once a step reports no movement, the slots are composed into
 * `surfaces_.dst` and sceneChanged drops to 0; from then on frames without a movie are copies of
 * that surface. Code that alters a slot must therefore raise sceneChanged, or the old picture
 * stays. Highlights are drawn from a table that LoadHighlightTable fills beforehand.
 */
#include "scene/scene_composer.h"

#include "engine/blit/blitters.h"
#include "engine/direct_draw_surface.h"
#include "game/csv_reader.h"
#include "game/game_utils.h"
#include "platform/text.h"
#include "scene/object_surface.h"
#include "scene/scene_slots.h"
#include "scene/scene_surfaces.h"
#include "scene/scene_zooms.h"

namespace {

constexpr int kWidth = CSceneSurfaces::kWidth;
constexpr int kHeight = CSceneSurfaces::kHeight;

void CopyWhole(CDirectDrawSurface& target, CDirectDrawSurface& source) {
    target.BitBlt(0, 0, kWidth, kHeight, source, 0, 0, blit::kModeOpaque);
}

}  // namespace

CSceneComposer::CSceneComposer(CSceneSlots& slots, CSceneZooms& zooms, CSceneSurfaces& surfaces,
                               platform::Random& random)
    : slots_(slots), zooms_(zooms), surfaces_(surfaces), random_(random) {}

// Besides drawing, a call advances the animations one step, unless it returns early for an
// unchanged scene or a movie that does not loop. Calling it twice for one frame would move running
// tweens two steps.
int CSceneComposer::RenderScene(CDirectDrawSurface& target, int movieFrame, int highlight,
                                const SceneMovieView& movie) {
    if (movie.active) {
        if (movieFrame == 1) {
            CopyWhole(target, surfaces_.dst);
            CDirectDrawSurface& frame = surfaces_.work[2];
            if (movie.copyFrame)
                movie.copyFrame(frame);
            CopyWhole(target, frame);
            if (!movie.loops)
                return 0;
        } else {
            if (movie.still)
                CopyWhole(target, *movie.still);
            else
                target.Fill(0, 0, 0);
            if (highlight == 1 && !movie.stillName.empty())
                DrawHighlight(target, game::FileNameOf(movie.stillName));
        }
    } else if (slots_.sceneChanged == 0) {
        CopyWhole(target, surfaces_.dst);
        return 1;
    }
    // Stepped before painting, so this frame already shows the new positions. With a movie
    // underneath, the slots are still composed onto `target` below, because `dst` does not hold
    // the movie.
    if (StepAnimations() == 0) {
        // Everything stands still: later frames copy the result.
        slots_.sceneChanged = 0;
        ComposeSlots(surfaces_.dst, movie.active);
        if (!movie.active) {
            CopyWhole(target, surfaces_.dst);
            return 1;
        }
    }
    ComposeSlots(target, movie.active);
    return 1;
}

int CSceneComposer::RenderWithZooms(CDirectDrawSurface& target, int movieFrame, int highlight,
                                    const SceneMovieView& movie) {
    RenderScene(target, movieFrame, highlight, movie);
    zooms_.DrawZooms(target, surfaces_.dst);
    return 1;
}

int CSceneComposer::StepAnimations() {
    int moving = 0;
    for (int i = 0; i < slots_.Count(); ++i) {
        ImageSlot& slot = *slots_.Get(i);
        IntPair value{slot.x, slot.y};
        if (StepTween2(slot.move, value)) {
            slot.x = value.x;
            slot.y = value.y;
            ++moving;
        }
        value = {slots_.Control().GetZoom(&slot), 0};
        if (StepTween2(slot.rate, value)) {
            slots_.Control().SetZoom(&slot, value.x);
            ++moving;
        }
        // A shake counts as movement even when StepShake has just ended it, so its last offset
        // still gets composed as a moving frame.
        if (slot.shake.active) {
            value = {slot.shakeX, slot.shakeY};
            CSceneSlots::StepShake(slot.shake, value, random_);
            slot.shakeX = value.x;
            slot.shakeY = value.y;
            ++moving;
        }
        if (StepTween1(slot.fade, slot.alpha))
            ++moving;
        // An animation slot counts in each step, so RenderScene keeps composing a scene that has
        // one instead of copying `dst`.
        if (slot.kind == ImageSlot::kAnimation)
            ++moving;
    }
    // Raised bars count as movement even at full height, since they are stepped and drawn inside
    // ComposeSlots.
    if (slots_.ScopeLevel() > 0 || slots_.ScopeTarget() == 1)
        ++moving;
    return moving;
}

void CSceneComposer::ComposeSlots(CDirectDrawSurface& target, bool overMovie) {
    // What the target held before must not show through where no slot covers it; a lowest slot
    // that covers the whole screen opaquely (the usual background) leaves nothing to clear.
    if (!overMovie && !CoversScreen(slots_.AtZ(0)))
        target.Fill(0, 0, 0);
    for (int z = 0; z < slots_.Count(); ++z) {
        slots_.Control().Draw(slots_.AtZ(z), target);
        // The bars go on after the lowest slot, so the slots above overlap them. Without slots the
        // loop does not run, and the bars are neither stepped nor drawn.
        if (z == 0)
            DrawScopeBars(target);
    }
}

bool CSceneComposer::CoversScreen(ImageSlot* slot) {
    if (!slot || !slot->surface || !slot->visible || slot->fade.active ||
        slot->kind != ImageSlot::kPicture || slot->composed || slot->surface->GetZoom() != 100) {
        return false;
    }
    CDirectDrawSurface& picture = slot->surface->GetImage();
    // The shake offset is part of the test: a picture exactly as large as the screen, placed at 0,
    // 0 with shakeX 3, starts at x 3, leaves three columns open and makes ComposeSlots clear the
    // target.
    const int x = slot->x + slot->shakeX, y = slot->y + slot->shakeY;
    return picture.GetDDSurface() && !picture.HasAlpha() && x <= 0 && y <= 0 &&
           x + picture.GetWidth() >= kWidth && y + picture.GetHeight() >= kHeight;
}

void CSceneComposer::ComposeSlotsOverlay(CDirectDrawSurface& target) {
    for (int i = 0; i < slots_.Count(); ++i) {
        ImageSlot* slot = slots_.Get(i);
        if (slot->used && (slot->visible || slot->fade.active))
            slots_.Control().DrawCellAnime(slot, target);
    }
}

void CSceneComposer::DrawScopeBars(CDirectDrawSurface& target) {
    slots_.StepScope();
    const int level = slots_.ScopeLevel();
    if (level <= 0)
        return;
    // Multiplied before dividing, because in whole numbers level / kScopeFull is 0 below full
    // level. At half level the top bar is 60 / 2 = 30 high and the bottom one 152 / 2 = 76.
    const int top = level * kTopBar / CSceneSlots::kScopeFull;
    const int bottom = level * kBottomBar / CSceneSlots::kScopeFull;
    target.FillRect(0, 0, kWidth, top, 0, 0, 0);
    target.FillRect(0, kHeight - bottom, kWidth, bottom, 0, 0, 0);
}

void CSceneComposer::FinishTweens(int n) {
    const CObjectControl& control = slots_.Control();
    if (n >= 0) {
        // For a single slot just the move is finished: its zoom, shake and fade run on, and
        // nothing is composed here. A null slot is ignored.
        if (ImageSlot* slot = slots_.Get(n); slot && slot->move.active) {
            slot->x = slot->move.toX;
            slot->y = slot->move.toY;
            slot->move.active = 0;
        }
        return;
    }
    bool finished = false;
    for (int i = 0; i < slots_.Count(); ++i) {
        ImageSlot& slot = *slots_.Get(i);
        if (slot.move.active) {
            slot.x = slot.move.toX;
            slot.y = slot.move.toY;
            slot.move.active = 0;
            finished = true;
        }
        if (slot.rate.active) {
            control.SetZoom(&slot, slot.rate.toX);
            slot.rate.active = 0;
            finished = true;
        }
        if (slot.shake.active) {
            slot.shakeX = slot.shakeY = 0;
            slot.shake.active = 0;
            finished = true;
        }
        if (slot.fade.active) {
            slot.alpha = slot.fade.toX;
            slot.fade.active = 0;
            finished = true;
        }
    }
    // When nothing ran, `dst` and sceneChanged stay as they are. Otherwise the finished positions
    // are composed now, so the next RenderScene without a movie can simply copy them.
    if (finished) {
        slots_.sceneChanged = 0;
        ComposeSlots(surfaces_.dst);
    }
}

int CSceneComposer::LoadHighlightTable(std::string_view file, const game::ArchiveReader& read) {
    highlights_.clear();
    std::vector<uint8_t> bytes;
    if (!read || !read(file, bytes))
        return 1;
    const std::string_view table(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    CCsvReader csv;
    std::array<char, 260> line;
    for (size_t pos = 0; pos < table.size() && HighlightCount() < kMaxHighlights;) {
        line.fill('\0');
        pos = csv.ReadLine(table, pos, line);
        const std::string_view text = platform::FieldText(line);
        Highlight row;
        // A row whose first field cannot be read ends the table; rows after it are not loaded.
        if (!csv.GetField(text, row.picture, ',', 0))
            break;
        csv.GetField(text, row.overlay, ',', 1);
        highlights_.push_back(row);
    }
    return 1;
}

int CSceneComposer::FindHighlight(std::string_view picture, std::string* overlay) const {
    // The first row wins when a picture is listed twice. Without a match `overlay` is left
    // untouched.
    for (const Highlight& row : highlights_) {
        if (platform::EqualsNoCase(platform::FieldText(row.picture), picture)) {
            if (overlay)
                *overlay = platform::FieldText(row.overlay);
            return 1;
        }
    }
    return 0;
}

int CSceneComposer::DrawHighlight(CDirectDrawSurface& target, std::string_view picture) {
    std::string overlay;
    const ImageServices* services = slots_.Services();
    if (!FindHighlight(picture, &overlay) || overlay.empty() || !services ||
        !services->loadPicture || !services->loadAlphaPlane) {
        return 1;
    }
    // The overlay's own colours are not shown. Its picture gives the size and is painted white,
    // and the alpha plane of the same name decides how strongly that white covers the target. A
    // plane whose size differs from the picture's is not used.
    CDirectDrawSurface white;
    if (services->loadPicture(overlay, white)) {
        white.Fill(255, 255, 255);
        CAlphaPlane& plane = *white.GetAlphaPlane();
        if (services->loadAlphaPlane(overlay, plane) && plane.GetWidth() == white.GetWidth() &&
            plane.GetHeight() == white.GetHeight()) {
            target.BitBlt(0, 0, kWidth, kHeight, white, 0, 0, blit::kModeAlpha);
        }
    }
    white.Release();
    return 1;
}

int CSceneComposer::DrawSlotHighlights(CDirectDrawSurface& target) {
    for (int i = 0; i < slots_.Count(); ++i) {
        if (CObjectSurface* surface = slots_.Get(i)->surface.get())
            DrawHighlight(target, surface->GetName());
    }
    return 1;
}
