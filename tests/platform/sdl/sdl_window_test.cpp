/*
 * Feeds SDL events to a window and checks the Windows-style messages that come out of it. Helpers
 * build the events with the window's id, Push puts a list of them into SDL's own queue, and Drain
 * then reads the resulting messages until none wait, so a test can compare whole lists and notice
 * events that must send nothing. SetUp makes a fresh backend and window for each fixture test. The
 * last test starts this program again under a virtual X server, so the same tests also run on the
 * X11 driver.
 */
#include "platform/sdl/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/text.h"
#include "tests/support/xvfb.h"

namespace platform::sdl {
namespace {

// The driver for these tests: VELMORA_TEST_SDL_DRIVER when given (the Xvfb run below sets it),
// else x11 when there is a display, else SDL's dummy driver, which makes windows without one.
class SdlWindowTest : public ::testing::Test {
protected:
    // Picks the driver before the backend is made, since SDL reads SDL_VIDEODRIVER when its video
    // starts. The steps after Create depend on the window: its mapper can be removed and its first
    // messages read only once it exists.
    void SetUp() override {
        const char* forced = ::getenv("VELMORA_TEST_SDL_DRIVER");
        const char* driver = forced ? forced : (::getenv("DISPLAY") ? "x11" : "dummy");
        ::setenv("SDL_VIDEODRIVER", driver, 1);
        backend_ = CreateBackend();
        // A driver that was asked for must not fall back to dummy: the run would then pass without
        // having tested it.
        if (!backend_ && !forced) {
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            backend_ = CreateBackend();
        }
        ASSERT_NE(backend_, nullptr);
        if (forced) {
            ASSERT_STREQ(SDL_GetCurrentVideoDriver(), forced);
        }
        window_ = dynamic_cast<SdlWindow*>(&backend_->GetWindow());
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(window_->Create("test", 640, 480));
        // The backend's presenter maps positions into its picture as soon as the window
        // exists; these tests read the window's own positions.
        window_->SetCoordinateMapper(nullptr);
        // Creating a window may leave messages of its own waiting; they would upset the exact
        // counts the tests check.
        Drain();
    }

    // Everything waiting now, SDL's own events included.
    std::vector<Message> Drain() {
        std::vector<Message> out;
        Message m;
        // Peek leaves the message where it is and Get waits when there is none, so looking first
        // keeps Get from blocking.
        while (window_->Peek(&m)) {
            window_->Get(&m);
            out.push_back(m);
        }
        return out;
    }

    std::vector<Message> Push(std::vector<SDL_Event> events) {
        for (SDL_Event& e : events)
            EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        return Drain();
    }

    uint32_t WindowId() const { return SDL_GetWindowID(window_->sdl_window()); }

