/*
 * Drives the script, surface and sound viewers directly, with no game around them, and checks the
 * fixed limits of their tables. A script goes in through SetScript and comes back as a line count
 * and the offset of each line start; surfaces and objects go into two separate lists that refuse
 * entries once full. Names longer than their field are cut to one byte less than its size. The
 * headless backend is installed in the tests that make surfaces or look at the window.
 */
#include "game/debug_viewers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/direct_draw_surface.h"
#include "platform/headless/headless_backend.h"

namespace {

TEST(DebugViewersTest, TheScriptViewerIndexesEveryLineStart) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {"no text", "", {}},
        {"one line without an end", "abc", {0}},
        {"lines end at LF", "a\nbc\n", {0, 2}},
        {"CR LF ends a line at its LF", "a\r\nb", {0, 3}},
        {"empty lines count", "\n\nx", {0, 1, 2}},
    };
    // One viewer takes the cases in turn, so each SetScript must also drop the line starts left by
    // the case before.
    CViewerScript viewer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(viewer.SetScript(c.text, "main.txt"), 1);
        ASSERT_EQ(viewer.GetLineCount(), static_cast<int>(c.starts.size()));
        for (size_t i = 0; i < c.starts.size(); ++i)
            EXPECT_EQ(viewer.GetLineStart(static_cast<int>(i)), c.starts[i]);
        // Both ends out of range give -1, which cannot be mistaken for a start, since the first
        // line begins at 0.
        EXPECT_EQ(viewer.GetLineStart(static_cast<int>(c.starts.size())), -1);
        EXPECT_EQ(viewer.GetLineStart(-1), -1);
    }
}

TEST(DebugViewersTest, OnlyTheFirstHundredThousandLinesAreIndexed) {
    std::string text;
    // Each line is two bytes long, so line n starts at 2 * n.
    for (int i = 0; i < CViewerScript::kMaxLines + 5; ++i)
        text += "x\n";
    CViewerScript viewer;
    viewer.SetScript(text, "long.txt");
    // The count runs past the limit while the index stops at it, so a line number below
    // GetLineCount can still have no start.
    EXPECT_EQ(viewer.GetLineCount(), CViewerScript::kMaxLines + 5);
    EXPECT_EQ(viewer.GetLineStart(CViewerScript::kMaxLines - 1),
              2 * (CViewerScript::kMaxLines - 1));
    EXPECT_EQ(viewer.GetLineStart(CViewerScript::kMaxLines), -1);

    // A shorter script that follows forgets the longer one.
    viewer.SetScript("a\nb", "short.txt");
    EXPECT_EQ(viewer.GetLineCount(), 2);
    EXPECT_EQ(viewer.GetLineStart(2), -1);
    EXPECT_EQ(viewer.GetScriptName(), "short.txt");
}

TEST(DebugViewersTest, TheScriptNameIsCutToItsField) {
    CViewerScript viewer;
    viewer.SetScript("", std::string(300, 'n'));
    EXPECT_EQ(viewer.GetScriptName(), std::string(CViewerScript::kNameSize - 1, 'n'));
}

TEST(DebugViewersTest, TheSurfaceListsHoldAHundredEntries) {
    platform::headless::InstallHeadless();
    std::vector<CDirectDrawSurface> surfaces(CViewerSurf::kMaxEntries + 1);
    CViewerSurf viewer;
    for (int i = 0; i < CViewerSurf::kMaxEntries; ++i) {
        EXPECT_EQ(viewer.AddObject(nullptr), 1);  // the list never looks at its objects
        EXPECT_EQ(viewer.AddSurface(&surfaces[i], "surface " + std::to_string(i)), 1);
    }
    EXPECT_EQ(viewer.AddObject(nullptr), 0);
    // A real surface is offered, so the full list is the reason for the 0.
    EXPECT_EQ(viewer.AddSurface(&surfaces.back(), "one too many"), 0);
    EXPECT_EQ(viewer.GetObjectCount(), CViewerSurf::kMaxEntries);
    ASSERT_EQ(viewer.GetSurfaceCount(), CViewerSurf::kMaxEntries);
    EXPECT_EQ(viewer.GetSurface(99), &surfaces[99]);
    EXPECT_EQ(viewer.GetSurfaceName(99), "surface 99");

    viewer.ClearObjects();
    viewer.ClearSurfaces();
    EXPECT_EQ(viewer.GetObjectCount(), 0);
    EXPECT_EQ(viewer.AddSurface(&surfaces[0], std::string(300, 's')), 1);
    EXPECT_EQ(viewer.GetSurfaceName(0), std::string(CViewerSurf::kNameSize - 1, 's'));
}

// The viewers' windows are never made: asking one to show leaves the game's window alone.
TEST(DebugViewersTest, AViewerAskedToShowStaysInvisible) {
    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    CViewerSound viewer;
    viewer.Show(!viewer.IsVisible());
    EXPECT_EQ(viewer.IsVisible(), 0);
    EXPECT_FALSE(backend.GetWindow().IsCreated());
}

}  // namespace
