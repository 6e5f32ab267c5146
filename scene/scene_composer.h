#pragma once
// The picture of the scene for each frame: the movie frame or still, the image slots in z-order
// with the cinema-scope bars right above the lowest one, the highlight overlays and the zoom
// windows. The composed slots are kept in `Dst`, so an unchanged scene costs one copy a frame;
// they are composed again only while the scene changed or something animates.

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "game/file_source.h"
#include "scene/image_slot.h"

class CDirectDrawSurface;
class CSceneSlots;
class CSceneZooms;
struct CSceneSurfaces;

namespace platform {
class Random;
}

// The movie player as the composer sees it.
struct SceneMovieView {
    bool active = false;
    bool loops = false;
    // Copies the movie's current frame into the surface given.
    std::function<void(CDirectDrawSurface& into)> copyFrame;
    CDirectDrawSurface* still = nullptr;  // the still shown in place of the movie, or null
    std::string_view stillName;
};

class CSceneComposer {
public:
    static constexpr int kMaxHighlights = 512;
    static constexpr int kTopBar = 60;  // heights of the scope bars at full level
    static constexpr int kBottomBar = 152;

    CSceneComposer(CSceneSlots& slots, CSceneZooms& zooms, CSceneSurfaces& surfaces,
                   platform::Random& random);

    // The scene into `target`: with `movieFrame` a running movie's frame, else its still; with
    // `highlight` the still's highlight. 0 when a movie that does not loop covers the screen
    // (nothing else is drawn), else 1.
    int RenderScene(CDirectDrawSurface& target, int movieFrame, int highlight,
                    const SceneMovieView& movie = {});
    // The slots in z-order, the scope bars right after z 0; the target is cleared first unless
    // a movie lies under the slots.
    void ComposeSlots(CDirectDrawSurface& target, bool overMovie = false);
    // The eye animations of the slots that are used and shown (or fading), in slot order.
    void ComposeSlotsOverlay(CDirectDrawSurface& target);
    // One step of the bars, then the bars.
    void DrawScopeBars(CDirectDrawSurface& target);
    // RenderScene and then the zoom windows over it.
    int RenderWithZooms(CDirectDrawSurface& target, int movieFrame, int highlight,
                        const SceneMovieView& movie = {});

    // Every running tween of every slot (-1) brought to its end, and the slots composed into
    // `Dst` at once when one ran; or the move of slot `n` alone.
    void FinishTweens(int n);

    // "highlight.csv": picture names and the overlay each shows over the whole screen. 1, also
    // when the file is missing (no highlights then).
    int LoadHighlightTable(std::string_view file, const game::ArchiveReader& read);
    // The overlay of `picture` (case ignored); 0 when it has none.
    int FindHighlight(std::string_view picture, std::string* overlay) const;
    int HighlightCount() const { return static_cast<int>(highlights_.size()); }
    // White over the whole target through the overlay's plane, when `picture` has one. 1.
    int DrawHighlight(CDirectDrawSurface& target, std::string_view picture);
    // DrawHighlight for every slot's picture, in slot order (save thumbnails).
    int DrawSlotHighlights(CDirectDrawSurface& target);

private:
    // Steps the slots' tweens and shakes; the number of things that moved.
    int StepAnimations();
    // The slot draws an opaque picture over the whole screen.
    static bool CoversScreen(ImageSlot* slot);

    struct Highlight {
        std::array<char, 32> picture{};
        std::array<char, 32> overlay{};
    };

    CSceneSlots& slots_;
    CSceneZooms& zooms_;
    CSceneSurfaces& surfaces_;
    platform::Random& random_;
    std::vector<Highlight> highlights_;
};
