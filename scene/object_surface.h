#pragma once
// The picture of one image slot or zoom window: a single picture, or a frame animation of
// pictures shown in turn, with its composed copies (colour effects and an overlay laid on a copy
// of the picture), an eye animation drawn over it, and its zoom. It is drawn by its slot; it
// never runs as a task.

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/direct_draw_surface.h"
#include "game/screen_task.h"
#include "game/sprite_anime.h"
#include "scene/image_slot.h"

// One line of a frame-animation file.
struct AnimFrame {
    int time = 0;       // frames it stays
    int preloaded = 0;  // 1: the picture of the preload list's row `preloadIndex`
    std::array<char, 260> picture{};
    int preloadIndex = -1;
};

// The eye animation as saved games store it.
struct EyeRecord {
    int on = 0;
    std::array<char, 260> file{};
    int x = 0, y = 0;
};

class CObjectSurface : public CScreenTask {
public:
    explicit CObjectSurface(const ImageServices* services = nullptr);
    ~CObjectSurface() override;

    // The picture `name`, replacing whatever the surface held; 1 (a missing picture leaves the
    // surface empty).
    int LoadImage(std::string_view name);
    // The frame animation of the file `name` (data archive). 0 when it cannot be read or has no
    // frame line (the animation stays off), else 1.
    int LoadAnimation(std::string_view name);
    // A w x h picture, opaque.
    int CreateBlank(int w, int h);
    // Empty again: no picture, animation, composition or eye; zoom 100.
    void Reset();

    void SetZoom(int percent) { zoom_ = percent; }
    int GetZoom() const { return zoom_; }
    std::string_view GetName() const;
    CDirectDrawSurface& GetImage() { return image_; }
    bool HasImage() const { return image_.GetDDSurface() != nullptr || image_.IsCreated(); }
    bool IsAnimation() const { return animActive_ != 0; }
    CDirectDrawSurface* GetComposedFrame(int n);
    int ComposedCount() const { return static_cast<int>(composed_.size()); }
    const EyeRecord& GetCellAnimeState() const { return eye_; }

    // n cleared composition blocks and composed pictures.
    void InitComposition(int n);
    void ClearComposition();
    // Builds composed picture `index` from the main picture and `block`; false (nothing built)
    // when there is no main picture or no such composition entry.
    bool Compose(int index, const CompositionBlock& block);
    static void SetOverlayInfo(CompositionBlock& block, std::string_view name, int x, int y);
    static void ClearOverlayInfo(CompositionBlock& block);
    // Inversion, grey, then the tint, as the block asks.
    static void ApplyEffects(CDirectDrawSurface& surface, const CompositionBlock& block);

    // The eye animation of the sprite definition `file`, drawn at the slot's place plus (x, y).
    void StartCellAnime(std::string_view file, int x, int y);
    void StopCellAnime();

    // Drawing; `alpha` 255 is opaque.
    void DrawImage(CDirectDrawSurface& target, int x, int y, CDirectDrawSurface& picture, int zoom,
                   int alpha);
    void DrawPlain(CDirectDrawSurface& target, int x, int y, int alpha);
    void DrawComposedFrame(CDirectDrawSurface& target, int x, int y, int index, int alpha);
    // The current frame of the animation; each call counts one frame of its time.
    void DrawAnimFrame(CDirectDrawSurface& target, int x, int y, int alpha);
    // The eye's current frame at (x, y) plus its offset, then one advance; now and then it
    // starts again from its first frame, which makes the blinking irregular.
    void DrawCellAnime(CDirectDrawSurface& target, int x, int y);

private:
    bool LoadPicture(std::string_view name, CDirectDrawSurface& surface) const;
    void ClearAnimation();
    // The eye's sheet again from its file, with the first composition block's effects.
    void ApplyEyeEffects();

    const ImageServices* services_;
    std::array<char, 260> name_{};
    std::array<char, 260> secondName_{};
    int zoom_ = 100;
    int compositionActive_ = 0;
    std::vector<CompositionBlock> blocks_;
    std::vector<std::unique_ptr<CDirectDrawSurface>> composed_;
    int animActive_ = 0;
    std::vector<AnimFrame> frames_;
    std::vector<std::unique_ptr<CDirectDrawSurface>> framePictures_;
    // Each animation keeps its own place: two animations on the scene do not share a clock.
    int animIndex_ = 0;
    int animTick_ = 0;
    SpriteAnimeState eyeState_;
    EyeRecord eye_;
    CDirectDrawSurface image_;
    CDirectDrawSurface eyePicture_;
};
