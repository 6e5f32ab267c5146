/*
 * Lays six cards out in random order, shows the one under the mouse and hands a confirmed one to
 * the play. Open shuffles and loads; after that Draw both moves the state on and paints, once per
 * frame. m_order leads from a place to its card, while the pictures are stored by place. A click
 * and its answer fall in different frames: m_asked ties them together and m_hovered keeps the card
 * that was asked about.
 */
#include "screens/tarot.h"

#include <algorithm>
#include <cstdio>

#include "engine/draw.h"
#include "game/game_app.h"
#include "game/game_utils.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "platform/text.h"
#include "scene/game_main.h"
#include "screens/yes_no_dialog.h"

namespace {

struct Place {
    int x;
    int y;
};

// Top-left corners by place, not by card.
constexpr std::array<Place, CTarot::kPlaces> kPlaceTable = {{
    {614, 44},
    {637, 224},
    {548, 391},
    {348, 424},
    {291, 224},
    {396, 61},
}};

constexpr int kPictureX = 200;
constexpr int kPictureY = 0;
constexpr int kTextX = 12;
constexpr int kTextY = 172;
constexpr int kOpaque = 255;
constexpr char kBackground[] = "sys_trtbg.bmp";
constexpr char kCardBack[] = "tarot_r99.bmp";
constexpr char kBlankText[] = "tarot_s99.bmp";

// The answer can be null, so callers test it before they read the value.
const TarotCard* CardOf(int index) {
    return g_pGameApp ? g_pGameApp->GetScene().Play().choices.GetTarotCard(index) : nullptr;
}

// A card that can be chosen: one with a value above 0.
bool IsChoosable(const TarotCard* card) {
    return card && card->value > 0;
}

void DrawWhole(CDirectDrawSurface& target, int x, int y, CDirectDrawSurface& picture, int alpha) {
    if (alpha >= kOpaque)
        target.BitBlt(x, y, picture.GetWidth(), picture.GetHeight(), picture, 0, 0, 2);
    else
        target.BitBltAlpha(x, y, picture.GetWidth(), picture.GetHeight(), picture, 0, 0, alpha);
}

}  // namespace

CTarot::CTarot() {
    SetClassNames("CTarot", game_texts::kLabelTarot);
    SetHandler(1, &CTarot::RunOverScene);
}

// -1 marks a free place. With the numbers 8, 2, 3, card 0 goes to place 2 (8 % 6), the 2 is
// refused as taken, and card 1 goes to place 3.
std::array<int, CTarot::kPlaces> CTarot::Shuffle(platform::Random& random) {
    std::array<int, kPlaces> order;
    order.fill(-1);
    for (int card = 0; card < kPlaces; ++card) {
        int place = random.Next() % kPlaces;
        while (order[static_cast<size_t>(place)] != -1)
            place = random.Next() % kPlaces;
        order[static_cast<size_t>(place)] = card;
    }
    return order;
}

std::pair<int, int> CTarot::PlacePosition(int place) {
    const Place& at = kPlaceTable[static_cast<size_t>(std::clamp(place, 0, kPlaces - 1))];
    return {at.x, at.y};
}

int CTarot::Open(CTask* owner, EndCallback callback) {
    bool anyChoosable = false;
    for (int card = 0; card < kPlaces; ++card)
        anyChoosable = anyChoosable || IsChoosable(CardOf(card));
    // Nothing is loaded or shuffled before OpenWith accepts, so a refused open leaves a running
    // screen's cards as they are.
    if (!anyChoosable || !OpenWith(owner, callback))
        return 0;
    // An answer left from an earlier question must not choose a card.
    g_pGameApp->GetYesNo().m_answer = 0;
    m_asked = 0;
    g_pGameApp->LoadSurface(kBackground, m_background, nullptr);
    g_pGameApp->LoadSurface(kCardBack, m_back, nullptr);
    // Must come before LoadCardPictures, which looks up each place's card through m_order.
    m_order = Shuffle(platform::GlobalRandom());
    LoadCardPictures();
    m_hovered = -1;
    m_previous = -1;
    m_cardAlpha = 0;
    m_textAlpha = 0;
    return 1;
}

// `place` is used as an index unchecked and must be 0 to 5.
int CTarot::ValueAt(int place) const {
    const TarotCard* card = CardOf(m_order[static_cast<size_t>(place)]);
    return card ? card->value : 0;
}

void CTarot::LoadCardPictures() {
    for (int place = 0; place < kPlaces; ++place) {
        const size_t i = static_cast<size_t>(place);
        const TarotCard* card = CardOf(m_order[i]);
        // The branch for a card that cannot be chosen loads no large picture, so one from an
        // earlier opening has to go first.
        m_picture[i].Release();
        if (IsChoosable(card)) {
            char face[32];
            char text[32];
            // A value of 7 gives tarot_r07.bmp and tarot_s07.bmp.
            std::snprintf(face, sizeof face, "tarot_r%02d.bmp", card->value);
            std::snprintf(text, sizeof text, "tarot_s%02d.bmp", card->value);
            g_pGameApp->LoadSurface(face, m_face[i], nullptr);
            g_pGameApp->LoadSurface(text, m_text[i], nullptr);
            g_pGameApp->LoadSurface(platform::FieldText(card->picture), m_picture[i], nullptr);
        } else {
            g_pGameApp->LoadSurface(kCardBack, m_face[i], nullptr);
            g_pGameApp->LoadSurface(kBlankText, m_text[i], nullptr);
        }
        // The description fades by the blit's opacity alone, whatever alpha its file had.
        CAlphaPlane& plane = *m_text[i].GetAlphaPlane();
        if (m_text[i].GetDDSurface() &&
            plane.Create(m_text[i].GetWidth(), m_text[i].GetHeight()) != 2)
            plane.Fill(kOpaque);
    }
}

