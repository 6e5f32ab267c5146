/*
 * Checks which rows of the flow chart show, which story node each row stands for, and how the
 * chart opens, turns its page and closes. The first two tests call the static lookups of CFlow
 * with no game running. The others write a small chart into a game folder, run the application
 * headless and step frames by hand, reading the result from the chart's fields, the task list and
 * pixels of the screen. A play has to be started before the chart can be opened over it, and the
 * chart must have reached its running state before it is clicked or its pixels are read.
 */
#include "screens/flow_chart.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/task_manager.h"
#include "game/variable_list.h"
#include "platform/messages.h"
#include "scene/game_main.h"
#include "screens/affection.h"
#include "screens/yes_no_dialog.h"
#include "tests/screens/screen_game.h"

namespace {

using game_testing::GameFolder;
using game_testing::Rgb8;
using screens_testing::Band;
using screens_testing::RunScreenGame;
using screens_testing::RunUntil;
using screens_testing::ScreenPixel;

TEST(FlowChart, ARowShowsWhenItsVariableIsOneAndItsSecondIsNotZero) {
    CVariableList variables;
    // The range of -9 to 9 leaves room for the values 2 and -3 that the cases below store.
    variables.LoadFromText(
        "kind,name,value,min,max\r\n"
        "INT,g_flow_menu_2,0,-9,9\r\nINT,g_root011,0,-9,9\r\nINT,g_root304,0,-9,9\r\n"
        "INT,g_zap307,0,-9,9\r\nINT,g_zap308,0,-9,9\r\nINT,g_zap404,0,-9,9\r\n"
        "INT,g_root405,0,-9,9\r\nINT,g_te407,0,-9,9\r\n");
    // A null `second` marks a row that depends on one variable only.
    const struct {
        int row;
        const char* first;
        int firstValue;
        const char* second;
        int secondValue;
        bool visible;
    } cases[] = {
        {2, "g_flow_menu_2", 1, nullptr, 0, true},
        {2, "g_flow_menu_2", 2, nullptr, 0, false},  // exactly 1, not merely set
        {28, "g_root011", 1, nullptr, 0, true},
        {28, "g_root011", 0, nullptr, 0, false},
        {144, "g_root304", 1, "g_zap307", 1, true},
        {144, "g_root304", 1, "g_zap307", -3, true},  // the second is only not 0
        {144, "g_root304", 1, "g_zap307", 0, false},
        {144, "g_root304", 0, "g_zap307", 1, false},
        {145, "g_root304", 1, "g_zap308", 1, true},
        {145, "g_root304", 1, "g_zap307", 1, false},  // each row its own second
        {216, "g_zap404", 1, "g_root405", 1, true},
        {216, "g_zap404", 1, "g_root405", 0, false},
        {226, "g_te407", 1, nullptr, 0, true},
    };
    for (const auto& c : cases) {
        // Each case starts with all variables at 0, so a value left by the case before cannot make
        // a row show.
        for (const NumVariable& v : variables.Nums())
            variables.SetValue(v.name.data(), 0);
        variables.SetValue(c.first, c.firstValue);
        if (c.second)
            variables.SetValue(c.second, c.secondValue);
        EXPECT_EQ(CFlow::IsNodeVisible(c.row, variables), c.visible)
            << "row " << c.row << " " << c.first << "=" << c.firstValue;
    }
    // After the last case only g_te407 is 1 and the rest are 0, so these rows show without help
    // from any variable in the list.
    for (int row : {6, 7, 50, 51, 74, 176})
        EXPECT_TRUE(CFlow::IsNodeVisible(row, variables)) << "row " << row << " always shows";
    // Rows 0 and 228 lie just outside the 227 rows of the chart and must be refused like the
    // hidden ones.
    for (int row : {97, 100, 130, 135, 160, 0, 228})
        EXPECT_FALSE(CFlow::IsNodeVisible(row, variables)) << "row " << row << " never shows";
}

// Row order is not node order, so the node cannot be worked out by subtraction alone: row 78 is
// node 3/6 while the later row 83 is 3/5, and row 174 belongs to page 4 although it lies far
// behind row 129. A row that is no node gives page 0 and number 0.
TEST(FlowChart, NodeRowsStandForTheirPlaceInTheStory) {
    const struct {
        int row;
        FlowNode node;
    } cases[] = {
        {8, {1, 1}},    {27, {1, 20}},  {52, {2, 1}},   {61, {2, 10}},  {77, {3, 2}},
        {78, {3, 6}},   {83, {3, 5}},   {96, {4, 1}},   {112, {4, 23}}, {129, {4, 29}},
        {174, {4, 32}}, {182, {5, 13}}, {196, {5, 24}}, {201, {5, 21}}, {7, {0, 0}},
        {62, {0, 0}},   {130, {0, 0}},  {202, {0, 0}},
    };
    for (const auto& c : cases) {
        const FlowNode node = CFlow::NodeOf(c.row);
        EXPECT_EQ(node.page, c.node.page) << "row " << c.row;
        EXPECT_EQ(node.number, c.node.number) << "row " << c.row;
    }
}

// Page 1 of a small chart: the tabs and close button on top, the nodes of rows 52 to 55 in a
// line, each 40 x 40 and taken from the icon sheet, whose normal look is red, its hover look
// yellow and its pressed look blue.
constexpr Rgb8 kBackground{30, 30, 30};
// The look of a node that has been reached but is not where the play stands.
constexpr Rgb8 kNormal{200, 0, 0};
// The look that also marks the current node, without any mouse button held.
constexpr Rgb8 kPressed{0, 0, 200};
constexpr int kNodeY = 300;
// Nodes are 60 apart and 40 wide, which leaves a gap of 20. Row 54 starts at 100 + 2 * 60 = 220,
// so its middle is at 240.
int NodeX(int row) {
    return 100 + (row - 52) * 60;
}

// The source columns nx, hx and px of a node are 0, 40 and 80, the left edges of the three colour
// bands of the icon sheet. Rows without a button still get a line, because a row's number is its
// place in the table: dropping one would shift the nodes away from rows 52 to 55.
std::string ChartLayout() {
    std::string text = "227,rows\nname,sheet,x,y,w,h,nx,ny,hx,hy,px,py,dx,dy\n";
    for (int row = 1; row <= 61; ++row) {
        if (row <= 6)
            text += "tab,3," + std::to_string(row * 100) + ",10,80,30,0,0,0,0,0,0,0,0\n";
        else if (row >= 52 && row <= 55)
            text += "node,1," + std::to_string(NodeX(row)) + "," + std::to_string(kNodeY) +
                    ",40,40,0,0,40,0,80,0,0,0\n";
        else
            text += "none\n";
    }
    return text;
}

// Sets the variables so that the nodes of rows 52 to 54 are reached and row 55 is not, g_root104
// being the one left at 0. There is no g_flow_menu_3, which keeps the third tab locked.
void AddChart(GameFolder& folder) {
    folder.archives["dat.arc"]["variable.csv"] = game_testing::ToBytes(
        "kind,name,value,min,max\r\n"
        "INT,flow_page,1,0,9\r\nINT,flow_no,1,0,40\r\nINT,g_flow_menu_1,1,0,1\r\n"
        "INT,g_flow_menu_2,1,0,1\r\nINT,g_root101,1,0,1\r\nINT,g_root102,1,0,1\r\n"
        "INT,g_root103,1,0,1\r\nINT,g_root104,0,0,1\r\n");
    folder.archives["system.arc"]["system7-1.lib"] = game_testing::LayoutTable(ChartLayout());
    folder.archives["gra.arc"]["Flow_BGb.bmp"] =
        game_testing::SolidBmp(1024, 768, kBackground.r, kBackground.g, kBackground.b);
    folder.archives["gra.arc"]["Flow_icon.bmp"] =
        screens_testing::BandsBmp({{40, kNormal}, {40, Rgb8{200, 200, 0}}, {40, kPressed}}, 40);
}

// Opens the chart over the play, as the flow-chart key does, and waits until it draws itself.
bool OpenOverThePlay(CGameApp& game) {
    if (!e2e::StartPlayAfterFade(game, "main.txt"))
        return false;
    // The variables count pages from 1 and the chart from 0: flow_page 2 becomes m_page 1, and
    // with flow_no 3 the play stands at node 2/3, which is row 54.
    game.GetVariables().SetValue("flow_page", 2);
    game.GetVariables().SetValue("flow_no", 3);
    if (!game.GetScene().Play().OpenFlow())
        return false;
    CFlow& flow = game.GetFlow();
    // The extra frame lets the running chart draw itself before a test reads pixels. It is not
    // stepped when the wait has failed.
    return RunUntil(game, [&] { return flow.IsOpen() && flow.m_state == 1; }) && game.StepFrame();
}

TEST(FlowChart, OpenedOverAPlayTheNodeWhereThePlayStandsIsDrawnPressed) {
    platform::headless::InstallHeadless();
    GameFolder folder;
    AddChart(folder);
    RunScreenGame(folder, [&] {
        CGameApp& game = *g_pGameApp;
        ASSERT_TRUE(OpenOverThePlay(game));
        CFlow& flow = game.GetFlow();
        EXPECT_EQ(flow.m_page, 1) << "the page of flow_page";
        EXPECT_TRUE(flow.IsCurrentNode(54)) << "node 2/3";
        EXPECT_FALSE(flow.IsCurrentNode(53));
        // The pixel is taken 20 in from the corner, the middle of a 40 x 40 node, so it cannot
        // fall on the background between nodes.
        EXPECT_EQ(ScreenPixel(game, NodeX(54) + 20, kNodeY + 20), kPressed);
        EXPECT_EQ(ScreenPixel(game, NodeX(53) + 20, kNodeY + 20), kNormal);
        EXPECT_EQ(ScreenPixel(game, NodeX(55) + 20, kNodeY + 20), kBackground)
            << "a node not reached is not drawn";
    });
}

TEST(FlowChart, AnOpenTabTurnsThePageALockedOneCannotBeChosenAndCloseReturnsToThePlay) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    AddChart(folder);
    RunScreenGame(folder, [&] {
        CGameApp& game = *g_pGameApp;
        ASSERT_TRUE(OpenOverThePlay(game));
        CFlow& flow = game.GetFlow();
        // Works for rows 1 to 6 alone, which share one line of the layout: row 3 covers x 300 to
        // 380 and y 10 to 40, and the click goes to (340, 25). The three frames give the chart
        // time to handle the queued events.
        const auto click = [&](int row) {
            const int x = row * 100 + 40, y = 25;
            backend.window().PushMouseMove(x, y);
            backend.window().PushMouseButton(platform::WM_LBUTTONDOWN, x, y);
            backend.window().PushMouseButton(platform::WM_LBUTTONUP, x, y);
            for (int frame = 0; frame < 3; ++frame)
                game.StepFrame();
        };
        click(3);  // g_flow_menu_3 is not 1: the tab is neither drawn nor hit
        EXPECT_EQ(flow.m_hover, 0);
        EXPECT_EQ(flow.m_page, 1);
        click(1);
        EXPECT_EQ(flow.m_page, 0);
        // Turning the page takes the chart through a fade, so the next click has to wait until it
        // is back in its running state.
        ASSERT_TRUE(RunUntil(game, [&] { return flow.IsOpen() && flow.m_state == 1; }))
            << "the chart fades to the page and runs on";
        click(CFlow::kCloseRow);
        // The play is linked again only after some frames, so this waits for it instead of
        // checking at once.
        EXPECT_TRUE(RunUntil(game, [&] { return game.GetTaskList().IsLinked(&game.GetScene()); }));
        EXPECT_FALSE(flow.IsOpen());
    });
}