    SDL_Event Key(bool down, SDL_Keycode sym, bool repeat = false) const {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = WindowId();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        return e;
    }
    SDL_Event Motion(int x, int y) const {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = WindowId();
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    SDL_Event Button(bool down, uint8_t button, int x, int y, uint8_t clicks = 1) const {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = WindowId();
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // Only the direction field differs for a flipped wheel; x and y stay as given, and turning the
    // sign is left to the window.
    SDL_Event Wheel(int x, int y, bool flipped = false) const {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = WindowId();
        e.wheel.x = x;
        e.wheel.y = y;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        return e;
    }
    // A windowId of 0 stands for the window under test; another value makes an event for a foreign
    // window.
    SDL_Event WindowEvent(SDL_WindowEventID id, uint32_t windowId = 0) const {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId ? windowId : WindowId();
        e.window.event = id;
        return e;
    }

    std::unique_ptr<Backend> backend_;
    SdlWindow* window_ = nullptr;
};

TEST_F(SdlWindowTest, KeysBecomeVirtualKeys) {
    struct Case {
        SDL_Keycode sym;
        uint32_t vk;
    };
    // Several keys share one number: left and right Shift, Ctrl and Alt lose their side, and the
    // keypad's Enter counts as Return.
    const Case cases[] = {
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_0, '0'},
        {SDLK_9, '9'},
        {SDLK_F1, VK_F1},
        {SDLK_F12, VK_F12},
        {SDLK_LEFT, VK_LEFT},
        {SDLK_UP, VK_UP},
        {SDLK_RIGHT, VK_RIGHT},
        {SDLK_DOWN, VK_DOWN},
        {SDLK_RETURN, VK_RETURN},
        {SDLK_KP_ENTER, VK_RETURN},
        {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_SPACE, VK_SPACE},
        {SDLK_TAB, VK_TAB},
        {SDLK_BACKSPACE, VK_BACK},
        {SDLK_LSHIFT, VK_SHIFT},
        {SDLK_RSHIFT, VK_SHIFT},
        {SDLK_LCTRL, VK_CONTROL},
        {SDLK_RCTRL, VK_CONTROL},
        {SDLK_LALT, VK_MENU},
        {SDLK_RALT, VK_MENU},
        {SDLK_PAGEUP, VK_PRIOR},
        {SDLK_PAGEDOWN, VK_NEXT},
        {SDLK_HOME, VK_HOME},
        {SDLK_END, VK_END},
        {SDLK_INSERT, VK_INSERT},
        {SDLK_DELETE, VK_DELETE},
        {SDLK_KP_0, VK_NUMPAD0},
        {SDLK_KP_1, VK_NUMPAD0 + 1},
        {SDLK_KP_9, VK_NUMPAD0 + 9},
        {SDLK_KP_MULTIPLY, VK_MULTIPLY},
        {SDLK_KP_PLUS, VK_ADD},
        {SDLK_KP_MINUS, VK_SUBTRACT},
        {SDLK_KP_PERIOD, VK_DECIMAL},
        {SDLK_KP_DIVIDE, VK_DIVIDE},
    };
    for (const Case& c : cases) {
        std::vector<Message> got = Push({Key(true, c.sym), Key(false, c.sym)});
        ASSERT_EQ(got.size(), 2u) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(got[0].msg, WM_KEYDOWN);
        EXPECT_EQ(got[0].wParam, c.vk) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(got[1].msg, WM_KEYUP);
        EXPECT_EQ(got[1].wParam, c.vk) << SDL_GetKeyName(c.sym);
    }
    // Keys the game has no number for send nothing.
    EXPECT_TRUE(Push({Key(true, SDLK_CAPSLOCK)}).empty());
}

TEST_F(SdlWindowTest, LettersFollowThePhysicalKeyWhenTheLayoutHasNoLatinLetter) {
    // The arguments are the layout's symbol and the physical key. A letter of another script falls
    // back to the physical key's letter or digit; when that key has neither, the result is 0.
    EXPECT_EQ(VirtualKeyFor(SDLK_a, SDL_SCANCODE_Q), 'A');  // the layout's letter wins
    EXPECT_EQ(VirtualKeyFor(0x0444, SDL_SCANCODE_A), 'A');  // a Cyrillic letter on the A key
    EXPECT_EQ(VirtualKeyFor(0x0444, SDL_SCANCODE_0), '0');
    EXPECT_EQ(VirtualKeyFor(0x0444, SDL_SCANCODE_GRAVE), 0u);
}

TEST_F(SdlWindowTest, KeyMessagesMarkRepeatsAndReleasesAsTheGameReadsThem) {
    // Bit 30 says the key was down before the message, bit 31 that it is going up. So a first
    // press has neither, an automatic repeat has bit 30, and a release has both. The low 16 bits
    // hold the repeat count.
    const intptr_t previousDown = intptr_t{1} << 30;
    const intptr_t released = intptr_t{1} << 31;
    std::vector<Message> got =
        Push({Key(true, SDLK_RETURN), Key(true, SDLK_RETURN, true), Key(false, SDLK_RETURN)});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].lParam & (previousDown | released), 0);
    EXPECT_EQ(got[1].lParam & (previousDown | released), previousDown);
    EXPECT_EQ(got[2].lParam & (previousDown | released), previousDown | released);
    for (const Message& m : got)
        EXPECT_EQ(m.lParam & 0xFFFF, 1) << "repeat count";
}

TEST_F(SdlWindowTest, ButtonsArePlainPressesWithTheHeldButtonsInWParam) {
    std::vector<Message> got = Push({
        Motion(10, 20),
        Button(true, SDL_BUTTON_LEFT, 10, 20, 2),  // a double click is still a plain press
        Button(true, SDL_BUTTON_RIGHT, 11, 21), Button(false, SDL_BUTTON_LEFT, 12, 22),
        Button(false, SDL_BUTTON_RIGHT, 13, 23), Button(true, SDL_BUTTON_MIDDLE, 14, 24),
        Button(false, SDL_BUTTON_MIDDLE, 14, 24),
        Button(true, SDL_BUTTON_X1, 14, 24),  // no message of its own
    });
    struct Expected {
        uint32_t msg;
        uintptr_t keys;
        int x, y;
    };
    // The keys column is the state after each event: with left held, pressing right gives both;
    // letting left go leaves right; letting right go leaves 0.
    const Expected expected[] = {
        {WM_MOUSEMOVE, 0, 10, 20},
        {WM_LBUTTONDOWN, MK_LBUTTON, 10, 20},
        {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 11, 21},
        {WM_LBUTTONUP, MK_RBUTTON, 12, 22},
        {WM_RBUTTONUP, 0, 13, 23},
        {WM_MBUTTONDOWN, MK_MBUTTON, 14, 24},
        {WM_MBUTTONUP, 0, 14, 24},
    };
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].msg, expected[i].msg) << i;
        EXPECT_EQ(got[i].wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON), expected[i].keys) << i;
        EXPECT_EQ(LParamX(got[i].lParam), expected[i].x) << i;
        EXPECT_EQ(LParamY(got[i].lParam), expected[i].y) << i;
    }
}

