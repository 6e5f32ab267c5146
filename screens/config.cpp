/*
 * Edits a working copy of the options and puts each click into effect at once. Open takes a still
 * of the page behind it, copies the live options into m_work and builds the preview from that
 * copy. On a running frame Update finds the hovered row, then Draw paints the controls, lets a
 * click change m_work, and calls Apply, which copies m_work back and sets the display mode and
 * volumes. The tables of rows tie controls to option fields, so drawing and clicking share one
 * description. The options are written to the system data when the screen finishes.
 */
#include "screens/config.h"

#include <utility>

#include "engine/alpha_plane.h"
#include "engine/draw.h"
#include "game/game_app.h"
#include "game/game_utils.h"
#include "game/system_data.h"
#include "platform/messages.h"
#include "presentation/message_text.h"
#include "scene/game_main.h"
#include "screens/title.h"
#include "velmora_screens/config_texts.h"

namespace {

constexpr char kChipSheet[] = "SETTINGS_chip.bmp";
constexpr char kBackground[] = "settings_BG.bmp";
constexpr char kPreviewPicture[] = "subwindow_chip.bmp";
constexpr char kLayoutFile[] = "system3-1.lib";

constexpr int kScreenW = CGameApp::kScreenWidth;
constexpr int kScreenH = CGameApp::kScreenHeight;
// The game behind the screen shows half dark.
constexpr int kBackdropDarkness = 128;
// The alpha that the preview's picture marks as "the player's opacity".
constexpr uint8_t kPreviewOpacityMark = 127;
constexpr int kPreviewTextX = 46;
constexpr int kPreviewTextY = 38;
constexpr int kPreviewTextSize = 20;
constexpr int kPreviewFrameHeight = 88;
constexpr int kPreviewHeight = 80;

// Where the looks of the boxes, bars and the preview's frame lie in the chip sheet.
constexpr int kEmptyBoxX = 528, kEmptyBoxY = 0;
constexpr int kFilledBoxX = 528, kFilledBoxY = 24;
constexpr int kEmptyBarX = 0, kEmptyBarY = 504;
constexpr int kFilledBarX = 0, kFilledBarY = 520;
constexpr int kPreviewFrameX = 0, kPreviewFrameY = 416;

// A slider's 324 columns give the bytes 0 to 255, and a byte's bar is as wide as its column.
constexpr double kColumnToByte = 0.7894737;
constexpr double kByteToWidth = 1.2666666;

using IntField = int& (*)(OptionBlock&);
using ByteField = uint8_t& (*)(OptionBlock&);

// A row of a radio group: a click sets `field` to `value`; the row whose value the field holds
// shows selected.
struct RadioRow {
    int row;
    IntField field;
    int value;
};

// Rows with the same field form a group, and nothing else links them, so their values must differ
// or two would show selected at once. The getters take the block as an argument, which keeps the
// table free of a particular OptionBlock.
constexpr RadioRow kRadioRows[] = {
    {1, [](OptionBlock& o) -> int& { return o.skipUnread; }, 1},
    {2, [](OptionBlock& o) -> int& { return o.skipUnread; }, 0},
    {3, [](OptionBlock& o) -> int& { return o.stopSkipAtChoices; }, 0},
    {4, [](OptionBlock& o) -> int& { return o.stopSkipAtChoices; }, 1},
    {7, [](OptionBlock& o) -> int& { return o.effectsOff; }, 0},
    {8, [](OptionBlock& o) -> int& { return o.effectsOff; }, 1},
    {9, [](OptionBlock& o) -> int& { return o.setting124; }, 1},
    {10, [](OptionBlock& o) -> int& { return o.setting124; }, 0},
    {11, [](OptionBlock& o) -> int& { return o.confirmations; }, 1},
    {12, [](OptionBlock& o) -> int& { return o.confirmations; }, 0},
    {13, [](OptionBlock& o) -> int& { return o.voicesOff; }, 0},
    {14, [](OptionBlock& o) -> int& { return o.voicesOff; }, 1},
    {15, [](OptionBlock& o) -> int& { return o.rightClickAction; }, 0},
    {16, [](OptionBlock& o) -> int& { return o.rightClickAction; }, 1},
    {17, [](OptionBlock& o) -> int& { return o.rightClickAction; }, 2},
};

// A row of ten boxes: a click on box k sets `field` to k, unless `lock` (when there is one) is
// not 0.
struct BoxRow {
    int x;
    int y;
    IntField field;
    IntField lock;
};

// The auto speed row must stay first: UpdateBoxes recognises it by comparing with
// kBoxRows[0].field. A null lock means the row can be clicked at any time.
constexpr BoxRow kBoxRows[] = {
    {214, 122, [](OptionBlock& o) -> int& { return o.autoSpeed; }, nullptr},
    {214, 401, [](OptionBlock& o) -> int& { return o.messageSpeed; }, nullptr},
    {214, 502, [](OptionBlock& o) -> int& { return o.bgmVolume; },
     [](OptionBlock& o) -> int& { return o.bgmMute; }},
    {214, 544, [](OptionBlock& o) -> int& { return o.seVolume; },
     [](OptionBlock& o) -> int& { return o.seMute; }},
    {697, 122, [](OptionBlock& o) -> int& { return o.voiceVolumes[0]; },
     [](OptionBlock& o) -> int& { return o.voiceMutes[0]; }},
    {697, 161, [](OptionBlock& o) -> int& { return o.voiceVolumes[1]; },
     [](OptionBlock& o) -> int& { return o.voiceMutes[1]; }},
    {697, 202, [](OptionBlock& o) -> int& { return o.voiceVolumes[2]; },
     [](OptionBlock& o) -> int& { return o.voiceMutes[2]; }},
    {697, 241, [](OptionBlock& o) -> int& { return o.voiceVolumes[3]; },
     [](OptionBlock& o) -> int& { return o.voiceMutes[3]; }},
    {697, 281, [](OptionBlock& o) -> int& { return o.voiceVolumes[4]; },
     [](OptionBlock& o) -> int& { return o.voiceMutes[4]; }},
};

struct SliderRow {
    int y;
    ByteField byte;
};

// BuildPreview reads all seven of these bytes, so a change to one of them calls for a new preview.
constexpr SliderRow kSliders[] = {
    {497, [](OptionBlock& o) -> uint8_t& { return o.readTextColor[0]; }},
    {517, [](OptionBlock& o) -> uint8_t& { return o.readTextColor[1]; }},
    {537, [](OptionBlock& o) -> uint8_t& { return o.readTextColor[2]; }},
    {592, [](OptionBlock& o) -> uint8_t& { return o.windowColor[0]; }},
    {612, [](OptionBlock& o) -> uint8_t& { return o.windowColor[1]; }},
    {633, [](OptionBlock& o) -> uint8_t& { return o.windowColor[2]; }},
    {687, [](OptionBlock& o) -> uint8_t& { return o.windowOpacity; }},
};

CGameApp& App() {
    return *g_pGameApp;
}

CGameMain& Scene() {
    return App().GetScene();
}

OptionBlock& Options() {
    return Scene().GetOptions();
}

CDirectDrawSurface& Back() {
    return *App().GetDraw().GetSecondarySurface();
}

}  // namespace

