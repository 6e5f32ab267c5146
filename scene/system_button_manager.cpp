/*
 * Runs the bar of system buttons: reads its table, draws each button in the look that fits the
 * moment, and turns a click into a named command. WndProc only notes the mouse position and the
 * button state. OnUpdate then decides what was pressed or released and runs the command, and
 * OnDraw moves a dragged button, draws the bar and ages the button state. The update has to come
 * before the draw in a frame, since a press or release lasts only until OnDraw settles it.
 * Questions about the game around the bar go through the host, which can be replaced.
 */
#include "scene/system_button_manager.h"

#include <algorithm>
#include <string>

#include "engine/task_manager.h"
#include "game/csv_reader.h"
#include "game/game_app.h"
#include "game/key_assign.h"
#include "game/kidoku.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "scene/game_main.h"
#include "velmora_game/key_assign_texts.h"
#include "velmora_scene/scene_texts.h"

namespace {

// The bar's work area, as wide and high as the bar itself.
constexpr int kWorkWidth = 600;
constexpr int kWorkHeight = 80;
// Lines between the end of the pictures and the first button: the marker and the headings.
constexpr int kButtonHeadingLines = 10;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The table line by line, without line ends.
class TableLines {
public:
    explicit TableLines(std::string_view text) : text_(text) {}
    bool AtEnd() const { return at_ >= text_.size(); }
    // The returned view points into current_ and holds only until the next call; a caller that
    // reads on has to copy the line first.
    std::string_view Next() {
        std::array<char, CCsvReader::kTokenLimit + 1> line{};
        at_ = reader_.ReadLine(text_, at_, line);
        current_.assign(platform::FieldText(line));
        return current_;
    }

private:
    std::string_view text_;
    size_t at_ = 0;
    CCsvReader reader_;
    std::string current_;
};

std::string Field(std::string_view line, int n) {
    std::array<char, CCsvReader::kTokenLimit + 1> field{};
    CCsvReader().GetField(line, field, ',', n);
    return std::string(platform::FieldText(field));
}

int FieldInt(std::string_view line, int n) {
    // Starts at 0, so a field the reader does not fill counts as 0.
    int value = 0;
    CCsvReader().GetFieldInt(line, value, ',', n);
    return value;
}

// The play around the bar, through the application.
class AppButtonHost final : public SystemButtonHost {
public:
    bool IsDialogOpen() const override { return g_pGameApp && g_pGameApp->IsQuestionRunning(); }
    bool IsChoiceOpen() const override {
        return g_pGameApp && g_pGameApp->GetScene().Play().choices.IsOpen();
    }
    bool IsSkipBlocked() const override {
        if (!g_pGameApp)
            return false;
        // Skipping is blocked only when both hold: the current line has not been read, and the
        // option to skip unread text is off.
        return g_pGameApp->GetKidoku().IsLineRead() != 1 &&
               g_pGameApp->GetScene().GetOptions().skipUnread != 1;
    }
    bool IsBacklogEmpty() const override {
        // Without an application there is no backlog to open, so it counts as empty.
        return !g_pGameApp || g_pGameApp->GetScene().Play().windows.Backlog().Count() == 0;
    }
    int LoadPicture(std::string_view name, CDirectDrawSurface& surface) override {
        return g_pGameApp ? g_pGameApp->LoadSurface(name, surface, nullptr) : 0;
    }
    void RunCommand(std::string_view name) override {
        if (g_pGameApp)
            g_pGameApp->DoCommand(CKeyAssign::CodeOfName(name), 0);
    }
};

AppButtonHost& DefaultHost() {
    static AppButtonHost host;
    return host;
}

}  // namespace

CSystemButtonManager::CSystemButtonManager() {
    SetClassNames("CSystemButtonManager", game_texts::kLabelSystemButtonManager);
    SetHandler(0, &CSystemButtonManager::OnUpdate);
    SetHandler(1, &CSystemButtonManager::OnDraw);
}

