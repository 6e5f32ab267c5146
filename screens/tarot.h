#pragma once
// The tarot screen: the player picks one of the six cards the script laid out. The cards lie
// face down in six fixed places in a new random order each time; the card under the mouse turns
// face up, its description fades in on the left and its large picture cross-fades in beside it;
// a click asks for confirmation, and a yes hands the card to the play, which jumps to the card's
// script file and label.

#include <array>

#include "engine/direct_draw_surface.h"
#include "screens/story_screen.h"
#include "velmora_game/game_texts.h"

namespace platform {
class Random;
}

class CTarot : public CStoryScreen {
public:
    static constexpr int kPlaces = 6;
    static constexpr int kQuestion = 9;
    static constexpr int kCardFadeStep = 15;
    static constexpr int kTextFadeStep = 10;

    CTarot();

    // 0 when the screen already runs, and when no card the script laid out can be chosen (the
    // screen could not be left): the play then goes on past its tarot command.
    int Open(CTask* owner, EndCallback callback);

    // For each place, the card (0 to 5) shown there: a permutation drawn from `random` by
    // taking numbers modulo 6 until one names a place still free.
    static std::array<int, kPlaces> Shuffle(platform::Random& random);
    // The top-left corner of place `place` (0 to 5).
    static std::pair<int, int> PlacePosition(int place);
    // 1 when the mouse is on place n - 1 (n = 1 to 6) and its card can be chosen.
    int HitCard(int n) const;

    // The right button never closes this screen: it is swallowed unless the dialog takes it.
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    std::array<int, kPlaces> m_order{};
    int m_hovered = -1;
    int m_previous = -1;
    int m_cardAlpha = 0;
    int m_textAlpha = 0;
    // The confirmation on screen is this screen's own: an answer to any other question (the
    // quit question, a question asked before the screen opened) takes no card.
    int m_asked = 0;

    CDirectDrawSurface m_background;
    CDirectDrawSurface m_back;
    std::array<CDirectDrawSurface, kPlaces> m_face;
    std::array<CDirectDrawSurface, kPlaces> m_text;
    std::array<CDirectDrawSurface, kPlaces> m_picture;

private:
    // A chosen card closes the screen.
    static constexpr int kStateChosen = kStateClosing;

    // The value of the card shown on `place`; 0 when it has none.
    int ValueAt(int place) const;
    void LoadCardPictures();
    // The place under the mouse whose card can be chosen, -1 for none.
    int PlaceUnderMouse() const;
    void Draw(CDirectDrawSurface& target) override;
    void DrawLargePictures(CDirectDrawSurface& target, int current);
    void ReleaseSurfaces() override;
};
