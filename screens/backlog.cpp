/*
 * Shows the backlog as a scrollable page over a still of the scene. Open builds the fixed backdrop
 * once, LayoutEntries renders the entries from m_top on into a separate text layer, and Draw puts
 * backdrop, buttons and text bands together each frame. Buttons, thumb, keys and wheel all move
 * the page through ShowFrom, which renders the text again only when m_top really changes. Step
 * drives the states from fade-in to finish, and mouse input recorded as m_held and m_clicked is
 * acted on while drawing.
 */
#include "screens/backlog.h"

#include <algorithm>

#include "engine/alpha_plane.h"
#include "engine/blit/blitters.h"
#include "engine/draw.h"
#include "game/game_app.h"
#include "game/game_utils.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "presentation/message_text.h"
#include "scene/backlog_store.h"
#include "scene/game_main.h"

namespace {

constexpr int kScreenW = CGameApp::kScreenWidth;
constexpr int kScreenH = CGameApp::kScreenHeight;
constexpr char kBackground[] = "Backlog_BG.BMP";
constexpr char kChipSheet[] = "Backlog_chip.bmp";

// Looks of the chip sheet, side by side.
constexpr int kNormalX = 0;
constexpr int kHoverX = 24;
constexpr int kPressedX = 48;

constexpr int kVoiceSize = 24;
constexpr int kVoiceSourceY = 0;
constexpr int kThumbSourceY = 148;

// A negative step goes towards older entries, a positive one towards newer; the two outer buttons
// move by four entries, the inner ones by one.
struct ScrollButton {
    int y;
    int sourceY;
    int step;
};
constexpr ScrollButton kScrollButtons[] = {
    {60, 24, -4},
    {93, 55, -1},
    {649, 86, 1},
    {682, 117, 4},
};

// Where an entry's text, name and voice button sit in its band.
constexpr int kTextX = 120;
constexpr int kTextDy = 24;
constexpr int kNameDy = 12;
constexpr int kVoiceX = 66;
constexpr int kVoiceDy = 20;
// The band is taken from the text layer this much lower than it is shown.
constexpr int kBandLift = 10;

// An entry's height: a head, then up to four lines, each tall or short by whether it holds text.
constexpr int kEntryHead = 25;
constexpr int kCountedLines = 4;
constexpr int kTallLine = 32;
constexpr int kShortLine = 18;

bool Over(int x, int y, int left, int top, int w, int h) {
    return game::PointInRect(x, y, left, top, w, h);
}

// A held button changes the look only while the mouse is over the chip; elsewhere it stays normal.
int LookX(bool over, bool held) {
    if (!over)
        return kNormalX;
    return held ? kPressedX : kHoverX;
}

}  // namespace

CHistory::CHistory() {
    SetClassNames("CHistory", game_texts::kLabelHistory);
    SetHandler(0, &CHistory::WatchTitleQuestion);
    SetHandler(1, &CHistory::Step);
}

int CHistory::GetEntryCount() const {
    return g_pGameApp ? g_pGameApp->GetScene().GetBacklog().Count() : 0;
}

void CHistory::RenderScene(CDirectDrawSurface& target) {
    CGameMain& scene = g_pGameApp->GetScene();
    if (scene.ShowsMovieStill())
        scene.RenderSceneStill(target);
    else
        scene.RenderSceneMovie(target);
}

int CHistory::Open(CTask* owner, EndCallback callback) {
    // An empty backlog is refused before the task starts. This also keeps m_count above zero,
    // which FollowThumb needs because it divides by it.
    if (!g_pGameApp || GetEntryCount() <= 0)
        return 0;
    if (!OpenWith(owner, callback))
        return 0;
    m_dragging = 0;
    m_thumbActive = 0;
    m_count = GetEntryCount();
    // The page opens on the newest entry; older ones are reached by scrolling up. m_top is set
    // directly, so nothing is rendered until the fade-in state calls Redraw.
    m_top = m_count - 1;
    CGameApp& app = *g_pGameApp;
    m_chips.Release();
    app.LoadSurface(kChipSheet, m_chips, nullptr);

    m_backdrop.Release();
    m_backdrop.Create(kScreenW, kScreenH, kSystemMemory);
    // The layers go on from back to front: the current screen, the scene, then the blended
    // background picture. If that picture does not load, the scene alone stays as the backdrop.
    m_backdrop.BitBlt(0, 0, kScreenW, kScreenH, *app.GetDraw().GetSecondarySurface(), 0, 0,
                      blit::kModeOpaque);
    RenderScene(m_backdrop);
    CDirectDrawSurface background;
    if (app.LoadSurface(kBackground, background, nullptr))
        m_backdrop.BitBlt(0, 0, kScreenW, kScreenH, background, 0, 0, blit::kModeAlpha);

    m_textLayer.Release();
    m_textLayer.Create(kScreenW, kScreenH, kSystemMemory);
    app.GetScene().StopVoices();
    return 1;
}