CSystemButtonManager::~CSystemButtonManager() = default;

SystemButtonHost& CSystemButtonManager::Host() const {
    // A host set from outside wins; otherwise all managers share the one that asks the
    // application.
    return host_ ? *host_ : DefaultHost();
}

void CSystemButtonManager::Release() {
    work_.Release();
    images_.clear();
    buttons_.clear();
    roots_.clear();
    pending_.fill(0);
    pressed_ = -1;
}

// Reads the table in order: two lines passed over, the pictures up to their end marker, the
// headings, then for each button a header line and one line per state. Returns 1 only when both
// end markers were found. Without the first the bar stays empty; without the second the buttons
// read so far are kept, but the answer is 0.
int CSystemButtonManager::LoadDefinition(std::span<const uint8_t> definition) {
    Release();
    if (definition.empty())
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(definition.data()),
                                definition.size());
    TableLines lines(text);
    lines.Next();
    lines.Next();
    std::vector<std::string> pictures;
    bool picturesEnded = false;
    while (!lines.AtEnd()) {
        const std::string_view line = lines.Next();
        if (StartsWith(line, scene_texts::kButtonImagesEnd)) {
            picturesEnded = true;
            break;
        }
        // Lines without a picture are entered too, because a state names its picture by its place
        // in this list.
        pictures.push_back(Field(line, 1));
    }
    if (!picturesEnded)
        return 0;
    // Counts from 1 because the loop above has already taken the marker, the first of the ten
    // lines; nine are left to pass over.
    for (int i = 1; i < kButtonHeadingLines && !lines.AtEnd(); ++i)
        lines.Next();

    bool buttonsEnded = false;
    // Only the buttons marked top level enter the list: its first entry is the bar's switch.
    std::vector<bool> markedTopLevel;
    while (!lines.AtEnd()) {
        // Copied, since the state lines read below overwrite the text that Next returns.
        const std::string header(lines.Next());
        if (StartsWith(header, scene_texts::kButtonsEnd)) {
            buttonsEnded = true;
            break;
        }
        SystemButton button;
        button.enabled = StartsWith(Field(header, 1), scene_texts::kButtonYes) ? 1 : 0;
        platform::CopyBounded(button.name, Field(header, 2));
        button.draggable = StartsWith(Field(header, 3), scene_texts::kButtonYes) ? 1 : 0;
        const std::string parent = Field(header, 4);
        const bool topLevel = StartsWith(parent, scene_texts::kButtonTopLevel);
        // Parents are given by their place among the buttons, counted from 0, and may come later
        // in the table. That is why they are checked only after all buttons are read.
        button.parent = topLevel ? -1 : ParseDecimal(parent);
        button.visible = StartsWith(Field(header, 5), scene_texts::kButtonHidden) ? 0 : 1;
        int read = 0;
        for (; read < SystemButton::kStateCount && !lines.AtEnd(); ++read) {
            const std::string_view line = lines.Next();
            SystemButtonState& state = button.states[read];
            state.image = FieldInt(line, 1);
            state.x = FieldInt(line, 2);
            state.y = FieldInt(line, 3);
            state.sourceX = FieldInt(line, 4);
            state.sourceY = FieldInt(line, 5);
            state.width = FieldInt(line, 6);
            state.height = FieldInt(line, 7);
        }
        // The table ended inside a button: the incomplete one is dropped, and as the end marker
        // was not seen the result is 0.
        if (read < SystemButton::kStateCount)
            break;
        markedTopLevel.push_back(topLevel);
        buttons_.push_back(button);
    }

    // A parent that is no other button of the table leaves the button on its own visible flag;
    // it stays out of the list, so that a broken line cannot take the place of the bar's switch.
    const int count = GetButtonCount();
    for (int n = 0; n < count; ++n) {
        SystemButton& button = buttons_[n];
        if (button.parent < 0 || button.parent >= count || button.parent == n)
            button.parent = -1;
        if (markedTopLevel[static_cast<size_t>(n)] && GetRootCount() < kTopLevelLimit)
            roots_.push_back(n);
    }

    work_.Create(kWorkWidth, kWorkHeight, kSystemMemory);
    for (const std::string& name : pictures) {
        auto image = std::make_unique<CDirectDrawSurface>();
        if (!name.empty() && !StartsWith(name, scene_texts::kButtonNoImage))
            Host().LoadPicture(name, *image);
        // An empty surface is stored when there is no picture, to keep the numbering; DrawLook
        // passes over it.
        images_.push_back(std::move(image));
    }
    return buttonsEnded ? 1 : 0;
}