TEST_F(SdlWindowTest, TheCoordinateMapperTurnsWindowPixelsIntoLogicalOnes) {
    // As a presenter showing 1024x768 in a 512x384 window with a 10-pixel border would.
    window_->SetCoordinateMapper([](int& x, int& y) {
        // (110, 60) becomes (200, 100), and (5, 394) becomes (-10, 768), one row below a 768-row
        // picture. Positions outside are passed on without clamping.
        x = (x - 10) * 2;
        y = (y - 10) * 2;
    });
    std::vector<Message> got =
        Push({Motion(110, 60), Button(true, SDL_BUTTON_LEFT, 5, 394), Wheel(0, 1)});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].lParam, MakeLParam(200, 100));
    // A coordinate is a signed 16-bit half of lParam, so -10 must come back as -10 and not as
    // 65526.
    EXPECT_EQ(LParamX(got[1].lParam), -10);  // a captured press left of the picture
    EXPECT_EQ(LParamY(got[1].lParam), 768);
    EXPECT_EQ(got[2].lParam, got[1].lParam);  // the wheel reports the last known position
}

TEST_F(SdlWindowTest, WheelNotchesAreMultiplesOf120) {
    std::vector<Message> got =
        Push({Motion(3, 4), Wheel(0, 1), Wheel(0, -2), Wheel(0, 1, true), Wheel(1, 0)});
    ASSERT_EQ(got.size(), 4u);  // the sideways scroll sends nothing
    // One notch is 120, so -2 gives -240; the flipped event gives -120 for +1 because its sign is
    // reversed.
    EXPECT_EQ(WheelDelta(got[1].wParam), 120);
    EXPECT_EQ(WheelDelta(got[2].wParam), -240);
    EXPECT_EQ(WheelDelta(got[3].wParam), -120);
    // Starts at 1 because got[0] is the move. The wheel events built here set no pointer position,
    // so (3, 4) has to come from that move.
    for (size_t i = 1; i < got.size(); ++i) {
        EXPECT_EQ(got[i].msg, WM_MOUSEWHEEL);
        EXPECT_EQ(got[i].lParam, MakeLParam(3, 4));
    }
}

TEST_F(SdlWindowTest, WindowEventsBecomeCloseActivationAndPaint) {
    std::vector<Message> got = Push({
        WindowEvent(SDL_WINDOWEVENT_CLOSE), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
        WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_EXPOSED),
        WindowEvent(SDL_WINDOWEVENT_CLOSE, WindowId() + 100),  // some other window
    });
    // Five events give four messages: the close for a foreign window id is dropped. wParam of
    // WM_ACTIVATEAPP is 0 for losing the focus and 1 for gaining it.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].msg, WM_SYSCOMMAND);
    EXPECT_EQ(got[0].wParam, SC_CLOSE);
    EXPECT_EQ(got[1].msg, WM_ACTIVATEAPP);
    EXPECT_EQ(got[1].wParam, 0u);
    EXPECT_EQ(got[2].msg, WM_ACTIVATEAPP);
    EXPECT_EQ(got[2].wParam, 1u);
    EXPECT_EQ(got[3].msg, WM_PAINT);
    // Asking to close closes nothing: the game answers the question first.
    EXPECT_TRUE(window_->IsCreated());
}

TEST_F(SdlWindowTest, ATerminationRequestEndsTheLoopWithoutAQuestion) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    Message m;
    // Unlike a window's close event, SDL_QUIT becomes WM_QUIT. Get returns false for it, which
    // ends a message loop, but still fills in m.
    EXPECT_FALSE(window_->Get(&m));
    EXPECT_EQ(m.msg, WM_QUIT);
}

