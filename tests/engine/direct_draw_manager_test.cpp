/*
 * Checks how the manager recognises the screen's pixel format, keeps its list of surfaces and
 * brings them back after the display loses them. The tests run on a headless backend whose pixel
 * layout and surface losses they control. Init comes first, then the primary surface, which takes
 * on the screen's format, then the work surfaces. The manager is one shared object, so each
 * fixture test clears its list at the end.
 */
#include "engine/direct_draw_manager.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "engine/direct_draw_surface.h"
#include "engine/error_log.h"
#include "platform/headless/headless_backend.h"
#include "tests/engine/screen_formats.h"

namespace {

using engine_testing::kDrawableScreenFormats;
using engine_testing::ScreenFormat;

// The code depends on the masks as well as the depth: a 16-bit screen with five bits for each
// colour gives 555, while the same depth with red and blue exchanged gives 0, meaning no drawable
// format.
TEST(DirectDrawManager, ClassifiesTheScreenFormat) {
    // Besides the drawable layouts: other masks and depths, most of which it cannot draw in.
    const ScreenFormat others[] = {
        {{16, 0x7C00, 0x3E0, 0x1F}, 555},
        {{16, 0xF800, 0x7E0, 0x1F}, 565},
        {{16, 0x1F, 0x7E0, 0xF800}, 0},  // blue on top
        {{16, 0xF00, 0xF0, 0xF}, 0},
        {{32, 0xFF, 0xFF00, 0xFF0000}, 0},
        {{24, 0xFF0000, 0xFF00, 0}, 0},
        {{8, 0, 0, 0}, 0},
        {{}, 0},
    };
    // A copy, so the list shared with other tests stays as it is.
    std::vector<ScreenFormat> cases = kDrawableScreenFormats;
    cases.insert(cases.end(), std::begin(others), std::end(others));
    for (const ScreenFormat& c : cases) {
        EXPECT_EQ(CDirectDrawManager::ClassifyPixelFormat(c.layout), c.code)
            << c.layout.bitsPerPixel << " " << std::hex << c.layout.redMask;
    }
}

class ManagerTest : public testing::Test {
protected:
    void SetUp() override { backend_ = &platform::headless::InstallHeadless(); }
    // The list holds plain pointers to surfaces owned by the tests. It is emptied here, before the
    // fixture's own surfaces are destroyed, so no pointer outlives its surface in the shared
    // manager.
    void TearDown() override { manager_.ClearSurfaces(); }

    platform::headless::HeadlessBackend* backend_ = nullptr;
    CDirectDrawManager& manager_ = GetDirectDrawManager();
};

TEST_F(ManagerTest, GdiOnlyLeavesEverySurfaceAPicture) {
    // The second argument asks for GDI only. Init then answers 1, there is no DirectDraw object
    // and the format code stays 0, yet surfaces can still be created with pixels in memory.
    EXPECT_EQ(manager_.Init(0, 1), 1);
    EXPECT_EQ(manager_.GetDirectDraw(), nullptr);
    CDirectDrawSurface primary, work;
    EXPECT_EQ(manager_.CreatePrimarySurface(primary), 1);
    EXPECT_EQ(manager_.GetPixelFormatCode(), 0);
    ASSERT_EQ(work.Create(8, 8, kSystemMemory), 0);
    EXPECT_EQ(work.GetPixelFormat(), 0);
    EXPECT_EQ(work.GetDDSurface(), nullptr);
    EXPECT_NE(work.GetBits(), nullptr);
}

TEST_F(ManagerTest, PrimaryTakesTheScreenOnce) {
    // The layout has to be set before the primary surface is created, because the format code
    // comes from the screen.
    backend_->presenter().SetPixelLayout(platform::kLayoutRgb565);
    ASSERT_EQ(manager_.Init(0, 0), 0);
    CDirectDrawSurface primary;
    ASSERT_EQ(manager_.CreatePrimarySurface(primary), 0);
    EXPECT_EQ(manager_.GetPixelFormatCode(), 565);
    EXPECT_EQ(primary.GetPixelFormat(), 565);
    EXPECT_EQ(primary.IsPrimary(), 1);
    EXPECT_EQ(primary.GetMemoryCaps(), kVideoMemory);
    // A second call is refused with 1 and must not list the surface twice.
    EXPECT_EQ(manager_.CreatePrimarySurface(primary), 1);
    EXPECT_EQ(manager_.Surfaces().size(), 1u);
}

TEST_F(ManagerTest, TheListHoldsEachSurfaceOnce) {
    CDirectDrawSurface a, b;
    manager_.RegisterSurface(&a);
    manager_.RegisterSurface(&b);
    // Registering again neither adds an entry nor changes the order.
    manager_.RegisterSurface(&a);
    EXPECT_EQ(manager_.Surfaces(), (std::vector<CDirectDrawSurface*>{&a, &b}));
    manager_.UnregisterSurface(&a);
    EXPECT_EQ(manager_.Surfaces(), (std::vector<CDirectDrawSurface*>{&b}));
    {
        CDirectDrawSurface c;
        manager_.RegisterSurface(&c);
    }
    // A destroyed surface takes itself off.
    EXPECT_EQ(manager_.Surfaces(), (std::vector<CDirectDrawSurface*>{&b}));
    // Init starts a new list.
    manager_.Init(0, 0);
    EXPECT_TRUE(manager_.Surfaces().empty());
}

// The display with a primary and one blank work surface holding a mark.
class RebuildTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        ASSERT_EQ(manager_.Init(0, 0), 0);
        ASSERT_EQ(manager_.CreatePrimarySurface(primary_), 0);
        ASSERT_EQ(work_.Create(4, 4, kSystemMemory), 0);
        // One marked pixel at (1, 1). It tells a surface that was kept from one that was built
        // again, since a rebuilt one comes back blank.
        work_.FillRect(1, 1, 1, 1, 200, 100, 50);
    }
    bool WorkIsMarked() {
        const DisplaySurface* s = work_.GetDDSurface();
        // Row 1 starts at pitch and pixel 1 lies 4 bytes on, so this reads the blue byte of a
        // 32-bit pixel, 50 in the mark. A missing display surface counts as unmarked.
        return s && s->pixels[s->pitch + 4] == 50;
    }

    CDirectDrawSurface primary_, work_;
};