void CSystemButtonManager::Start(CDirectDrawSurface* target) {
    target_ = target;
    CScreenTask::Start(kPriority);
}

void CSystemButtonManager::SetStopped(int on) {
    Suspend(on);
}

void CSystemButtonManager::Close() {
    if (g_pApp && g_pApp->GetTaskList().IsLinked(this)) {
        // Owner and end callback are dropped before End, so that a bar closed from here does not
        // report back to them.
        SetOwner(nullptr);
        ClearEndCallback();
        End();
    }
    target_ = nullptr;
    left_ = right_ = kIdle;
    Release();
}

const SystemButton* CSystemButtonManager::GetButton(int n) const {
    return n >= 0 && n < GetButtonCount() ? &buttons_[n] : nullptr;
}

std::array<int, 2> CSystemButtonManager::GetButtonPos(int n, int state) const {
    const SystemButton* button = GetButton(n);
    if (!button || state < 0 || state >= SystemButton::kStateCount)
        return {0, 0};
    std::array<int, 2> at{button->states[state].x, button->states[state].y};
    // A child's place is relative to its parent in the same state: a parent at 100, 20 and a child
    // at 30, 5 give 130, 25. Only one step up is followed, so a parent's own parent adds nothing.
    if (const SystemButton* parent = GetButton(button->parent)) {
        at[0] += parent->states[state].x;
        at[1] += parent->states[state].y;
    }
    return at;
}

// `n` counts top-level buttons, not all buttons; roots_ translates it. Hiding one also hides its
// children, because IsShown asks the parent.
void CSystemButtonManager::SetRootVisible(int n, int visible) {
    if (n >= 0 && n < GetRootCount())
        buttons_[roots_[n]].visible = visible;
}

int CSystemButtonManager::IsRootVisible(int n) const {
    return n >= 0 && n < GetRootCount() ? buttons_[roots_[n]].visible : 0;
}

bool CSystemButtonManager::IsShown(int n) const {
    const SystemButton& button = buttons_[n];
    const SystemButton* parent = GetButton(button.parent);
    // With a parent, only the parent's flag counts and the button's own is ignored. The index is
    // not checked here, so callers must pass a valid one; the same holds for IsDead.
    return (parent ? parent->visible : button.visible) != 0;
}

bool CSystemButtonManager::IsDead(int n) const {
    return n == kDeadButton || buttons_[n].parent == kDeadButton;
}

int CSystemButtonManager::HitTest(int x, int y) const {
    // Goes backwards because Draw paints forwards: where buttons overlap, the one painted last is
    // on top and gets the hit. A hidden, disabled or dead button is passed over, so one beneath it
    // can still be hit.
    for (int n = GetButtonCount() - 1; n >= 0; --n) {
        const SystemButton& button = buttons_[n];
        if (!IsShown(n) || !button.enabled || IsDead(n))
            continue;
        const auto [left, top] = GetButtonPos(n, kNormal);
        const SystemButtonState& look = button.states[kNormal];
        // Both edges count: a button at 100 with width 40 is hit from 100 to 140. The normal look
        // sets the area, whichever look is being drawn.
        if (x >= left && x <= left + look.width && y >= top && y <= top + look.height)
            return n;
    }
    return -1;
}

