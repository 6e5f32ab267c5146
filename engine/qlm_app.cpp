/*
 * Starts the engine and drives its message loop. Setup fills process-wide data (icon, title, class
 * name) that the window's creation reads, so it has to come before Run. Run stores the screen
 * size, creates the window, registers the receivers, starts display, sound and mouse, and then
 * stays in Main until the quit message. Messages travel from Main or PumpMessage through
 * CQLMWindow::StaticWndProc to the receiver list, which also calls the application's WndProc;
 * there WM_DESTROY posts the quit that ends the loop.
 */
#include "engine/qlm_app.h"

#include <filesystem>
#include <system_error>

#include "engine/dib.h"
#include "engine/engine_statics.h"
#include "engine/png_codec.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "velmora_engine/engine_texts.h"

CQLMApp* g_pApp = nullptr;

namespace {

// What Setup and Run record for the whole process.
struct AppSetup {
    int iconId = 0;
    AppIcon icon;
    std::string title;
    std::string className;
    std::string baseDir;
};

// A function-local static is built on first use, so Setup works before an application object
// exists.
AppSetup& SetupData() {
    static AppSetup setup;
    return setup;
}

// The string table; an unknown entry is empty.
std::string LoadText(int id) {
    switch (id) {
        case 1:
            return engine_texts::kWindowTitle;
        case 2:
            return engine_texts::kWindowClassName;
        default:
            return {};
    }
}

// Icon `id` from the current folder; empty when there is none or it is not a picture.
AppIcon LoadIcon(int id) {
    const std::string name = "icon" + std::to_string(id) + ".png";
    std::error_code error;
    const std::filesystem::path path = std::filesystem::current_path(error) / name;
    std::vector<uint8_t> data;
    // A failure to get the current folder is tested first, because exists overwrites `error`. A
    // missing or unreadable file gives an empty icon without a log line; only a file that fails to
    // decode is logged.
    if (error || !std::filesystem::exists(path, error) || !platform::ReadWholeFile(path, &data))
        return {};
    PngPicture picture;
    if (const int result = DecodePng(data.data(), data.size(), &picture); result != 0) {
        g_ErrorLog().Print("%s: not a PNG picture (%d); the window keeps the system's icon",
                           name.c_str(), result);
        return {};
    }
    AppIcon icon;
    icon.width = picture.width;
    icon.height = picture.height;
    const uint8_t* pixels = picture.bgra.get();
    icon.bgra.assign(pixels, pixels + static_cast<size_t>(picture.width) * picture.height * 4);
    // A picture without an alpha channel is opaque (its fourth bytes are filler).
    if (!picture.hasAlphaChannel) {
        for (size_t i = 3; i < icon.bgra.size(); i += 4)
            icon.bgra[i] = 0xFF;
    }
    return icon;
}

}  // namespace

CQLMApp::CQLMApp() {
    SetReceiverName("CQLMApp");
    // The blend tables, once for the process; the picture's construction detects MMX.
    CDIB picture;
    picture.BuildBlendTables();
}

CQLMApp::~CQLMApp() {
    if (g_pApp == this)
        g_pApp = nullptr;
}

void CQLMApp::Setup(int iconId, int titleId, int classNameId) {
    AppSetup& setup = SetupData();
    setup.iconId = iconId;
    setup.icon = LoadIcon(iconId);
    setup.title = LoadText(titleId);
    setup.className = LoadText(classNameId);
}

int CQLMApp::WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == platform::WM_DESTROY)
        platform::Active().GetWindow().PostQuit(0);
    return 0;
}

int CQLMApp::Main() {
    platform::Window& window = platform::Active().GetWindow();
    platform::Message message;
    for (;;) {
        // Get is reached only when a message waits, so its false answer stands for the quit
        // message and not for an empty queue.
        if (!window.Peek(&message))
            continue;
        if (!window.Get(&message))
            return 0;
        // The handle is the address of the platform window, the same one CQLMWindow::Create
        // registers, so the lookup finds the engine's window object.
        CQLMWindow::StaticWndProc(&window, message.msg, message.wParam, message.lParam);
    }
}

int CQLMApp::PumpMessage() {
    platform::Window& window = platform::Active().GetWindow();
    platform::Message message;
    if (!window.Peek(&message))
        return 1;
    if (!window.Get(&message))
        return 0;
    CQLMWindow::StaticWndProc(&window, message.msg, message.wParam, message.lParam);
    return 1;
}

int CQLMApp::Run(int width, int height, unsigned caps, int gdiOnly, int wide, int wideWidth,
                 int wideHeight) {
    width_ = width;
    // The wide layout changes only the height here: width 800 with a 1280 x 600 wide layout gives
    // a screen of 800 x 600.
    if (wide == 1) {
        draw_.SetWideLayout(width, wideWidth, wideHeight);
        height_ = wideHeight;
    } else {
        height_ = height;
    }
    std::error_code error;
    SetupData().baseDir = WithTrailingSeparator(std::filesystem::current_path(error).string());
    g_MathTable().Build(width_, height_);

    g_ErrorLog().Print("CreateWindow");
    if (!window_.Create()) {
        platform::Active().GetDialogs().MessageBox("Create Window error.", "err", platform::MB_OK);
        return 0;
    }
    g_ErrorLog().Print("CreateWindow done");
    g_pApp = this;
    CReceiverList& receivers = window_.GetReceiverList();
    // The window is already first in the list, so messages reach it, then the application, the
    // secondary surface and the sound manager; a non-zero answer from one hides the message from
    // those after it.
    receivers.Add(this, 1);

    g_ErrorLog().Print("CDraw Initializing");
    draw_.Init(window_, width, height, 0, caps, gdiOnly, wide);
    g_ErrorLog().Print("CDraw Initalized");
    receivers.Add(draw_.GetSecondarySurface(), 1);

    sound_.Init(window_);
    receivers.Add(&sound_, 1);
    g_Mouse().Attach();

    window_.SetClientSize(width_, height_);
    window_.Center();
    window_.Show(true);

    Main();
    // After a close through WM_CLOSE the window is already gone and this does nothing; it matters
    // when Main returns for another reason.
    window_.Destroy();
    return 0;
}

CMouse& CQLMApp::GetMouse() {
    return g_Mouse();
}

void CQLMApp::GetScreenSize(int* width, int* height) const {
    *width = width_;
    *height = height_;
}

int CQLMApp::GetIconId() {
    return SetupData().iconId;
}
const AppIcon& CQLMApp::GetIcon() {
    return SetupData().icon;
}
const std::string& CQLMApp::GetBaseDir() {
    return SetupData().baseDir;
}
const std::string& CQLMApp::GetClassName() {
    return SetupData().className;
}
const std::string& CQLMApp::GetTitle() {
    return SetupData().title;
}

std::string CQLMApp::WithTrailingSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}