// Copies field by field, both into the working copy and back to the live options. A field missing
// here keeps the target's old value, so a setting added to the screen but not to this list would
// change in m_work and not reach the game.
void CopySettings(const OptionBlock& from, OptionBlock& to) {
    to.readColorOn = from.readColorOn;
    to.windowColor = from.windowColor;
    to.windowOpacity = from.windowOpacity;
    to.textColor = from.textColor;
    to.readTextColor = from.readTextColor;
    to.rightClickAction = from.rightClickAction;
    to.spare32 = from.spare32;
    to.windowed = from.windowed;
    to.wide = from.wide;
    to.effectsOff = from.effectsOff;
    to.skipUnread = from.skipUnread;
    to.lowerBgmUnderVoices = from.lowerBgmUnderVoices;
    to.allMute = from.allMute;
    to.bgmMute = from.bgmMute;
    to.voicesOff = from.voicesOff;
    to.seMute = from.seMute;
    to.messageSpeed = from.messageSpeed;
    to.autoSpeedWithVoice = from.autoSpeedWithVoice;
    to.masterVolume = from.masterVolume;
    to.bgmVolume = from.bgmVolume;
    to.voiceVolume = from.voiceVolume;
    to.seVolume = from.seVolume;
    to.wheel = from.wheel;
    to.confirmations = from.confirmations;
    to.movieOption = from.movieOption;
    to.requestSkip = from.requestSkip;
    to.requestAuto = from.requestAuto;
    to.setting124 = from.setting124;
    to.stopSkipAtChoices = from.stopSkipAtChoices;
    to.voiceVolumes = from.voiceVolumes;
    to.voiceMutes = from.voiceMutes;
    to.autoSpeed = from.autoSpeed;
    to.stopVoicesOnAdvance = from.stopVoicesOnAdvance;
}

