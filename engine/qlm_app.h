#pragma once
// The engine's application: owns the window, the display, the task list and the sound device,
// brings them up in a fixed order, runs the main loop and takes the window down again. The
// game derives its application from it and replaces Main and WndProc.

#include <string>
#include <vector>

#include "engine/draw.h"
#include "engine/mouse.h"
#include "engine/qlm_window.h"
#include "engine/sound_manager.h"
#include "engine/task_manager.h"
#include "engine/wnd_receiver.h"

// The program's icon, 4 bytes a pixel (blue, green, red, alpha), rows top down; empty when
// there is none.
struct AppIcon {
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;
};

class CQLMApp : public CWndReceiver {
public:
    // Back-surface memory caps: the surface lives in system memory.
    static constexpr unsigned kCapsSystemMemory = 0x800;

    CQLMApp();
    ~CQLMApp() override;

    // Stores the icon number and loads that icon, and the window title and class name from the
    // string table entries `titleId` and `classNameId`. Process-wide; called before Run. Icon N
    // is the picture "iconN.png" in the current folder, where this program keeps what a
    // Windows program carries among its resources; without it the window has the system's.
    static void Setup(int iconId, int titleId, int classNameId);

    // On WM_DESTROY asks the main loop to quit; answers 0 to every message.
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    // The default main loop: takes and dispatches messages until the quit message, without
    // waiting and without frame work. Answers 0.
    virtual int Main();
    // Brings everything up at `width` x `height` (with `wide` 1, on a `wideWidth` x
    // `wideHeight` wide layout), runs Main and destroys the window. Answers 0, also when the
    // window cannot be created (after a message box, without running Main).
    virtual int Run(int width, int height, unsigned caps, int gdiOnly, int wide, int wideWidth,
                    int wideHeight);

    // Handles at most one message: answers 1 at once when none waits, 0 for the quit message,
    // else dispatches it and answers 1.
    int PumpMessage();

    CDraw& GetDraw() { return draw_; }
    CTaskManager& GetTaskList() { return tasks_; }
    CSoundManager& GetSound() { return sound_; }
    CQLMWindow& GetWindow() { return window_; }
    CMouse& GetMouse();
    void GetScreenSize(int* width, int* height) const;
    int GetScreenWidth() const { return width_; }
    int GetScreenHeight() const { return height_; }
    static int GetIconId();
    static const AppIcon& GetIcon();
    // The current folder when Run began, ending in exactly one separator, so that a relative
    // name appended to it needs none of its own.
    static const std::string& GetBaseDir();
    static const std::string& GetClassName();
    static const std::string& GetTitle();

    // `folder` with a '/' appended unless it already ends in a separator ('/' or '\\', which
    // the file layer reads alike).
    static std::string WithTrailingSeparator(std::string folder);

private:
    CDraw draw_;
    int width_ = 0;
    int height_ = 0;
    CTaskManager tasks_;
    CSoundManager sound_;
    CQLMWindow window_;
};

// The one application object, set by Run once the window exists.
extern CQLMApp* g_pApp;
