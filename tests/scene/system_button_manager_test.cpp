// The system button bar: its table, hit tests, clicks, drags and the looks it chooses.
#include "scene/system_button_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/alpha_plane.h"
#include "engine/direct_draw_manager.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "tests/game/stored_text.h"

namespace {

// The bar asks this host about the game's mode and hands it picture loads and commands. The
// answers are plain fields, so a test can change one between two messages, while the calls pile up
// in loaded and commands until cleared.
class FakeHost : public SystemButtonHost {
public:
    bool IsDialogOpen() const override { return dialog; }
    bool IsChoiceOpen() const override { return choice; }
    bool IsSkipBlocked() const override { return skipBlocked; }
    bool IsBacklogEmpty() const override { return backlogEmpty; }
    int LoadPicture(std::string_view name, CDirectDrawSurface& surface) override {
        // The name is recorded before the painter runs, so a failed load still counts. Without a
        // painter the answer is 0, and LoadDefinition still returns 1 in the tests that work this
        // way.
        loaded.emplace_back(name);
        return paint ? paint(surface) : 0;
    }
    void RunCommand(std::string_view name) override { commands.emplace_back(name); }

    bool dialog = false;
    bool choice = false;
    bool skipBlocked = false;
    bool backlogEmpty = false;
    std::function<int(CDirectDrawSurface&)> paint;
    std::vector<std::string> loaded;
    std::vector<std::string> commands;
};

// A button block: the header, then states 0..4 all at (x, y) of size w x h, picture 0, each
// state's source one row of 10 pixels lower than the one before.
std::string Button(int n, std::string_view enabled, std::string_view name, std::string_view drag,
                   std::string_view parent, std::string_view shown, int x, int y, int w = 20,
                   int h = 10) {
    std::string block = std::to_string(n) + "," + std::string(enabled) + "," + std::string(name) +
                        "," + std::string(drag) + "," + std::string(parent) + "," +
                        std::string(shown) + "\n";
    // State 3 of a default button at (10, 10) comes out as 3,0,10,10,0,30,20,10. The overlay test
    // looks up such a line by its exact text, so a change of format here has to be made there too.
    for (int s = 0; s < 5; ++s) {
        block += std::to_string(s) + ",0," + std::to_string(x) + "," + std::to_string(y) + ",0," +
                 std::to_string(s * 10) + "," + std::to_string(w) + "," + std::to_string(h) + "\n";
    }
    return block;
}

// Two title lines, the picture rows and their end mark, nine heading lines, the buttons, the final
// end mark. Picture rows must bring their own newline, as the end mark is appended straight after
// them.
std::string Table(const std::string& buttons, const std::string& pictures = "0,bar.bmp\n") {
    std::string table = "システムボタン定義\n番号,ファイル名\n" + pictures + "□画像定義終了\n";
    for (int i = 0; i < 9; ++i)
        table += "見出し\n";
    return table + buttons + "□定義終了\n";
}

class SystemButtonTest : public testing::Test {
protected:
    // The bar gets the host's address. host is declared before bar and so destroyed after it,
    // which keeps the pointer good for the bar's whole life.
    SystemButtonTest() { bar.SetHost(&host); }