CConfig::CConfig() {
    SetClassNames("CConfig", game_texts::kLabelConfig);
    SetHandler(0, &CConfig::Update);
    SetHandler(1, &CConfig::UpdateStates);
}

int CConfig::Open(CTask* owner, EndCallback callback) {
    if (!g_pGameApp || !OpenWith(owner, callback))
        return 0;
    m_snapshot.Create(kScreenW, kScreenH, kSystemMemory);
    m_backdrop.Create(kScreenW, kScreenH, kSystemMemory);
    m_snapshot.BitBlt(0, 0, kScreenW, kScreenH, Back(), 0, 0, 0);
    BuildBackdrop();
    App().LoadSurface(kChipSheet, m_chips, nullptr);
    // m_work must be filled before BuildPreview, which takes its colours and opacity from it.
    CopySettings(Options(), m_work);
    m_defaults = OptionBlock{};
    m_layout.Load(kLayoutFile);
    BuildPreview();
    return 1;
}

void CConfig::ReleaseSurfaces() {
    for (CDirectDrawSurface* surface : {&m_snapshot, &m_backdrop, &m_chips, &m_preview})
        surface->Release();
}

// Only the still is darkened; the screen's own picture is laid on top afterwards, and if it cannot
// be loaded the dark still remains as the backdrop.
void CConfig::BuildBackdrop() {
    m_backdrop.BitBlt(0, 0, kScreenW, kScreenH, m_snapshot, 0, 0, 0);
    m_backdrop.FillAlpha(kBackdropDarkness, 0, 0, 0);
    CDirectDrawSurface background;
    if (App().LoadSurface(kBackground, background, nullptr))
        m_backdrop.BitBlt(0, 0, background.GetWidth(), background.GetHeight(), background, 0, 0, 0);
}

// Runs at opening and again after a colour, the opacity or the defaults change. If the picture
// cannot be loaded, the earlier preview stays.
void CConfig::BuildPreview() {
    CDirectDrawSurface picture;
    if (!App().LoadSurface(kPreviewPicture, picture, nullptr))
        return;
    const int w = picture.GetWidth();
    const int h = picture.GetHeight();
    m_preview.Release();
    if (m_preview.Create(w, h, kSystemMemory) != 0)
        return;
    const CAlphaPlane& source = *picture.GetAlphaPlane();
    CAlphaPlane& alpha = *m_preview.GetAlphaPlane();
    // With an alpha plane, the bytes marked 127 become the chosen window opacity; without one the
    // preview is opaque throughout.
    if (source.IsCreated()) {
        alpha.BltReplaceValue(0, 0, w, h, source, 0, 0, m_work.windowOpacity, kPreviewOpacityMark);
    } else {
        alpha.Fill(255);
    }
    m_preview.Fill(0, 0, 0);
    m_preview.KeyRecolorBlt(0, 0, w, h, picture, 0, 0, m_work.windowColor[0], m_work.windowColor[1],
                            m_work.windowColor[2]);
    // The sample is drawn after the recoloured picture so that it lies on top, and it uses the
    // read text colour, not textColor.
    App().GetMessageText().DrawString(config_texts::kPreviewSample, m_preview, kPreviewTextX,
                                      kPreviewTextY, kPreviewTextSize, m_work.readTextColor[0],
                                      m_work.readTextColor[1], m_work.readTextColor[2]);
}