TEST_F(RebuildTest, CheckSurfaceLostLeavesRestorableSurfacesAlone) {
    const DisplaySurface* before = work_.GetDDSurface();
    // Loss code 0 lets the surfaces be restored, so the same object must come back with its pixels
    // and its place in the list.
    backend_->presenter().LoseSurfaces(0);
    EXPECT_TRUE(before->IsLost());
    manager_.CheckSurfaceLost();
    EXPECT_EQ(work_.GetDDSurface(), before);
    EXPECT_FALSE(before->IsLost());
    EXPECT_TRUE(WorkIsMarked());
    EXPECT_EQ(manager_.Surfaces(), (std::vector<CDirectDrawSurface*>{&primary_, &work_}));
}

TEST_F(RebuildTest, CheckSurfaceLostRebuildsWhatCannotBeRestored) {
    // With this error restoring fails, so the surfaces have to be created again. The mark is gone
    // afterwards, while size, primary role and list order must survive.
    backend_->presenter().LoseSurfaces(kDDErrWrongMode);
    manager_.CheckSurfaceLost();
    // Both rebuilt (fresh, unlost), the blank surface empty at its size, each listed once.
    ASSERT_NE(primary_.GetDDSurface(), nullptr);
    EXPECT_FALSE(primary_.GetDDSurface()->IsLost());
    EXPECT_EQ(primary_.IsPrimary(), 1);
    ASSERT_NE(work_.GetDDSurface(), nullptr);
    EXPECT_FALSE(work_.GetDDSurface()->IsLost());
    EXPECT_EQ(work_.GetWidth(), 4);
    EXPECT_EQ(work_.GetHeight(), 4);
    EXPECT_FALSE(WorkIsMarked());
    EXPECT_EQ(manager_.Surfaces(), (std::vector<CDirectDrawSurface*>{&primary_, &work_}));
}

TEST_F(RebuildTest, ReloadRebuildsEverySurfaceInPlace) {
    // Nothing was lost here: Reload rebuilds without asking, so the mark disappears even from a
    // healthy surface.
    manager_.Reload();
    EXPECT_NE(work_.GetDDSurface(), nullptr);
    EXPECT_FALSE(WorkIsMarked());
    EXPECT_EQ(manager_.Surfaces(), (std::vector<CDirectDrawSurface*>{&primary_, &work_}));
    EXPECT_EQ(g_ErrorLog().GetLastMessage(), "CDirectDrawManager::Reload");
}

TEST_F(RebuildTest, NothingIsRebuiltWithoutADisplayFormat) {
    // Without a format code there is nothing to build new surfaces for. Both calls must then leave
    // the old surface in place, even though it is lost.
    manager_.SetPixelFormatCode(0);
    backend_->presenter().LoseSurfaces(kDDErrWrongMode);
    const DisplaySurface* before = work_.GetDDSurface();
    manager_.CheckSurfaceLost();
    manager_.Reload();
    EXPECT_EQ(work_.GetDDSurface(), before);
    EXPECT_TRUE(WorkIsMarked());
}

}  // namespace
