// The demo's flow script played from the scene's play start to its return to the title, frame by
// frame on the headless clock, over the demo's own scripts and variable table as the demo build
// stores them (CP932, CR LF).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/scene_fixture.h"

namespace {

namespace fs = std::filesystem;

fs::path DemoFolder() {
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    return fs::path(source ? source : ".") / "demo";
}

std::string ReadUtf8(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FlowPlayTest : public testing::Test, public scene_test::PlayFixture {
protected:
    FlowPlayTest()
        : PlayFixture(scene_test::GameText(ReadUtf8(DemoFolder() / "tables" / "variable.csv"))) {
        for (const auto& entry : fs::directory_iterator(DemoFolder() / "scripts"))
            AddScript(entry.path().filename().string(), ReadUtf8(entry.path()));
        BuildReadFlags();
    }

    // Plays until the script returns to the title; the number of frames it took.
    int PlayToTheEnd(int frameLimit) {
        int frames = 0;
        while (host.titleReturns == 0 && frames < frameLimit) {
            Frame();
            ++frames;
        }
        return frames;
    }
};

TEST_F(FlowPlayTest, TheFlowScriptPlaysToTheEndAndLeavesItsResults) {
    ASSERT_TRUE(scripts.count("flow.txt"));
    play.BeginPlay("flow.txt", {});
    ASSERT_EQ(play.script.FileName(), "flow.txt");

    const int frames = PlayToTheEnd(100);
    ASSERT_EQ(host.titleReturns, 1) << "the script did not reach its TitleReturn";
    // The two SystemIcon tags and SaveRun each end a frame's step, TitleReturn the fourth.
    EXPECT_EQ(frames, 4);
    EXPECT_TRUE(log.empty()) << log.front();

    EXPECT_EQ(Value("flow_page"), 4);  // the end was reached
    EXPECT_EQ(Value("flow_no"), 0);    // no check failed (and 1 - 5 was clamped to 0)
    EXPECT_EQ(Value("score"), 26);     // 7 x 6 + 100 - 2, / 3, mod 10, then two calls of + 10
    EXPECT_EQ(Value("count"), 100);    // 250 and then 106, both clamped
    EXPECT_GE(Value("route"), 1);
    EXPECT_LE(Value("route"), 3);
    const StrVariable* player = variables.FindStr("player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(platform::FieldText(player->value), scene_test::GameText("6番"));

    // The demo came back and reset the scene variables; the call stack is empty.
    EXPECT_EQ(Value("g_scene_mode"), 0);
    EXPECT_EQ(play.GetExtrasMode(), CSceneExtras::kNormalPlay);
    EXPECT_EQ(play.GetDemoRecord(), 0);

    EXPECT_EQ(play.windows.Title(), scene_test::GameText("流れの確認"));
    EXPECT_EQ(host.barTitle, scene_test::GameText("流れの確認"));
    EXPECT_EQ(platform::FieldText(play.windows.Window(0).speaker), scene_test::GameText("アイ"));
    EXPECT_EQ(play.advance.barShown, 0);
    EXPECT_FALSE(host.barVisible);
    EXPECT_EQ(play.slots.ScopeTarget(), 0);
    EXPECT_EQ(host.saveScreens, 1);
    EXPECT_EQ(Backend().dialogs().OpenedUrls(),
              std::vector<std::string>{"http://example.com/velmora/"});

    // The end of play wrote the read flags.
    EXPECT_EQ(host.playsEnded, 1);
    EXPECT_TRUE(fs::exists(Base() / "sys" / "kidoku.dat"));
}

}  // namespace