void CHistory::ReleaseSurfaces() {
    m_backdrop.Release();
    m_chips.Release();
    m_textLayer.Release();
}

int CHistory::SlotOf(const BacklogStore& store, int entry) const {
    // Until the ring is full the entries sit in order from slot 0; after that the oldest
    // follows the slot being written.
    if (store.Count() < BacklogStore::kEntries - 1)
        return entry;
    // The slot being written is skipped and the index wraps. With 100 slots and write index 40,
    // entry 0 is slot 41 and entry 59 is slot (41 + 59) % 100 = 0.
    return (store.WriteIndex() + 1 + entry) % BacklogStore::kEntries;
}

void CHistory::Redraw() {
    if (m_textLayer.GetDDSurface()) {
        // Colour and alpha are both cleared, since Draw blends this layer by its alpha and the old
        // page's text would otherwise show through the new one.
        m_textLayer.Fill(0, 0, 0);
        m_textLayer.GetAlphaPlane()->Fill(0);
    }
    LayoutEntries();
}

void CHistory::LayoutEntries() {
    // Clearing the bands first leaves voiceX at 0 for entries without a voice, which Draw takes as
    // no voice button. It also makes the page empty when m_top equals m_count, as the loop then
    // does not run.
    m_entries = {};
    if (!g_pGameApp)
        return;
    CGameMain& scene = g_pGameApp->GetScene();
    CMessageText& text = g_pGameApp->GetMessageText();
    const BacklogStore& store = scene.GetBacklog();
    int y = kFirstEntryY;
    int slot = SlotOf(store, m_top);
    for (int shown = 0, entry = m_top; shown < kShownEntries && entry < m_count; ++shown, ++entry) {
        const MessageBuffer& buffer = store.Entry(slot);
        // Set for each entry, since horizontal and vertical entries can follow one another on a
        // page.
        scene.SetDefaultFont(buffer.vertical);
        text.RenderBacklogEntry(buffer, m_textLayer, kTextX, y + kTextDy, 0, 0);

        BacklogLine& line = m_entries[static_cast<size_t>(shown)];
        line.x = 0;
        line.y = y;
        for (int n = 0; n < BacklogLine::kVoices; ++n) {
            const std::string_view voice = store.Voice(slot, n);
            if (voice.empty())
                continue;
            platform::CopyBounded(line.voices[static_cast<size_t>(n)], voice);
            line.voiceX = kVoiceX;
            line.voiceY = y + kVoiceDy;
        }
        const std::string_view speaker = platform::FieldText(buffer.speaker);
        if (!speaker.empty())
            text.DrawPlainSized(speaker, m_textLayer, kTextX, y + kNameDy,
                                BacklogStore::kBacklogCharSize);

        // An entry with text in two of its four lines is 25 + 32 + 32 + 18 + 18 = 125 high. If it
        // is cut, the height ends at the last line that fits above kTextBottom, so only that much
        // of the text is shown.
        int height = kEntryHead;
        bool cut = false;
        for (size_t n = 0; n < kCountedLines; ++n) {
            const int next = height + (buffer.lineHeight[n] > 0 ? kTallLine : kShortLine);
            // The rest of the entry would run into the buttons' row: the page ends here.
            if (y + next > kTextBottom) {
                cut = true;
                break;
            }
            height = next;
        }
        line.w = kEntryWidth;
        line.h = height;
        if (cut)
            break;
        y += height;
        if (y > kScreenH)
            break;
        slot = (slot + 1) % BacklogStore::kEntries;
    }
    // The play's next line is laid out in its own window's settings again.
    scene.RestoreWindowFont();
}