void CConfig::Apply() {
    OptionBlock& options = Options();
    CopySettings(m_work, options);
    // The first box is the quietest the rows show; it is stored as silence.
    for (int* volume : {&options.bgmVolume, &options.voiceVolume, &options.seVolume}) {
        // Only the live options are changed: m_work still holds 1 and its row keeps one box
        // filled, while the next opening reads 0 and fills none.
        if (*volume == 1)
            *volume = 0;
    }
    for (int& volume : options.voiceVolumes) {
        if (volume == 1)
            volume = 0;
    }
    if (options.windowed == 1) {
        App().SetDisplayMode(0, 0);
    } else {
        App().SetDisplayMode(1, options.wide);
    }
    Scene().ApplyVolumes();
}

void CConfig::Update() {
    if (AnswerTitleQuestion())
        return;
    const auto [x, y] = MousePos();
    // Rows are searched from 1, so 0 means no row, and a click while the dialog is up reaches no
    // row of the layout.
    m_hover = IsDialogShown() ? 0 : m_layout.HoverRow(1, kRowCount, x, y);
    if (!IsOwnedByScene())
        App().GetTitleScreen().PlayTitleBgm();
}

void CConfig::UpdateStates() {
    switch (m_state) {
        case kFadeIn: {
            CDirectDrawSurface& page = App().GetWorkPage();
            Draw(page);
            FadeTo(page);
            m_state = kRunning;
            if (IsOwnedByScene())
                Scene().SuspendOverlays(1);
            break;
        }
        case kRunning:
            Draw(Back());
            break;
        case kClosing:
            // Over the title the screen simply goes; over the scene it fades back to the play.
            if (IsOwnedByScene()) {
                CGameMain& scene = Scene();
                // The scene must take up the new colours and window frame before it is rendered,
                // or the fade would lead to a picture with the old ones.
                RefreshScene(scene);
                CDirectDrawSurface& page = App().GetWorkPage();
                scene.RenderSceneMovie(page);
                FadeTo(page);
            }
            m_state = kFinishing;
            break;
        case kFinishing:
            // Clicks have already put the settings into the live options, so closing has nothing
            // left to apply and there is no cancelling: what the last click left is what gets
            // written.
            Scene().WriteSystemData(CSystemData::kFileName);
            Finish();
            break;
        default:
            break;
    }
}

// Each window's font holds its own copy of the text colour, so changing the options alone would
// leave the windows with the earlier one.
void CConfig::RefreshScene(CGameMain& scene) {
    scene.RestartLoopingMovie();
    const OptionBlock& options = scene.GetOptions();
    CSceneWindows& windows = scene.Play().windows;
    for (int n = 0; n < CSceneWindows::kWindowCount; ++n) {
        FontState& font = *windows.GetFontState(n);
        font.color = options.textColor;
        font.defaultColor = options.textColor;
    }
    App().GetMessageText().LoadColors(options);
    scene.BuildWindowFrame();
}

