#pragma once
// The affection screen: how much each of the four heroines likes the player, one sprite per
// heroine chosen by her script variable (0 to 4), on a fixed background with a close button.
// Only the play opens it.

#include "engine/direct_draw_surface.h"
#include "screens/story_screen.h"
#include "velmora_game/game_texts.h"

class CLoveStatus : public CStoryScreen {
public:
    static constexpr int kHeroines = 4;
    static constexpr int kSpriteW = 128;
    static constexpr int kSpriteH = 192;

    CLoveStatus();

    // 0 when the screen already runs.
    int Open(CTask* owner, EndCallback callback);

    // Where in the chip sheet the sprite of `value` is taken from and where on screen it goes:
    // false for a value that shows no sprite.
    struct Sprite {
        int srcY = 0;
        int y = 0;
    };
    static bool SpriteOf(int value, Sprite* sprite);

    // Phase 0: the title question. Phase 1: the fades and the drawing.
    void Update();

    CDirectDrawSurface m_background;
    CDirectDrawSurface m_chips;

private:
    void Draw(CDirectDrawSurface& target) override;
    void ReleaseSurfaces() override;
};
