#pragma once
// The bar of system buttons that lies over the scene during play (save, load, auto, skip,
// backlog and the like), defined by "system1.lib". It draws each button in the look its state
// asks for, tracks hover and press with the mouse and Enter, lets marked buttons be dragged, and
// a click runs the command of the button's name. The application creates it at start-up; it runs
// as a task only while a play runs.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/direct_draw_surface.h"
#include "game/screen_task.h"
#include "velmora_game/game_texts.h"

// One look of a button: where it stands (relative to its parent's same look) and which part of
// which picture it shows.
struct SystemButtonState {
    int x = 0;
    int y = 0;
    int sourceX = 0;
    int sourceY = 0;
    int width = 0;
    int height = 0;
    int image = 0;
};

struct SystemButton {
    static constexpr int kStateCount = 5;
    int enabled = 0;
    int draggable = 0;
    std::array<SystemButtonState, kStateCount> states{};
    std::array<char, 260> name{};
    // -1 for a top-level button, else the index of its parent.
    int parent = -1;
    int visible = 1;
};

// What the bar asks of the play around it. The default goes through the application's scene.
class SystemButtonHost {
public:
    virtual ~SystemButtonHost() = default;
    // The yes/no dialog runs: nothing under it is hovered or pressed.
    virtual bool IsDialogOpen() const = 0;
    // The choice list or a mask choice waits for the player: skip and auto look disabled.
    virtual bool IsChoiceOpen() const = 0;
    // Skip cannot start here: the line is unread and skipping unread text is off.
    virtual bool IsSkipBlocked() const = 0;
    virtual bool IsBacklogEmpty() const = 0;
    // 1 when `name` was loaded from the picture archives into `surface`.
    virtual int LoadPicture(std::string_view name, CDirectDrawSurface& surface) = 0;
    // A button was clicked: its name says which command runs.
    virtual void RunCommand(std::string_view name) = 0;
};

class CSystemButtonManager : public CScreenTask {
public:
    static constexpr uint32_t kPriority = 0xA0000000u;
    static constexpr int kTopLevelLimit = 10;
    // The states of a button's looks.
    enum { kNormal, kHover, kPressed, kDisabled, kHoverOverlay };
    // Button 8 and its children are dead: never hit and never drawn; button 20 is never drawn.
    static constexpr int kDeadButton = 8;
    static constexpr int kUndrawnButton = 20;
    // The mouse and Enter: idle, just pressed, held, just released.
    enum { kIdle = 0, kHeld = 1, kReleased = 2, kJustPressed = 3 };

    CSystemButtonManager();
    ~CSystemButtonManager() override;

    // Null: the application's scene.
    void SetHost(SystemButtonHost* host) { host_ = host; }

    // Takes the unscrambled definitions, replacing the buttons and pictures held. 1 when the
    // button section was read (also when it is empty), 0 for no text or a table that ends early
    // (the buttons read up to there stay).
    int LoadDefinition(std::span<const uint8_t> definition);

    // Draws into `target` from now on, as a task above the scene's foreground.
    void Start(CDirectDrawSurface* target);
    // 1 takes the running bar out of the run (a full screen shows), 0 puts it back.
    void SetStopped(int on);
    // Ends the task and releases the buttons and pictures.
    void Close();

    const SystemButton* GetButton(int n) const;
    int GetButtonCount() const { return static_cast<int>(buttons_.size()); }
    // The look's position on the screen: its own plus its parent's same look's (one level).
    // (0, 0) for no such button.
    std::array<int, 2> GetButtonPos(int n, int state) const;
    // The n-th top-level button: the first switches the whole bar.
    void SetRootVisible(int n, int visible);
    int IsRootVisible(int n) const;
    int GetRootCount() const { return static_cast<int>(roots_.size()); }

    // The last button (in definition order) that shows, is enabled, is not dead and holds the
    // point in its normal look; -1 for none.
    int HitTest(int x, int y) const;
    // HitTest at the mouse; -1 while the yes/no dialog runs.
    int HitTestCursor() const;

    // Button n's name becomes the pending command; 0 for no such button.
    int TakeCommand(int n);
    // The pending command ("" for none) into `out`.
    void GetPendingCommand(char* out, size_t size) const;
    // The scene title and the date.
    void SetStrings(std::string_view title, std::string_view date);
    std::string_view GetTitle() const;
    std::string_view GetDate() const;
    void SetSkipFlag(int on) { skip_ = on; }
    void SetAutoFlag(int on) { auto_ = on; }
    int GetSkipFlag() const { return skip_; }
    int GetAutoFlag() const { return auto_; }

    // The state each button is drawn in this frame (as Draw chooses it); -1 for one not drawn.
    int ChooseState(int n) const;
    void Draw(CDirectDrawSurface& target);

    // Phase 0: press, release and the command a click gave.
    void OnUpdate();
    // Phase 1: dragging, the buttons, then the press states move on.
    void OnDraw();
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    void Release();
    SystemButtonHost& Host() const;
    bool IsShown(int n) const;
    bool IsDead(int n) const;
    void DrawLook(CDirectDrawSurface& target, int n, int state, int atState);
    void Drag();

    // Made by each load, as the bar's own work area; nothing draws into it.
    CDirectDrawSurface work_;
    std::vector<std::unique_ptr<CDirectDrawSurface>> images_;
    std::vector<SystemButton> buttons_;
    std::vector<int> roots_;
    std::array<char, 260> pending_{};
    std::array<char, 260> title_{};
    std::array<char, 260> date_{};
    int pressed_ = -1;
    int dragX_ = 0;
    int dragY_ = 0;
    int mouseX_ = 0;
    int mouseY_ = 0;
    CDirectDrawSurface* target_ = nullptr;
    int left_ = kIdle;
    int right_ = kIdle;
    int skip_ = 0;
    int auto_ = 0;
    SystemButtonHost* host_ = nullptr;
};