TEST_F(SdlWindowTest, RemoveWaitingAlsoDropsInputStillInsideSdl) {
    SDL_Event down = Button(true, SDL_BUTTON_LEFT, 1, 1);
    SDL_Event key = Key(true, SDLK_SPACE);
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    // Neither event was read through Peek or Get yet, so both still wait in SDL's queue; the
    // removal has to reach them there and leave the key press.
    window_->RemoveWaiting({WM_LBUTTONDOWN});
    std::vector<Message> got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, WM_KEYDOWN);
}

TEST_F(SdlWindowTest, GetWakesForAMessagePostedFromAnotherThread) {
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        window_->Post(Message{WM_USER, 5, 0});
    });
    Message m;
    ASSERT_TRUE(window_->Get(&m));
    EXPECT_EQ(m.msg, WM_USER);
    poster.join();
}

TEST_F(SdlWindowTest, WindowStartsHiddenAndTakesTitleAndSize) {
    EXPECT_FALSE(window_->IsVisible());
    // Typed text and the input method stay off: they would swallow the game's key presses.
    EXPECT_FALSE(SDL_IsTextInputActive());
    const std::string title = Utf8ToCp932("ヴェルモラ　～Glimvale～");
    // The window takes and returns the title in CP932, while SDL is given UTF-8, so the two checks
    // below compare different bytes for one title.
    window_->SetTitle(title);
    EXPECT_EQ(window_->GetTitle(), title);
    EXPECT_STREQ(SDL_GetWindowTitle(window_->sdl_window()), "ヴェルモラ　～Glimvale～");

    window_->SetClientSize(1024, 768);
    int w = 0, h = 0;
    window_->GetClientSize(&w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    window_->Center();
    window_->Show(true);
    EXPECT_TRUE(window_->IsVisible());
    EXPECT_FALSE(SDL_IsTextInputActive());
    window_->Show(false);
    EXPECT_FALSE(window_->IsVisible());

    window_->Destroy();
    EXPECT_FALSE(window_->IsCreated());
    EXPECT_EQ(window_->sdl_window(), nullptr);
}

// Installing a backend makes the new one before the old one ends; SDL must outlive the old.
TEST_F(SdlWindowTest, ABackendMadeBeforeTheOldOneEndsKeepsWorking) {
    std::unique_ptr<Backend> next = CreateBackend();
    ASSERT_NE(next, nullptr);
    backend_.reset();
    window_ = nullptr;
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    Window& window = next->GetWindow();
    EXPECT_TRUE(window.Create("next", 320, 200));
    // The event names no window, its windowID being 0, and must still reach this one.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    Message m;
    ASSERT_TRUE(window.Get(&m));
    EXPECT_EQ(m.msg, WM_SYSCOMMAND);
}

// The tests above once more on a real X server, when there is one to start.
TEST(SdlWindowUnderXvfb, RunsTheWindowTestsOnX11) {
    if (::getenv("DISPLAY"))
        GTEST_SKIP() << "the window tests ran on this display already";
    if (test_support::FindInPath("xvfb-run").empty())
        GTEST_SKIP() << "xvfb-run is not installed";
    // The X11 driver brings in the desktop bus library, whose one-time allocations the leak
    // checker of sanitised builds would count against us.
    const std::filesystem::path suppressions =
        std::filesystem::temp_directory_path() /
        ("velmora-lsan-" + std::to_string(::getpid()) + ".txt");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // child process reads it.
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    const char* lsan = ::getenv("LSAN_OPTIONS");
    // Runs this test program again. The filter names the fixture's tests and not this one, whose
    // suite is SdlWindowUnderXvfb, so the child does not start another child.
    const test_support::XvfbRun run = test_support::RunSelfUnderXvfb(
        "SdlWindowTest.*",
        {"VELMORA_TEST_SDL_DRIVER=x11", "LSAN_OPTIONS=" + std::string(lsan ? lsan : "") +
                                            ":suppressions=" + suppressions.string()});
    // The child has ended by now, since its exit code is known, so the file can go before the
    // checks, which might leave the test early.
    std::filesystem::remove(suppressions);
    ASSERT_TRUE(run.started) << "the virtual display did not start";
    EXPECT_EQ(run.exitCode, 0) << "the window tests failed on X11 (output above)";
}

}  // namespace
}  // namespace platform::sdl
