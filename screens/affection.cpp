/*
 * Runs the affection screen on top of CStoryScreen. Open starts the task and loads the background
 * and the chip sheet, and each Draw paints the full picture again, reading the script variables
 * afresh. A click on the close button only sets the closing state, and that Draw still finishes
 * its frame.
 */
#include "screens/affection.h"

#include <array>

#include "engine/draw.h"
#include "game/game_app.h"
#include "game/game_utils.h"
#include "game/variable_list.h"
#include "scene/game_main.h"
#include "velmora_screens/story_screens_texts.h"

namespace {

struct Heroine {
    const char* variable;
    int x;
    // Column in the chip sheet, one kSpriteW (128) per heroine: the third starts at 2 * 128 = 256.
    int srcX;
};

constexpr std::array<Heroine, CLoveStatus::kHeroines> kHeroineTable = {{
    {story_screens_texts::kLoveNupera, 50, 0},
    {story_screens_texts::kLoveZorumi, 240, 128},
    {story_screens_texts::kLoveGatu, 430, 256},
    {story_screens_texts::kLovePoruke, 620, 384},
}};

constexpr int kCloseX = 660;
constexpr int kCloseY = 562;
constexpr int kCloseW = 128;
constexpr int kCloseH = 32;
constexpr int kCloseHoverSrcX = 0;
constexpr int kCloseSrcX = 128;
// The close button's row lies right under the sprite rows, which end at 384 + 192 = 576.
constexpr int kCloseSrcY = 576;

}  // namespace

CLoveStatus::CLoveStatus() {
    SetClassNames("CLoveStatus", game_texts::kLabelLoveStatus);
    SetHandler(0, &CLoveStatus::Update);
    SetHandler(1, &CLoveStatus::RunOverScene);
}

int CLoveStatus::Open(CTask* owner, EndCallback callback) {
    if (!OpenWith(owner, callback))
        return 0;
    if (g_pGameApp) {
        g_pGameApp->LoadSurface(story_screens_texts::kLoveBackground, m_background, nullptr);
        g_pGameApp->LoadSurface(story_screens_texts::kLoveChips, m_chips, nullptr);
    }
    return 1;
}

bool CLoveStatus::SpriteOf(int value, Sprite* sprite) {
    // Values 3 and 4 share the fondest sprite.
    static constexpr std::array<Sprite, 5> kSprites = {{
        {0, 313},
        {0, 254},
        {192, 193},
        {384, 133},
        {384, 133},
    }};
    // Any other value leaves *sprite untouched, and Draw then shows nothing for that heroine.
    if (value < 0 || value >= static_cast<int>(kSprites.size()))
        return false;
    *sprite = kSprites[static_cast<size_t>(value)];
    return true;
}

void CLoveStatus::Draw(CDirectDrawSurface& target) {
    target.BitBlt(0, 0, CGameApp::kScreenWidth, CGameApp::kScreenHeight, m_background, 0, 0, 0);
    const auto [x, y] = MousePos();
    const bool overClose = game::PointInRect(x, y, kCloseX, kCloseY, kCloseW, kCloseH);
    target.BitBlt(kCloseX, kCloseY, kCloseW, kCloseH, m_chips,
                  overClose ? kCloseHoverSrcX : kCloseSrcX, kCloseSrcY, 0);
    if (overClose && m_clicked)
        m_state = kStateClosing;
    const CVariableList& variables = g_pGameApp->GetVariables();
    // The heroine picks the column, her value the row and height: value 2 for the second takes the
    // chip at (128, 192) and puts it at (240, 193).
    for (const Heroine& heroine : kHeroineTable) {
        Sprite sprite;
        if (SpriteOf(variables.GetValue(heroine.variable), &sprite))
            target.BitBlt(heroine.x, sprite.y, kSpriteW, kSpriteH, m_chips, heroine.srcX,
                          sprite.srcY, 2);
    }
    // A click counts for one frame only; kept, a click elsewhere would close the screen once the
    // mouse reached the button.
    m_clicked = 0;
}

void CLoveStatus::Update() {
    AnswerTitleQuestion();
}

void CLoveStatus::ReleaseSurfaces() {
    m_background.Release();
    m_chips.Release();
}