// The upper limit is m_count, not m_count - 1: one position past the newest entry is allowed and
// shows an empty page.
void CHistory::ShowFrom(int top) {
    top = std::clamp(top, 0, m_count);
    if (top == m_top)
        return;
    m_top = top;
    Redraw();
}

void CHistory::ScrollDown() {
    // Scrolling on from the empty page closes the screen. With 10 entries the screen opens at 9,
    // the first step down gives 10 and the second closes. The scroll buttons call ShowFrom
    // directly, so they stop at the empty page instead.
    if (m_top >= m_count) {
        m_state = kClosing;
        return;
    }
    ShowFrom(m_top + 1);
}

int CHistory::ThumbY() const {
    // Multiplying before dividing keeps the fraction that integer division would lose: entry 5 of
    // 10 puts the thumb halfway down its travel.
    return kTrackY + (m_count > 0 ? m_top * kThumbTravel / m_count : 0);
}

void CHistory::DrawScrollButton(CDirectDrawSurface& target, int y, int sourceY, int step,
                                int mouseX, int mouseY) {
    const bool over = Over(mouseX, mouseY, kButtonX, y, kButtonW, kScrollH);
    target.BitBlt(kButtonX, y, kButtonW, kScrollH, m_chips, LookX(over, m_held != 0), sourceY,
                  blit::kModeAlpha);
    if (over && m_clicked == 1)
        ShowFrom(m_top + step);
}

void CHistory::PlayVoices(const BacklogLine& line) {
    CGameMain& scene = g_pGameApp->GetScene();
    for (int n = 0; n < BacklogLine::kVoices; ++n) {
        const std::string_view voice = platform::FieldText(line.voices[static_cast<size_t>(n)]);
        // Voice n gets its own channel, counted from kFirstVoiceChannel; the closing state in Step
        // stops this same range.
        if (!voice.empty())
            scene.PlaySystemSound(kFirstVoiceChannel + n, voice, 0, 0);
    }
}

void CHistory::DrawVoiceButton(CDirectDrawSurface& target, const BacklogLine& line, int mouseX,
                               int mouseY) {
    const bool over = Over(mouseX, mouseY, line.voiceX, line.voiceY, kVoiceSize, kVoiceSize);
    target.BitBlt(line.voiceX, line.voiceY, kVoiceSize, kVoiceSize, m_chips,
                  LookX(over, m_held != 0), kVoiceSourceY, blit::kModeAlpha);
    // Unlike the scroll buttons, a voice button also wants the mouse button to be up again before
    // it acts.
    if (over && m_held == 0 && m_clicked == 1)
        PlayVoices(line);
}

void CHistory::Draw(CDirectDrawSurface& target) {
    // Under the dialog no button is under the mouse.
    auto [mouseX, mouseY] = IsDialogShown() ? std::pair<int, int>{0, 0} : MousePos();
    target.BitBlt(0, 0, kScreenW, kScreenH, m_backdrop, 0, 0, blit::kModeOpaque);
    // The scroll buttons come first because a click on one changes m_top and the bands; the thumb
    // and text drawn after them already show the new page.
    for (const ScrollButton& button : kScrollButtons)
        DrawScrollButton(target, button.y, button.sourceY, button.step, mouseX, mouseY);
    const int thumbY = ThumbY();
    const bool overThumb = Over(mouseX, mouseY, kButtonX, thumbY, kButtonW, kThumbH);
    target.BitBlt(kButtonX, thumbY, kButtonW, kThumbH, m_chips,
                  m_thumbActive == 1 || overThumb ? kHoverX : kNormalX, kThumbSourceY,
                  blit::kModeAlpha);
    for (const BacklogLine& line : m_entries) {
        if (line.voiceX > 0)
            DrawVoiceButton(target, line, mouseX, mouseY);
        // Reading kBandLift lower shows the text 10 higher than it was laid out: text rendered at
        // y + 24 appears at y + 14. The voice button is drawn straight to the target and is not
        // shifted.
        target.BitBlt(0, line.y, kScreenW, line.h, m_textLayer, 0, line.y + kBandLift,
                      blit::kModeAlpha);
    }
    target.AddDirtyRect(0, 0, kScreenW, kScreenH);
    // A completed click also ends a thumb drag, wherever the mouse is by then.
    if (m_clicked == 1)
        m_dragging = 0;
    m_clicked = 0;
}