TEST(FlowChart, OpenedFromTheTitleItShowsTheFirstPageAndNoCurrentNode) {
    platform::headless::InstallHeadless();
    GameFolder folder;
    AddChart(folder);
    RunScreenGame(folder, [&] {
        CGameApp& game = *g_pGameApp;
        // The same place in the story as in OpenOverThePlay, to show that a chart opened from the
        // title ignores it.
        game.GetVariables().SetValue("flow_page", 2);
        game.GetVariables().SetValue("flow_no", 3);
        CScreenBase title;
        CFlow& flow = game.GetFlow();
        // The last argument is 1 here and 0 when the chart opens over the play. The page is
        // already settled when Open returns, so no frame is needed.
        ASSERT_EQ(flow.Open(&title, CScreenTask::CallbackOf(&CScreenTask::Restart), 1), 1);
        EXPECT_EQ(flow.m_page, 0);
        EXPECT_FALSE(flow.IsCurrentNode(54));
        // Closed while `title` still exists, since the chart was given the address of this local
        // screen.
        flow.Close();
    });
}

TEST(FlowChart, APageVariableOutsideTheChartShowsTheFirstPage) {
    platform::headless::InstallHeadless();
    GameFolder folder;
    AddChart(folder);
    RunScreenGame(folder, [&] {
        CGameApp& game = *g_pGameApp;
        ASSERT_TRUE(e2e::StartPlayAfterFade(game, "main.txt"));
        CFlow& flow = game.GetFlow();
        // The variable itself accepts 0 to 9, so these values are stored as they are and it is the
        // chart that has to turn them down. With pages counted from 1, 0 lies below the first and
        // 6 above the fifth.
        for (int page : {0, 6, 9}) {
            game.GetVariables().SetValue("flow_page", page);
            ASSERT_EQ(
                flow.Open(&game.GetScene(), CScreenTask::CallbackOf(&CGameMain::OnChildDone), 0),
                1);
            EXPECT_EQ(flow.m_page, 0) << "flow_page " << page;
            flow.Close();
            // One frame passes between closing the chart and opening it again for the next value.
            game.StepFrame();
        }
    });
}