void CConfig::Draw(CDirectDrawSurface& target) {
    // The boxes show the values the frame started with: a click shows from the next frame.
    OptionBlock shown = m_work;
    // With the dialog up the mouse counts as being at 0, 0, left of and above every box, so a
    // click cannot change a box behind the dialog.
    const auto [x, y] = IsDialogShown() ? std::pair<int, int>{0, 0} : MousePos();
    target.BitBlt(0, 0, kScreenW, kScreenH, m_backdrop, 0, 0, 0);
    // The rows come before the click: DisplayRow, called inside, adjusts m_work to the real
    // display mode, and after ActOnRow it would undo a newly chosen mode before Apply could set
    // it.
    DrawRadioRows(target);
    if (m_clicked)
        ActOnRow(m_hover);
    UpdateBoxes(target, shown, x, y);
    UpdateSliders(target, x, y);
    target.BitBlt(kPreviewX, kPreviewY, kSliderWidth, kPreviewFrameHeight, m_chips, kPreviewFrameX,
                  kPreviewFrameY, 2);
    target.BitBlt(kPreviewX, kPreviewY, kSliderWidth, kPreviewHeight, m_preview, 0, 0, 2);
    // Every click, even outside all controls, writes the copy back.
    if (m_clicked)
        Apply();
    m_clicked = 0;
}

void CConfig::DrawRow(CDirectDrawSurface& target, int row, bool selected) {
    const bool hovered = m_hover == row;
    // A selected row borrows the hover look, so it stands out without the mouse; it shows pressed
    // only while hovered with the button held. An unselected row goes by LookOf.
    const LayoutLookIndex look = !selected                ? LookOf(true, hovered, m_held != 0)
                                 : hovered && m_held != 0 ? kLookPressed
                                                          : kLookHover;
    DrawLayoutLook(target, m_chips, m_layout[row], look);
}

void CConfig::DrawRadioRows(CDirectDrawSurface& target) {
    for (const RadioRow& radio : kRadioRows)
        DrawRow(target, radio.row, radio.field(m_work) == radio.value);
    const int display = DisplayRow();
    for (int row : {kRowFullScreen, kRowWindow, kRowWide})
        DrawRow(target, row, row == display);
    for (int row : {kRowDefaults, kRowClose, kRowTitle})
        DrawRow(target, row, false);
}

// Answers the row that matches the real display mode and, when m_work disagrees, corrects m_work
// too, so a mode changed outside this screen is not set back by the next Apply.
int CConfig::DisplayRow() {
    if (!App().GetDraw().IsFullScreen()) {
        if (m_work.windowed != 1) {
            m_work.windowed = 1;
            m_work.wide = 1;
        }
        return kRowWindow;
    }
    if (m_work.windowed == 1)
        m_work.windowed = 0;
    return m_work.wide == 1 ? kRowWide : kRowFullScreen;
}

void CConfig::ActOnRow(int row) {
    for (const RadioRow& radio : kRadioRows) {
        if (radio.row == row) {
            radio.field(m_work) = radio.value;
            return;
        }
    }
    switch (row) {
        case kRowFullScreen:
            m_work.windowed = 0;
            m_work.wide = 0;
            break;
        case kRowWindow:
            m_work.windowed = 1;
            m_work.wide = 0;
            break;
        case kRowWide:
            m_work.windowed = 0;
            m_work.wide = 1;
            break;
        case kRowDefaults:
            RestoreDefaults();
            break;
        case kRowClose:
            // The current Draw still runs to its end, so Apply is called for this click before the
            // closing state is taken up on the next frame.
            m_state = kClosing;
            break;
        case kRowTitle:
            // Over the title this only closes; over the scene it asks, and the answer is taken by
            // the first step of a later frame.
            if (IsOwnedByScene()) {
                Scene().AskTitleReturn();
            } else {
                m_state = kClosing;
            }
            break;
        default:
            break;
    }
}