int CTarot::HitCard(int n) const {
    if (n < 1 || n > kPlaces)
        return 0;
    const size_t i = static_cast<size_t>(n - 1);
    const CDirectDrawSurface& face = m_face[i];
    // A missing face has no size, so nothing is over it.
    if (!face.GetDDSurface() || ValueAt(n - 1) <= 0)
        return 0;
    const auto [x, y] = MousePos();
    return game::PointInRect(x, y, kPlaceTable[i].x, kPlaceTable[i].y, face.GetWidth(),
                             face.GetHeight())
               ? 1
               : 0;
}

// The first hit wins, so the lower place would be taken if two cards overlapped.
int CTarot::PlaceUnderMouse() const {
    for (int n = 1; n <= kPlaces; ++n) {
        if (HitCard(n))
            return n - 1;
    }
    return -1;
}

void CTarot::DrawLargePictures(CDirectDrawSurface& target, int current) {
    // The opacity grows before the drawing: the first frame shows the new picture at 15 over the
    // old at 240, and the 17th reaches 255 and drops the old one.
    m_cardAlpha += kCardFadeStep;
    if (m_cardAlpha >= kOpaque) {
        m_cardAlpha = kOpaque;
    } else if (m_previous >= 0) {
        DrawWhole(target, kPictureX, kPictureY, m_picture[static_cast<size_t>(m_previous)],
                  kOpaque - m_cardAlpha);
    }
    DrawWhole(target, kPictureX, kPictureY, m_picture[static_cast<size_t>(current)], m_cardAlpha);
}

void CTarot::Draw(CDirectDrawSurface& target) {
    target.BitBlt(0, 0, CGameApp::kScreenWidth, CGameApp::kScreenHeight, m_background, 0, 0, 0);
    CYesNoManager& dialog = g_pGameApp->GetYesNo();
    // While the dialog is up this stays so, and the card asked about remains face up wherever the
    // mouse goes.
    int current = m_hovered;
    if (!IsDialogShown()) {
        if (m_asked && dialog.m_answer == CYesNoManager::kYes && m_hovered >= 0) {
            // The rest of this frame is still drawn, with every card face down; the next frame
            // begins the closing.
            m_state = kStateChosen;
            // The play wants the card, not the place: with m_hovered 3 and m_order[3] 1, card 1 is
            // taken.
            g_pGameApp->GetScene().TakeTarotCard(m_order[static_cast<size_t>(m_hovered)]);
            current = -1;
        } else {
            current = PlaceUnderMouse();
            if (current != m_hovered) {
                // Going straight from one card to another keeps the old place, whose picture fades
                // out under the new one.
                m_previous = m_hovered;
                m_hovered = current;
                m_cardAlpha = 0;
                m_textAlpha = 0;
            }
        }
        // Cleared in every frame without the dialog, so an answer counts once and one given to
        // another question does not linger.
        dialog.m_answer = 0;
        m_asked = 0;
        if (current < 0) {
            // When the mouse has just left a card, m_hovered is already -1 here, so m_previous
            // becomes -1 too and the next card fades in with no old picture beneath it.
            m_previous = m_hovered;
            m_hovered = -1;
            m_cardAlpha = 0;
            m_textAlpha = 0;
        }
    }
    if (current >= 0)
        DrawLargePictures(target, current);
    for (int place = 0; place < kPlaces; ++place) {
        const size_t i = static_cast<size_t>(place);
        CDirectDrawSurface* card = &m_back;
        if (place == current) {
            // In steps of 10 the text is fully opaque at the 26th frame, held at 255 instead of
            // 260.
            m_textAlpha = std::min(m_textAlpha + kTextFadeStep, kOpaque);
            DrawWhole(target, kTextX, kTextY, m_text[i], m_textAlpha);
            card = &m_face[i];
        }
        target.BitBlt(kPlaceTable[i].x, kPlaceTable[i].y, card->GetWidth(), card->GetHeight(),
                      *card, 0, 0, 2);
    }
    if (m_clicked && current >= 0 && current == m_hovered && dialog.Open(kQuestion))
        m_asked = 1;
    // Dropped even when unused, or a click beside the cards would ask its question once the mouse
    // reached one.
    m_clicked = 0;
}

int CTarot::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == platform::WM_RBUTTONDOWN)
        return 1;
    if (msg == platform::WM_RBUTTONUP && !IsDialogShown())
        return 1;
    // Passed to CScreenBase, not CStoryScreen, whose receiver would let the right button close the
    // screen.
    return CScreenBase::WndProc(hwnd, msg, wParam, lParam);
}

void CTarot::ReleaseSurfaces() {
    m_background.Release();
    m_back.Release();
    for (int place = 0; place < kPlaces; ++place) {
        const size_t i = static_cast<size_t>(place);
        m_face[i].Release();
        m_text[i].Release();
        m_picture[i].Release();
    }
}