int CSystemButtonManager::HitTestCursor() const {
    // While a question is open no button is under the mouse, which stops hover and new presses
    // alike.
    return Host().IsDialogOpen() ? -1 : HitTest(mouseX_, mouseY_);
}

int CSystemButtonManager::TakeCommand(int n) {
    // Cleared first, so an invalid number leaves no command waiting.
    pending_.fill(0);
    const SystemButton* button = GetButton(n);
    if (!button)
        return 0;
    platform::CopyBounded(pending_, platform::FieldText(button->name));
    return 1;
}

void CSystemButtonManager::GetPendingCommand(char* out, size_t size) const {
    platform::CopyBounded(out, size, platform::FieldText(pending_));
}

void CSystemButtonManager::SetStrings(std::string_view title, std::string_view date) {
    platform::CopyBounded(title_, title);
    platform::CopyBounded(date_, date);
}

std::string_view CSystemButtonManager::GetTitle() const {
    return platform::FieldText(title_);
}

std::string_view CSystemButtonManager::GetDate() const {
    return platform::FieldText(date_);
}

// Returns the look to draw, or -1 for none. The later rules override the earlier ones: first
// enabled or not, then the mouse, then what the play allows for auto, skip and backlog.
int CSystemButtonManager::ChooseState(int n) const {
    const SystemButton* button = GetButton(n);
    if (!button || !IsShown(n) || IsDead(n) || n == kUndrawnButton)
        return -1;
    int state = kDisabled;
    if (button->enabled) {
        state = kNormal;
        if (HitTestCursor() == n)
            state = pressed_ == n && (left_ == kJustPressed || left_ == kHeld) ? kPressed : kHover;
    }
    const std::string_view name = platform::FieldText(button->name);
    const SystemButtonHost& host = Host();
    if (name == key_assign_texts::kAuto) {
        if (auto_ == 1)
            state = kPressed;
        // Tested after the running mode, so an open choice shows the button disabled even while
        // auto is on. Skip below follows the same order.
        if (host.IsChoiceOpen())
            state = kDisabled;
    } else if (name == key_assign_texts::kSkip) {
        if (skip_ == 1)
            state = kPressed;
        if (host.IsSkipBlocked() || host.IsChoiceOpen())
            state = kDisabled;
    } else if (name == key_assign_texts::kBacklog) {
        if (host.IsBacklogEmpty())
            state = kDisabled;
    }
    return state;
}

// `state` selects the picture and its source area, `atState` the position. Draw places the
// ordinary looks at the normal position, so a button does not shift when its look changes; the
// overlay uses its own.
void CSystemButtonManager::DrawLook(CDirectDrawSurface& target, int n, int state, int atState) {
    const SystemButtonState& look = buttons_[n].states[state];
    if (look.image < 0 || look.image >= static_cast<int>(images_.size()))
        return;
    CDirectDrawSurface& image = *images_[look.image];
    if (!image.GetDDSurface())
        return;
    const auto [x, y] = GetButtonPos(n, atState);
    target.BitBlt(x, y, look.width, look.height, image, look.sourceX, look.sourceY, 2);
}

void CSystemButtonManager::Draw(CDirectDrawSurface& target) {
    for (int n = 0; n < GetButtonCount(); ++n) {
        const int state = ChooseState(n);
        if (state >= 0)
            DrawLook(target, n, state, kNormal);
    }
    // The hover overlay belongs to the one button the mouse would press, and only while that
    // button shows: a hidden or dead button never lights up.
    const int hovered = HitTestCursor();
    if (hovered >= 0 && ChooseState(hovered) >= 0)
        DrawLook(target, hovered, kHoverOverlay, kHoverOverlay);
}

