/*
 * Runs small scripts through the scene and checks what two debug viewers receive whenever the
 * scene takes a script: at the start, on a jump into another file and, for the script viewer, on
 * the return. Each viewer is attached before Start, so the first script is seen too.
 */
#include "scene/scene_script.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/debug_viewers.h"
#include "platform/text.h"
#include "tests/scene/scene_fixture.h"

namespace {

using scene_test::SceneFixture;

class SceneScriptTest : public testing::Test, public SceneFixture {};

TEST_F(SceneScriptTest, TheScriptViewerIsGivenEveryScriptTheSceneTakes) {
    CViewerScript viewer;
    script.SetViewer(&viewer);
    AddScript("main.txt", "<JumpR other.txt, far>\nB\n");
    AddScript("other.txt", "[far]<Return>");

    Start("main.txt");
    EXPECT_EQ(viewer.GetScriptName(), "main.txt");
    EXPECT_EQ(viewer.GetLineCount(), 2);

    // Exec is handed the command as text, so the position behind it in main.txt is set by hand
    // before the jump.
    script.SetPosition(Behind("<JumpR other.txt, far>"));
    Exec("<JumpR other.txt, far>");
    EXPECT_EQ(viewer.GetScriptName(), "other.txt");
    EXPECT_EQ(viewer.GetLineCount(), 1);

    Exec("<Return>");
    EXPECT_EQ(viewer.GetScriptName(), "main.txt");
    EXPECT_EQ(viewer.GetLineStart(1), Behind("\n"));
}

TEST_F(SceneScriptTest, EachScriptTakenIsLoggedWithTheVariableViewerByNameAndLabelCount) {
    CViewerNumList log;
    script.SetLogViewer(&log);
    AddScript("main.txt", "[a]<JumpR other.txt, far>\n[b]B\n");
    AddScript("other.txt", "[far]<Return>");

    Start("main.txt");
    script.SetPosition(Behind("<JumpR other.txt, far>"));
    Exec("<JumpR other.txt, far>");
    const std::string frame(36, '=');
    const std::vector<std::pair<std::string, std::string>> expected = {
        {frame, ""}, {platform::Utf8ToCp932("【Read】 main.txt 読込"), "2"},  {frame, ""},
        {frame, ""}, {platform::Utf8ToCp932("【Read】 other.txt 読込"), "1"}, {frame, ""},
    };
    ASSERT_EQ(log.GetNotices().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log.GetNotices()[i].text, expected[i].first) << i;
        EXPECT_EQ(log.GetNotices()[i].detail, expected[i].second) << i;
    }
}

}  // namespace