    int Load(const std::string& utf8) {
        // The literals are UTF-8, while the loader is given the stored encoding. The converted
        // text is kept in a member, so the span stays valid after the call, until the next Load
        // replaces it.
        bytes = stored_text::AsStored(utf8);
        return bar.LoadDefinition({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    }
    void Send(uint32_t msg, int x, int y, uintptr_t wParam = 0) {
        bar.WndProc(nullptr, msg, wParam, platform::MakeLParam(x, y));
    }
    // One frame: a message, then the update and the draw phase.
    void Frame(uint32_t msg, int x, int y) {
        Send(msg, x, y);
        bar.OnUpdate();
        bar.OnDraw();
    }
    // Press, move and release take a frame apiece. The move comes before the release, so the bar
    // has already updated and drawn with the mouse at the release point when the button goes up.
    void Click(int downX, int downY, int upX, int upY) {
        Frame(platform::WM_LBUTTONDOWN, downX, downY);
        Frame(platform::WM_MOUSEMOVE, upX, upY);
        Frame(platform::WM_LBUTTONUP, upX, upY);
    }

    FakeHost host;
    CSystemButtonManager bar;
    std::string bytes;
};

// A bar at (100, 0) with two children; a hidden menu with one child.
std::string TwoGroups() {
    // Button 0 spans x 100 to 200; child 1 covers 100 to 120 of it and child 2 covers 140 to 160.
    // Button 3 and its disabled child 4 share one rectangle at (0, 100). The hit tests below rest
    // on these overlaps.
    return Button(0, "○", "メニュー", "×", "絶対", "表示", 100, 0, 100, 10) +
           Button(1, "○", "セーブ", "×", "0", "表示", 0, 0) +
           Button(2, "○", "ロード", "×", "0", "表示", 40, 0) +
           Button(3, "○", "サブ", "×", "絶対", "非表示", 0, 100) +
           Button(4, "×", "コンフィグ", "○", "3", "表示", 0, 0);
}

TEST_F(SystemButtonTest, TheTableGivesEachButtonItsFieldsAndTheTopLevelList) {
    ASSERT_EQ(Load(Table(TwoGroups())), 1);
    ASSERT_EQ(bar.GetButtonCount(), 5);
    EXPECT_EQ(host.loaded, std::vector<std::string>{"bar.bmp"});
    const SystemButton& config = *bar.GetButton(4);
    EXPECT_EQ(config.enabled, 0);
    EXPECT_EQ(config.draggable, 1);
    EXPECT_EQ(config.parent, 3);
    EXPECT_EQ(platform::FieldText(config.name), stored_text::AsStored("コンフィグ"));
    EXPECT_EQ(bar.GetButton(3)->visible, 0);
    EXPECT_EQ(bar.GetButton(5), nullptr);
    EXPECT_EQ(bar.GetRootCount(), 2);
    // The index is a place in the top-level list, not a button number: place 1 is button 3, the
    // hidden menu, since children 1 and 2 take no place.
    EXPECT_EQ(bar.IsRootVisible(0), 1);
    EXPECT_EQ(bar.IsRootVisible(1), 0);
    EXPECT_EQ(bar.IsRootVisible(2), 0) << "outside the list";
    // A child stands relative to its parent's same state.
    EXPECT_EQ(bar.GetButtonPos(2, 0), (std::array<int, 2>{140, 0}));
    EXPECT_EQ(bar.GetButtonPos(9, 0), (std::array<int, 2>{0, 0}));
}

TEST_F(SystemButtonTest, AButtonWhoseParentIsNoButtonStandsAloneOutsideTheTopLevelList) {
    // The broken button comes first: entered in the list, it would be the bar's switch.
    ASSERT_EQ(Load(Table(Button(0, "○", "セーブ", "×", "7", "表示", 50, 0) +
                         Button(1, "○", "ロード", "×", "-1", "表示", 80, 0) +
                         Button(2, "○", "メニュー", "×", "絶対", "表示", 0, 0, 40))),
              1);
    EXPECT_EQ(bar.GetButton(0)->parent, -1);
    EXPECT_EQ(bar.GetButton(1)->parent, -1);
    ASSERT_EQ(bar.GetRootCount(), 1) << "only the button marked top level";
    // Place 0 belongs to button 2, although it was read last. Hiding it must leave button 0, at x
    // 50 to 70, as it was.
    bar.SetRootVisible(0, 0);
    EXPECT_EQ(bar.HitTest(5, 5), -1) << "the switch is the marked button";
    EXPECT_EQ(bar.HitTest(55, 5), 0) << "the broken one keeps its own visible flag";
    EXPECT_EQ(bar.GetButtonPos(0, 0), (std::array<int, 2>{50, 0})) << "and its own place";
}

TEST_F(SystemButtonTest, TablesThatEndEarlyOrHoldNothingAreRefused) {
    EXPECT_EQ(bar.LoadDefinition({}), 0);
    EXPECT_EQ(Load("見出し\n見出し\n0,bar.bmp\n"), 0) << "no end of the pictures";
    std::string cut = Table(Button(0, "○", "セーブ", "×", "絶対", "表示", 0, 0));
    // The cut is made in the UTF-8 text, before conversion. The search cannot stop at the end mark
    // of the pictures, because 画像 follows its □, so the button block stays whole and just the
    // closing mark goes.
    cut.resize(cut.find("□定義終了"));
    EXPECT_EQ(Load(cut), 0) << "no end of the buttons";
    EXPECT_EQ(bar.GetButtonCount(), 1) << "the buttons read up to there stay";
    EXPECT_EQ(Load(Table("")), 1) << "an empty button section is a bar without buttons";
    EXPECT_EQ(bar.GetButtonCount(), 0);
    // Empty and crossed-out picture names load nothing.
    host.loaded.clear();
    EXPECT_EQ(Load(Table("", "0,\n1,×なし\n2,b.bmp\n")), 1);
    EXPECT_EQ(host.loaded, std::vector<std::string>{"b.bmp"});
}

TEST_F(SystemButtonTest, OnlyTheFirstTenTopLevelButtonsEnterTheList) {
    std::string buttons;
    for (int n = 0; n < 12; ++n)
        buttons += Button(n, "○", "セーブ", "×", "絶対", "表示", n * 30, 0);
    ASSERT_EQ(Load(Table(buttons)), 1);
    EXPECT_EQ(bar.GetRootCount(), CSystemButtonManager::kTopLevelLimit);
}

TEST_F(SystemButtonTest, AChildFollowsItsParentsVisibility) {
    ASSERT_EQ(Load(Table(TwoGroups())), 1);
    EXPECT_EQ(bar.HitTest(145, 5), 2) << "the later of the overlapping buttons";
    EXPECT_EQ(bar.HitTest(170, 5), 0);
    // (120, 10) is the far corner of child 1, at 100 + 20 and 0 + 10. Button 0 contains it too,
    // but the later button wins.
    EXPECT_EQ(bar.HitTest(120, 10), 1) << "edges included";
    EXPECT_EQ(bar.HitTest(5, 105), -1) << "the child of a hidden menu";
    bar.SetRootVisible(0, 0);
    EXPECT_EQ(bar.HitTest(145, 5), -1);
    EXPECT_EQ(bar.ChooseState(2), -1) << "nor drawn";
    bar.SetRootVisible(1, 1);
    // Button 4 covers the same rectangle and comes later, so it would win over button 3 if it were
    // enabled.
    EXPECT_EQ(bar.HitTest(5, 105), 3) << "a disabled child is never hit";
}

TEST_F(SystemButtonTest, ButtonEightAndItsChildrenAreDead) {
    std::string buttons;
    for (int n = 0; n < 8; ++n)
        buttons += Button(n, "○", "セーブ", "×", "絶対", "表示", n * 30, 0);
    // Button 8 is enabled, visible and clear of the row at the top, so just its number sets it
    // apart. Child 9 stands at (0 + 50, 200 + 0), which is why it is probed at (55, 205).
    buttons += Button(8, "○", "ロード", "×", "絶対", "表示", 0, 200);
    buttons += Button(9, "○", "ロード", "×", "8", "表示", 50, 0);
    ASSERT_EQ(Load(Table(buttons)), 1);
    EXPECT_EQ(bar.HitTest(5, 205), -1);
    EXPECT_EQ(bar.HitTest(55, 205), -1);
    EXPECT_EQ(bar.ChooseState(8), -1);
    EXPECT_EQ(bar.ChooseState(9), -1);
}

TEST_F(SystemButtonTest, AClickRunsTheCommandOnlyWhenPressAndReleaseMeetOnOneButton) {
    ASSERT_EQ(Load(Table(TwoGroups())), 1);
    Click(105, 5, 105, 5);
    EXPECT_EQ(host.commands, std::vector<std::string>{stored_text::AsStored("セーブ")});
    host.commands.clear();
    Click(105, 5, 145, 5);
    EXPECT_TRUE(host.commands.empty()) << "pressed on one button, released on another";
    Click(105, 5, 400, 300);
    EXPECT_TRUE(host.commands.empty()) << "moved off before the release";
    host.dialog = true;
    Click(105, 5, 105, 5);
    EXPECT_TRUE(host.commands.empty()) << "nothing under the dialog";
    host.dialog = false;
    // Enter presses the button under the mouse.
    Send(platform::WM_MOUSEMOVE, 145, 5);
    // The key messages carry (0, 0) in their lParam. The bar has to keep the place of the last
    // mouse move, (145, 5), or Enter would miss child 2.
    Send(platform::WM_KEYDOWN, 0, 0, platform::VK_RETURN);
    bar.OnUpdate();
    bar.OnDraw();
    Send(platform::WM_KEYUP, 0, 0, platform::VK_RETURN);
    bar.OnUpdate();
    EXPECT_EQ(host.commands, std::vector<std::string>{stored_text::AsStored("ロード")});
}

TEST_F(SystemButtonTest, APressOnAButtonIsTheBarsAloneAndOtherPressesPassOn) {
    ASSERT_EQ(Load(Table(TwoGroups())), 1);
    EXPECT_EQ(bar.WndProc(nullptr, platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(105, 5)), 1);
    EXPECT_EQ(bar.WndProc(nullptr, platform::WM_LBUTTONUP, 0, platform::MakeLParam(105, 5)), 1);
    // The update lets the bar deal with the finished click before the next press. (400, 300) lies
    // outside all five buttons, so that press and release must return 0.
    bar.OnUpdate();
    EXPECT_EQ(bar.WndProc(nullptr, platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(400, 300)), 0);
    EXPECT_EQ(bar.WndProc(nullptr, platform::WM_LBUTTONUP, 0, platform::MakeLParam(400, 300)), 0);
}

TEST_F(SystemButtonTest, ADragMovesTheNormalToDisabledLooksButNotTheOverlay) {
    ASSERT_EQ(Load(Table(Button(0, "○", "セーブ", "○", "絶対", "表示", 10, 10))), 1);
    CDirectDrawSurface target;
    bar.Start(&target);  // no task list: only the target is taken
    Frame(platform::WM_LBUTTONDOWN, 15, 15);
    // The two moves lead (15, 5) away from the press at (15, 15), so the button goes from (10, 10)
    // to (25, 15). Going in two steps shows that the distances add up without being counted twice.
    Frame(platform::WM_MOUSEMOVE, 25, 18);
    Frame(platform::WM_MOUSEMOVE, 30, 20);
    const SystemButton& button = *bar.GetButton(0);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(button.states[s].x, 25) << "state " << s;
        EXPECT_EQ(button.states[s].y, 15) << "state " << s;
    }
    EXPECT_EQ(button.states[4].x, 10);
    Frame(platform::WM_LBUTTONUP, 30, 20);
    Frame(platform::WM_MOUSEMOVE, 60, 60);
    EXPECT_EQ(button.states[0].x, 25) << "released: the drag is over";
}

struct LookCase {
    const char* name;
    int skip, automatic;
    bool choice, skipBlocked, backlogEmpty, hover;
    int expected;
};

TEST_F(SystemButtonTest, TheSkipAutoAndBacklogButtonsShowTheirModes) {
    // The rows pin down which condition wins. Save ignores the modes. For skip, an open choice
    // beats a running skip and a block beats the hover. Auto also yields to a choice, but a skip
    // block does not disable it. An empty backlog beats the hover.
    const LookCase cases[] = {
        {"セーブ", 0, 0, false, false, false, false, CSystemButtonManager::kNormal},
        {"セーブ", 0, 0, false, false, false, true, CSystemButtonManager::kHover},
        {"セーブ", 1, 1, true, true, true, false, CSystemButtonManager::kNormal},
        {"スキップ", 1, 0, false, false, false, false, CSystemButtonManager::kPressed},
        {"スキップ", 0, 0, false, true, false, true, CSystemButtonManager::kDisabled},
        {"スキップ", 1, 0, true, false, false, false, CSystemButtonManager::kDisabled},
        {"スキップ", 0, 1, false, false, false, false, CSystemButtonManager::kNormal},
        {"オート", 0, 1, false, false, false, false, CSystemButtonManager::kPressed},
        {"オート", 0, 1, true, false, false, false, CSystemButtonManager::kDisabled},
        {"オート", 0, 0, false, true, false, false, CSystemButtonManager::kNormal},
        {"バックログ", 0, 0, false, false, true, true, CSystemButtonManager::kDisabled},
        {"バックログ", 0, 0, false, false, false, true, CSystemButtonManager::kHover},
    };
    for (const LookCase& c : cases) {
        // The table is read anew for each row, and flags, host answers and mouse are all set
        // again, so no row leans on the one before. The button spans x 0 to 20: 5 is on it, 300 is
        // off.
        ASSERT_EQ(Load(Table(Button(0, "○", c.name, "×", "絶対", "表示", 0, 0))), 1);
        bar.SetSkipFlag(c.skip);
        bar.SetAutoFlag(c.automatic);
        host.choice = c.choice;
        host.skipBlocked = c.skipBlocked;
        host.backlogEmpty = c.backlogEmpty;
        Send(platform::WM_MOUSEMOVE, c.hover ? 5 : 300, 5);
        EXPECT_EQ(bar.ChooseState(0), c.expected)
            << c.name << " skip " << c.skip << " auto " << c.automatic;
    }
    // Held down on it: pressed.
    ASSERT_EQ(Load(Table(Button(0, "○", "セーブ", "×", "絶対", "表示", 0, 0))), 1);
    Send(platform::WM_LBUTTONDOWN, 5, 5);
    EXPECT_EQ(bar.ChooseState(0), CSystemButtonManager::kPressed);
}

// Pixels of the drawn bar: the picture is one column per state, red rising with the state.
class SystemButtonDrawTest : public SystemButtonTest {
protected:
    // By the time this body runs, backend_ has installed the headless platform. The pixel layout
    // is set before the surfaces are created, because RedAt reads them as 32-bit pixels with red
    // in bits 16 to 23.
    SystemButtonDrawTest() {
        backend_.presenter().SetPixelLayout(platform::kLayoutXrgb8888);
        GetDirectDrawManager().Init(0, 0);
        GetDirectDrawManager().CreatePrimarySurface(primary_);
        target_.Create(200, 100, kSystemMemory);
        target_.Fill(0, 0, 0);
        host.paint = [](CDirectDrawSurface& picture) {
            if (picture.Create(20, 50, kSystemMemory) != 0)
                return 0;
            // Red is 40 for state 0, 80 for state 1 and so on up to 200 for state 4, so one pixel
            // tells which source row was drawn.
            for (int s = 0; s < 5; ++s)
                picture.FillRect(0, s * 10, 20, 10, static_cast<uint8_t>(40 * (s + 1)), 0, 0);
            picture.GetAlphaPlane()->FillRect(0, 0, 20, 50, 255);
            return 1;
        };
    }
    ~SystemButtonDrawTest() override {
        // bar belongs to the base class and would be destroyed after this class's surfaces, so it
        // is closed here while they still exist.
        bar.Close();
        target_.Release();
        GetDirectDrawManager().Init(0, 1);
    }
    int RedAt(int x, int y) {
        const uint8_t* pixels = target_.Lock();
        // The pitch counts bytes, so the offset is worked out on the byte pointer, at 4 bytes a
        // column, before the cast. The value is copied out before Unlock.
        const uint32_t pixel =
            *reinterpret_cast<const uint32_t*>(pixels + y * target_.GetPitch() + x * 4);
        target_.Unlock();
        return static_cast<int>((pixel >> 16) & 0xFF);
    }