void CSystemButtonManager::OnUpdate() {
    if (left_ == kJustPressed) {
        // WndProc already did this for the mouse, but the Enter key sets only the button state, so
        // its press gets its button here.
        pressed_ = HitTestCursor();
        dragX_ = mouseX_;
        dragY_ = mouseY_;
    } else if (left_ == kReleased) {
        const int under = HitTestCursor();
        // A click counts only when press and release meet the same button, so moving off before
        // letting go cancels it. If a command is already waiting, the click withdraws it instead
        // of adding another.
        if (under >= 0 && under == pressed_) {
            if (pending_[0] != 0)
                pending_.fill(0);
            else if (!Host().IsDialogOpen())
                TakeCommand(under);
        }
        pressed_ = -1;
    }
    if (pending_[0] != 0) {
        // Copied and cleared before it runs, so that the command is not run twice and one set
        // while it runs is not wiped.
        const std::string command(platform::FieldText(pending_));
        pending_.fill(0);
        Host().RunCommand(command);
    }
}

void CSystemButtonManager::Drag() {
    SystemButton* button =
        pressed_ >= 0 && pressed_ < GetButtonCount() ? &buttons_[pressed_] : nullptr;
    if (!button || !button->draggable || (left_ != kHeld && left_ != kJustPressed))
        return;
    const int dx = mouseX_ - dragX_;
    const int dy = mouseY_ - dragY_;
    // These states move together, so the button keeps its place when its look changes. Children
    // need no move of their own, as their positions are relative to the parent.
    for (int state = kNormal; state <= kDisabled; ++state) {
        button->states[state].x += dx;
        button->states[state].y += dy;
    }
    // The next frame adds only the new movement. With the start at 50 and the mouse at 58 the
    // button moves by 8 and the start becomes 58; left at 50, the same 8 would be added again in
    // each frame.
    dragX_ = mouseX_;
    dragY_ = mouseY_;
}

void CSystemButtonManager::OnDraw() {
    if (target_) {
        Drag();
        Draw(*target_);
    }
    // A press or release is seen by one update and then becomes held or idle. This happens even
    // without a target, or a release would be handled again in the next frame.
    const auto settle = [](int& state) {
        if (state == kReleased)
            state = kIdle;
        else if (state == kJustPressed)
            state = kHeld;
    };
    settle(left_);
    settle(right_);
}

int CSystemButtonManager::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam,
                                  intptr_t lParam) {
    // The position is taken in a switch of its own, ahead of the other, so that the hit test for a
    // press uses the coordinates of the same message.
    switch (msg) {
        case platform::WM_MOUSEMOVE:
        case platform::WM_LBUTTONDOWN:
        case platform::WM_LBUTTONUP:
        case platform::WM_RBUTTONDOWN:
        case platform::WM_RBUTTONUP:
            mouseX_ = platform::LParamX(lParam);
            mouseY_ = platform::LParamY(lParam);
            break;
        default:
            break;
    }
    switch (msg) {
        case platform::WM_KEYDOWN:
            if (wParam == platform::VK_RETURN)
                left_ = kJustPressed;
            break;
        case platform::WM_KEYUP:
            if (wParam == platform::VK_RETURN)
                left_ = kReleased;
            break;
        case platform::WM_LBUTTONDOWN:
            // Tested at once and not left to OnUpdate: the answer to this message depends on it,
            // and a press and release that both arrive before the next update still make a click.
            pressed_ = HitTestCursor();
            left_ = kJustPressed;
            if (pressed_ >= 0)
                return 1;
            break;
        case platform::WM_LBUTTONUP:
            left_ = kReleased;
            // pressed_ stays set here because OnUpdate needs it to complete the click. A release
            // is answered with 1 when the press began on a button, wherever the mouse is now.
            if (pressed_ >= 0)
                return 1;
            break;
        case platform::WM_RBUTTONDOWN:
            right_ = kJustPressed;
            break;
        case platform::WM_RBUTTONUP:
            right_ = kReleased;
            break;
        default:
            break;
    }
    return 0;
}
