/*
 * Runs CQLMApp on the headless backend and checks start-up, message pumping, the wide layout, the
 * base folder and the icon. Setup works on static state and comes before a window is created,
 * because the window takes its title, class name and icon from it. Tests queue events or a failure
 * in the backend, then call Run; the body given to a TestApp executes while the window is up, and
 * what remains is checked after Run returns.
 */
#include "engine/qlm_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_statics.h"
#include "engine/png_codec.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "tests/engine/test_app.h"
#include "tests/platform/temp_folder.h"

namespace {

using engine_testing::TestApp;

// The backend member is initialised when the fixture is constructed, so the headless platform is
// installed before SetUp and before a test makes its app.
class QLMAppTest : public testing::Test {
protected:
    void SetUp() override { CQLMApp::Setup(103, 1, 2); }

    // A 1024 x 768 screen with the wide layout switched on at 1280 x 768.
    int RunGameSizes(CQLMApp& app) {
        return app.Run(1024, 768, CQLMApp::kCapsSystemMemory, 0, 1, 1280, 768);
    }

    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
};

TEST_F(QLMAppTest, WindowThatCannotBeCreatedEndsRunWithABoxAndNoMain) {
    TestApp app;
    backend.window().FailNextCreate();
    // Run answers 0 after a normal run too, so the count of main runs and the message box are what
    // show the failure.
    EXPECT_EQ(RunGameSizes(app), 0);
    EXPECT_EQ(app.mainRuns, 0);
    ASSERT_EQ(backend.dialogs().Boxes().size(), 1u);
    EXPECT_EQ(backend.dialogs().Boxes()[0].text, "Create Window error.");
    EXPECT_EQ(backend.dialogs().Boxes()[0].caption, "err");
    EXPECT_EQ(backend.dialogs().Boxes()[0].type, platform::MB_OK);
}

TEST_F(QLMAppTest, RunBringsTheWindowUpForMainAndTakesItDownAfter) {
    TestApp app;
    app.body = [&] {
        EXPECT_EQ(g_pApp, &app);
        auto& window = backend.window();
        EXPECT_TRUE(window.IsVisible());
        EXPECT_TRUE(window.IsCentered());
        int w = 0, h = 0;
        window.GetClientSize(&w, &h);
        EXPECT_EQ(w, 1024);
        EXPECT_EQ(h, 768);

        // The receivers stand in the order in which start-up registered them.
        std::vector<std::string> names;
        for (CWndReceiver* r : app.GetWindow().GetReceiverList().GetReceivers()) {
            names.push_back(r->GetReceiverName());
            EXPECT_EQ(r->GetKind(), 1);
        }
        // A name that is not listed gets the index names.size(). The last comparison below
        // therefore proves that CMouse is present, and the chain of smaller indexes proves it for
        // the others.
        auto at = [&](const std::string& name) {
            return std::find(names.begin(), names.end(), name) - names.begin();
        };
        ASSERT_EQ(names.front(), "CQLMWindow");
        EXPECT_LT(at("CQLMWindow"), at("CQLMApp"));
        EXPECT_LT(at("CQLMApp"), at("CSoundManager"));
        EXPECT_LT(at("CSoundManager"), at("CMouse"));
        EXPECT_LT(at("CMouse"), static_cast<long>(names.size()));
    };
    EXPECT_EQ(RunGameSizes(app), 0);
    EXPECT_EQ(app.mainRuns, 1);
    EXPECT_FALSE(backend.window().IsCreated());
    // As the last message, it also shows that nothing was logged after it, neither by main nor on
    // the way down.
    EXPECT_EQ(g_ErrorLog().GetLastMessage(), "CDraw Initalized");
    EXPECT_EQ(CQLMApp::WithTrailingSeparator(std::filesystem::current_path().string()),
              app.GetBaseDir());
}

TEST_F(QLMAppTest, WideLayoutCentresThePictureAndSetsTheScreenHeight) {
    // The offset is half the width left over: (1280 - 1024) / 2 = 128 and (1280 - 800) / 2 = 240.
    // The second row's screen height becomes 720, not 600. With `wide` at 0 the wide sizes have no
    // effect and the offset is 0.
    struct Row {
        int w, h, wide, wideW, wideH;
        int screenW, screenH, offsetX;
    };
    for (Row row :
         {Row{1024, 768, 1, 1280, 768, 1024, 768, 128}, Row{800, 600, 1, 1280, 720, 800, 720, 240},
          Row{1024, 768, 0, 1280, 768, 1024, 768, 0}}) {
        // The last digit is the wide flag, so 10241 means width 1024 with the wide layout on.
        SCOPED_TRACE(row.w * 10 + row.wide);
        TestApp app;
        app.Run(row.w, row.h, CQLMApp::kCapsSystemMemory, 0, row.wide, row.wideW, row.wideH);
        int w = 0, h = 0;
        app.GetScreenSize(&w, &h);
        EXPECT_EQ(w, row.screenW);
        EXPECT_EQ(h, row.screenH);
        EXPECT_EQ(app.GetDraw().GetWideOffsetX(), row.offsetX);
        if (row.wide) {
            EXPECT_EQ(app.GetDraw().GetWideLayout().wideWidth, row.wideW);
            EXPECT_EQ(app.GetDraw().GetWideLayout().wideHeight, row.wideH);
        }
    }
}

TEST_F(QLMAppTest, PumpMessageHandlesOneMessageAtATime) {
    TestApp app;
    app.body = [&] {
        // An unchanged clock shows that pumping an empty queue did not wait.
        uint32_t before = backend.clock().NowMs();
        EXPECT_EQ(app.PumpMessage(), 1);  // nothing waits: back at once
        EXPECT_EQ(backend.clock().NowMs(), before);

        // Both events are queued before the first pump, so the key is still waiting when the close
        // destroys the window. It is handled before the quit, and only the quit makes PumpMessage
        // answer 0.
        backend.window().PushClose();
        backend.window().PushKey(platform::VK_SPACE, true);
        EXPECT_EQ(app.PumpMessage(), 1);  // the close: the window goes, a quit is asked for
        EXPECT_FALSE(backend.window().IsCreated());
        EXPECT_EQ(app.PumpMessage(), 1);  // the key
        EXPECT_EQ(app.PumpMessage(), 0);  // the quit
    };
    RunGameSizes(app);
    EXPECT_EQ(app.mainRuns, 1);
}

// The default loop, all the program has until the game's own exists, ends when the user
// closes the window.
TEST_F(QLMAppTest, DefaultMainEndsWhenTheWindowIsClosed) {
    CQLMApp app;
    // Queued before Run creates the window, and still delivered in order once the loop pumps: the
    // move reaches the mouse before the close ends everything.
    backend.window().PushMouseMove(10, 20);
    backend.window().PushClose();
    EXPECT_EQ(RunGameSizes(app), 0);
    EXPECT_FALSE(backend.window().IsCreated());
    EXPECT_EQ(app.GetMouse().GetPos(), (std::pair<int, int>{10, 20}));
}

TEST(QLMAppBaseDir, EndsInExactlyOneSeparator) {
    // A slash and a backslash both count as a separator already there, and an empty folder stays
    // empty instead of turning into the root.
    struct Row {
        const char* folder;
        const char* expected;
    };
    for (Row row :
         {Row{"/games/velmora", "/games/velmora/"}, Row{"/games/velmora/", "/games/velmora/"},
          Row{"C:\\games\\", "C:\\games\\"}, Row{"/", "/"}, Row{"", ""}}) {
        EXPECT_EQ(CQLMApp::WithTrailingSeparator(row.folder), row.expected) << row.folder;
    }
}

TEST(QLMAppSetup, LoadsTitleAndClassNameFromTheStringTable) {
    // The second argument selects the title and the third the class name. Swapping the two numbers
    // makes the class text appear as the title.
    CQLMApp::Setup(103, 2, 1);
    EXPECT_EQ(CQLMApp::GetTitle(), "QLM_ADV_SYSTEM_APP_VELMORA_CLASS");
    CQLMApp::Setup(103, 1, 2);
    EXPECT_EQ(CQLMApp::GetClassName(), "QLM_ADV_SYSTEM_APP_VELMORA_CLASS");
    EXPECT_EQ(CQLMApp::GetTitle().substr(0, 2), "\x83\x94");  // CP932, not UTF-8
    EXPECT_EQ(CQLMApp::GetIconId(), 103);
}

// The icon of Setup's number is the picture "icon<number>.png" of the current folder; the
// window gets it when it is made. A damaged one is logged and leaves the system's icon.
TEST(QLMAppSetup, TheIconOfItsNumberGoesOnTheWindow) {
    platform::testing::TempFolder folder;
    // The current folder belongs to the whole process, so it is put back at the end; otherwise
    // later tests would run in a folder that is gone.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    // 2 x 1 RGBA: opaque red, half-transparent blue.
    const uint8_t rows[] = {0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0x80};
    PngSource png;
    // Colour type 6 is RGBA, so two pixels of 4 bytes make a row of 8.
    png.width = 2, png.height = 1, png.colorType = 6, png.rows = rows, png.rowBytes = 8;
    const std::vector<uint8_t> file = EncodePng(png);
    ASSERT_TRUE(platform::WriteFileAtomic(folder.path() / "icon103.png", file.data(), file.size()));
    // Begins like a PNG, but the fifth byte already breaks the signature.
    const uint8_t damaged[] = {0x89, 'P', 'N', 'G', 0, 0};
    ASSERT_TRUE(platform::WriteFileAtomic(folder.path() / "icon104.png", damaged, sizeof damaged));

    auto& backend = platform::headless::InstallHeadless();
    CQLMApp::Setup(103, 1, 2);
    CQLMWindow window;
    ASSERT_EQ(window.Create(), 1);
    EXPECT_EQ(backend.window().IconWidth(), 2);
    EXPECT_EQ(backend.window().IconHeight(), 1);
    EXPECT_EQ(backend.window().Icon(), (std::vector<uint8_t>{0, 0, 0xFF, 0xFF, 0xFF, 0, 0,
                                                             0x80}));  // blue, green, red, alpha
    window.Destroy();

    CQLMApp::Setup(104, 1, 2);
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(g_ErrorLog().GetLastMessage().rfind("icon104.png: not a PNG picture", 0), 0u);
    CQLMApp::Setup(105, 1, 2);  // none at all
    // An empty icon shows that neither the picture of 103 nor anything of 104 was kept from the
    // earlier Setup calls.
    ASSERT_EQ(window.Create(), 1);
    EXPECT_TRUE(backend.window().Icon().empty());
    std::filesystem::current_path(before);
}

}  // namespace