    platform::headless::HeadlessBackend& backend_ = platform::headless::InstallHeadless();
    CDirectDrawSurface primary_;
    CDirectDrawSurface target_;
};

TEST_F(SystemButtonDrawTest, AHoveredButtonShowsItsLookAndItsOverlayOnlyWhileItShows) {
    // The overlay (state 4) of the button stands apart, at (100, 50).
    std::string button = Button(0, "○", "セーブ", "×", "絶対", "表示", 10, 10);
    // This must match the line Button writes for state 4 exactly. Otherwise find would give npos
    // and replace would throw std::out_of_range.
    const std::string overlay = "4,0,10,10,0,40,20,10";
    button.replace(button.find(overlay), overlay.size(), "4,0,100,50,0,40,20,10");
    ASSERT_EQ(Load(Table(button)), 1);
    Send(platform::WM_MOUSEMOVE, 15, 15);
    bar.Draw(target_);
    EXPECT_EQ(RedAt(15, 15), 80) << "the hover look";
    EXPECT_EQ(RedAt(105, 55), 200) << "the overlay";

    // Pixels of the first draw would otherwise remain and fail the checks for 0. The mouse has not
    // moved, so visibility alone decides the second result.
    target_.Fill(0, 0, 0);
    bar.SetRootVisible(0, 0);
    bar.Draw(target_);
    EXPECT_EQ(RedAt(15, 15), 0);
    EXPECT_EQ(RedAt(105, 55), 0) << "a hidden button never lights up";
}

}  // namespace
