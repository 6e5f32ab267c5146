#include "scene/scene_script.h"

#include <gtest/gtest.h>

#include "game/debug_viewers.h"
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

    script.SetPosition(Behind("<JumpR other.txt, far>"));
    Exec("<JumpR other.txt, far>");
    EXPECT_EQ(viewer.GetScriptName(), "other.txt");
    EXPECT_EQ(viewer.GetLineCount(), 1);

    Exec("<Return>");
    EXPECT_EQ(viewer.GetScriptName(), "main.txt");
    EXPECT_EQ(viewer.GetLineStart(1), Behind("\n"));
}

}  // namespace