void CConfig::RestoreDefaults() {
    Scene().SetAutoMode(0);
    // Fields the screen has no control for, and the requests of the running play, stay.
    const OptionBlock kept = m_work;
    // The listed settings are all overwritten first, and then six fields are put back. Just m_work
    // changes here; Apply at the end of the same Draw makes the defaults live.
    CopySettings(m_defaults, m_work);
    m_work.spare32 = kept.spare32;
    m_work.lowerBgmUnderVoices = kept.lowerBgmUnderVoices;
    m_work.wheel = kept.wheel;
    m_work.requestSkip = kept.requestSkip;
    m_work.requestAuto = kept.requestAuto;
    m_work.stopVoicesOnAdvance = kept.stopVoicesOnAdvance;
    // The defaults bypass the sliders, so their test for a change would not notice the new colours
    // and the preview has to be rebuilt here.
    BuildPreview();
}

void CConfig::UpdateBoxes(CDirectDrawSurface& target, OptionBlock& shown, int x, int y) {
    for (const BoxRow& boxes : kBoxRows) {
        // The lock guards clicks alone; a locked row still shows its boxes filled.
        const bool locked = boxes.lock && boxes.lock(m_work) != 0;
        for (int k = 1; k <= kBoxCount; ++k) {
            const int boxX = boxes.x + kBoxStep * (k - 1);
            if (m_clicked && !locked &&
                game::PointInRect(x, y, boxX, boxes.y, kBoxSize, kBoxSize)) {
                // k starts at 1, so a click cannot store 0 in m_work; silence comes from Apply
                // turning a volume of 1 into 0.
                boxes.field(m_work) = k;
                // The first row sets the auto speed with voices too.
                if (boxes.field == kBoxRows[0].field)
                    m_work.autoSpeedWithVoice = k;
            }
        }
        // A value of 7 fills boxes 1 to 7, and 0 fills none.
        const int filled = boxes.field(shown);
        for (int k = 1; k <= kBoxCount; ++k) {
            const int boxX = boxes.x + kBoxStep * (k - 1);
            const bool full = k <= filled;
            target.BitBlt(boxX, boxes.y, kBoxSize, kBoxSize, m_chips, kEmptyBoxX, kEmptyBoxY, 2);
            if (full)
                target.BitBlt(boxX, boxes.y, kBoxSize, kBoxSize, m_chips, kFilledBoxX, kFilledBoxY,
                              2);
        }
    }
}

void CConfig::UpdateSliders(CDirectDrawSurface& target, int x, int y) {
    bool changed = false;
    for (const SliderRow& slider : kSliders) {
        // This refers into m_work, so unlike the boxes the bar shows a click in the same frame.
        uint8_t& byte = slider.byte(m_work);
        if (m_clicked &&
            game::PointInRect(x, y, kSliderX, slider.y, kSliderWidth - 1, kSliderHeight - 1)) {
            // The product is cut down to a whole byte: a click at column 100 gives 78.9, stored as
            // 78, and the bar is then drawn 99 wide.
            const auto value = static_cast<uint8_t>((x - kSliderX) * kColumnToByte);
            // A click that lands on the value already held needs no rebuild, which saves loading
            // the picture again.
            changed = changed || value != byte;
            byte = value;
        }
        target.BitBlt(kSliderX, slider.y, kSliderWidth, kSliderHeight, m_chips, kEmptyBarX,
                      kEmptyBarY, 2);
        // The width adds 1, so byte 0 would still leave a sliver one column wide; it is skipped to
        // show an empty bar.
        if (byte != 0)
            target.BitBlt(kSliderX, slider.y, static_cast<int>(byte * kByteToWidth + 1),
                          kSliderHeight, m_chips, kFilledBarX, kFilledBarY, 2);
    }
    if (changed)
        BuildPreview();
}

int CConfig::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // The right-button rule carries a closing state of its own; the build stops if that no longer
    // equals kClosing, the state UpdateStates closes from.
    static_assert(kRightButtonOfSettings.closeState == kClosing);
    return WndProcClosingOnRight(hwnd, msg, wParam, lParam, kRightButtonOfSettings);
}