void CHistory::FollowThumb(int mouseX, int mouseY) {
    // Once the thumb is grabbed, the drag goes on even when the mouse leaves the track. A press on
    // the bare track moves the page only while it is held there.
    if (Over(mouseX, mouseY, kButtonX, ThumbY(), kButtonW, kThumbH) && m_held == 1)
        m_dragging = 1;
    m_thumbActive = 0;
    const bool onTrack = Over(mouseX, mouseY, kButtonX, kTrackY, kButtonW, kTrackH);
    if (m_dragging == 0 && !(onTrack && m_held == 1))
        return;
    // The thumb's middle follows the mouse.
    const int v = std::clamp(mouseY + (kThumbTravel / m_count) / 2 - kTrackY, 0, kThumbTravel);
    m_thumbActive = 1;
    // Turns the track position back into an entry, the reverse of ThumbY. The half share added to
    // v rounds to the nearest entry: with a travel of 500 and 10 entries, 130 down the track gives
    // 155 * 10 / 500 = 3. The far end gives m_count, the empty page.
    ShowFrom(v * m_count / kThumbTravel);
}

void CHistory::WatchTitleQuestion() {
    AnswerTitleQuestion();
}

void CHistory::Step() {
    if (!g_pGameApp)
        return;
    CGameApp& app = *g_pGameApp;
    CDirectDrawSurface& back = *app.GetDraw().GetSecondarySurface();
    switch (m_state) {
        case kFadeIn:
            // The first page must be rendered here, before Draw, because Open leaves the text
            // layer blank.
            Redraw();
            Draw(app.GetWorkPage());
            FadeTo(app.GetWorkPage());
            m_state = kRunning;
            app.GetScene().SuspendOverlays(1);
            break;
        case kRunning: {
            Draw(back);
            const auto [mouseX, mouseY] = IsDialogShown() ? std::pair<int, int>{0, 0} : MousePos();
            // Runs after Draw, so a page moved by the thumb appears in the next frame.
            FollowThumb(mouseX, mouseY);
            break;
        }
        case kClosing:
            // Only a screen opened by the scene fades back to the scene's picture.
            if (IsOwnedByScene()) {
                RenderScene(app.GetWorkPage());
                FadeTo(app.GetWorkPage());
            }
            for (int n = kFirstVoiceChannel; n < kFirstVoiceChannel + BacklogLine::kVoices; ++n)
                app.GetScene().StopSystemSound(n, 0);
            // Finish is left to the next call of Step, where this state falls into the default
            // case.
            m_state = kFinishing;
            break;
        default:
            Finish();
            break;
    }
}

int CHistory::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    const bool dialog = IsDialogShown();
    switch (msg) {
        case platform::WM_KEYDOWN:
            if (!dialog && wParam == platform::VK_PRIOR)
                ShowFrom(m_top - 1);
            else if (!dialog && wParam == platform::VK_NEXT)
                ScrollDown();
            return CScreenTask::WndProc(hwnd, msg, wParam, lParam);
        case platform::WM_RBUTTONDOWN:
        case platform::WM_RBUTTONUP:
            // The build stops if the shared right-button settings name another state than
            // kClosing, the one in which Step fades back and stops the voices.
            static_assert(kRightButtonOfBacklog.closeState == kClosing);
            return WndProcClosingOnRight(hwnd, msg, wParam, lParam, kRightButtonOfBacklog);
        case platform::WM_MOUSEWHEEL:
            // While the dialog shows, the wheel does not move the page, but the message still goes
            // on to the base class.
            if (!dialog) {
                const int delta = platform::WheelDelta(wParam);
                // A negative delta goes towards newer entries and, through ScrollDown, can close
                // the screen; scrolling up merely stops at the oldest entry.
                if (delta < 0)
                    ScrollDown();
                else if (delta > 0)
                    ShowFrom(m_top - 1);
            }
            return CScreenTask::WndProc(hwnd, msg, wParam, lParam);
        default:
            // The left button: held and released as on every screen.
            return CScreenBase::WndProc(hwnd, msg, wParam, lParam);
    }
}