TEST(FlowChart, AYesToTheTitleQuestionClosesTheChartAndTheAffectionScreen) {
    platform::headless::InstallHeadless();
    GameFolder folder;
    AddChart(folder);
    RunScreenGame(folder, [&] {
        CGameApp& game = *g_pGameApp;
        ASSERT_TRUE(OpenOverThePlay(game));
        CGameMain& scene = game.GetScene();
        CLoveStatus& love = game.GetLoveStatus();
        // Both screens are now open over the same play, so the one answer has to close the two of
        // them.
        ASSERT_EQ(love.Open(&scene, CScreenTask::CallbackOf(&CGameMain::OnChildDone)), 1);
        // The player said yes to the title question asked over the play.
        scene.Play().advance.titleReturnPending = 1;
        // The pending flag and the answer are written directly, with no dialog shown, and the
        // single frame that follows must do all the rest: close both screens, end the play and
        // release the chart's background.
        game.GetYesNo().m_answer = CYesNoManager::kYes;
        game.StepFrame();
        EXPECT_FALSE(game.GetFlow().IsOpen());
        EXPECT_FALSE(love.IsOpen());
        EXPECT_FALSE(game.GetTaskList().IsLinked(&scene)) << "the play ended";
        EXPECT_EQ(game.GetFlow().m_pageBackground.GetDDSurface(), nullptr)
            << "the chart let go of its pictures";
    });
}

}  // namespace
