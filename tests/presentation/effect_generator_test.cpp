/*
 * Drives the effect object manager and the snow effect and checks what they leave behind. The
 * emitter tests store an emitter, fire it through UpdateEmitters or Emit, and count the active
 * objects. The drawing tests load a template from in-memory files, launch one object from it, and
 * read pixels back from a small surface. Both seed the global random generator first, so a run can
 * be repeated. The snow tests advance a headless clock by exact milliseconds and watch which task
 * phases ran and which particles were flagged.
 */
#include "presentation/effect_generator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/random.h"
#include "tests/game/memory_pictures.h"
#include "tests/game/sprite_anime_files.h"

namespace {

using game_testing::FrameSpec;
using game_testing::MemoryPictures;
using game_testing::Picture;
using game_testing::PixelOf;
using game_testing::Rgb8;
using game_testing::SpriteDefinition;
using platform::headless::HeadlessBackend;

// The area covers x 100 to 149 and y 200 to 219, the bounds that the position checks below rely
// on. No template needs to be loaded for these tests: an object becomes active without one.
EffectEmitter Periodic(int period, int amount) {
    EffectEmitter e;
    e.active = 1;
    e.mode = EffectEmitter::kPeriodic;
    e.period = period;
    e.amount = amount;
    e.areaX = 100;
    e.areaY = 200;
    e.areaW = 50;
    e.areaH = 20;
    return e;
}

// Sums the active flags, so it is a count only as long as a flag is 0 or 1.
int ActiveObjects(const CEffectObjectManager& manager) {
    int n = 0;
    for (int i = 0; i < CEffectObjectManager::kObjectCount; ++i)
        n += manager.GetObject(i).anime.active;
    return n;
}

class EffectObjectManagerTest : public testing::Test {
protected:
    // Start positions are scattered over the emitter's area; a fixed seed makes a failure
    // repeatable.
    void SetUp() override { platform::GlobalRandom().Seed(7); }
    CEffectObjectManager manager;
};

TEST_F(EffectObjectManagerTest, APeriodicEmitterBurstsEveryPeriodFrames) {
    manager.SetEmitter(0, Periodic(3, 2));
    std::vector<int> counts;
    for (int frame = 0; frame < 7; ++frame) {
        manager.UpdateEmitters();
        counts.push_back(ActiveObjects(manager));
    }
    // With period 3 the burst of 2 comes on the third and sixth updates, not on the first.
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 2, 2, 2, 4, 4}));
    for (int i = 0; i < 4; ++i) {
        const EffectObject& o = manager.GetObject(i);
        EXPECT_GE(o.x, 100);
        EXPECT_LT(o.x, 150);
        EXPECT_GE(o.y, 200);
        EXPECT_LT(o.y, 220);
    }
    // Objects 0 to 3 are taken, and the next search starts just after the last one handed out.
    EXPECT_EQ(manager.GetNextFree(), 4);
}

TEST_F(EffectObjectManagerTest, ABurstIsCappedAndFullObjectsEmitNothing) {
    // Without the cap this burst would search the full object list two thousand million times.
    manager.SetEmitter(0, Periodic(1, INT_MAX));
    // Period 1 fires on the very first update.
    manager.UpdateEmitters();
    EXPECT_EQ(ActiveObjects(manager), CEffectObjectManager::kObjectCount);
    // Every object in use: emitting still answers 1 and changes nothing.
    EXPECT_EQ(manager.Emit(0), 1);
    // Still the full count: the refused object did not replace one already in use.
    EXPECT_EQ(ActiveObjects(manager), CEffectObjectManager::kObjectCount);
}

TEST_F(EffectObjectManagerTest, EmitRefusesEmittersAndTemplatesOutsideTheirRange) {
    EffectEmitter bad = Periodic(1, 1);
    // `result` serves twice: as the answer of Emit and as the number of objects active afterwards.
    // Valid indices run from 0 to 9 for emitters and templates alike.
    struct Case {
        int emitter;
        int templateIndex;
        int result;
    };
    const Case cases[] = {
        {-1, 0, 0}, {10, 0, 0}, {0, -1, 0}, {0, 10, 0}, {0, 9, 1}, {9, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.emitter << " " << c.templateIndex);
        // Without this the object from an earlier accepted case would still be counted.
        manager.Clear();
        bad.templateIndex = c.templateIndex;
        // The setter receives -1 and 10 as well, so it has to cope with an index outside the
        // emitters just as Emit does.
        manager.SetEmitter(c.emitter, bad);
        EXPECT_EQ(manager.Emit(c.emitter), c.result);
        EXPECT_EQ(ActiveObjects(manager), c.result);
    }
}

TEST_F(EffectObjectManagerTest, EmptyAreasAndPeriodsDivideByNothing) {
    EffectEmitter flat = Periodic(1, 1);
    // Width and height bound the random offset; with zero or less there is no range to pick from,
    // and the object must land on the area's corner, (100, 200).
    flat.areaW = 0;
    flat.areaH = -5;
    manager.SetEmitter(0, flat);
    EffectEmitter random;
    random.active = 1;
    random.mode = EffectEmitter::kRandom;
    // A random emitter's period takes part in its chance to fire, so zero has to mean that it does
    // not fire.
    random.period = 0;
    random.amount = 1;
    manager.SetEmitter(1, random);

    manager.UpdateEmitters();
    // The assertion stops here on failure, because the position checks below need object 0 to come
    // from the flat emitter.
    ASSERT_EQ(ActiveObjects(manager), 1) << "the random emitter with no period emits nothing";
    EXPECT_EQ(manager.GetObject(0).x, 100);
    EXPECT_EQ(manager.GetObject(0).y, 200);
}

TEST_F(EffectObjectManagerTest, TheSearchForAFreeObjectWrapsAround) {
    // 99 of the 100 objects are used up, which leaves the search standing on the last index.
    manager.SetEmitter(0, Periodic(1, 99));
    manager.UpdateEmitters();  // objects 0 to 98
    EXPECT_EQ(manager.GetNextFree(), 99);
    manager.Emit(0);  // 99
    // After index 99 the search goes on at 0, although object 0 is still in use.
    EXPECT_EQ(manager.GetNextFree(), 0);
    EXPECT_EQ(ActiveObjects(manager), 100);
}

TEST_F(EffectObjectManagerTest, ALaunchedObjectSetsOffInItsDirection) {
    struct Case {
        int direction;
        double velocity;
        // The expected values use 3.14 for pi because the manager's results do. At 90 degrees vy
        // is therefore 2 * cos(1.57), about 0.0016 and not 0, and EXPECT_DOUBLE_EQ would notice
        // the difference. A direction of 450 wraps to 450 - 360 = 90.
        double vx, vy;
    };
    // 0 points down the screen and 90 to the right; the speed is truncated.
    const Case cases[] = {
        {0, 4.9, 0.0, 4.0},
        {90, 2.0, 2.0 * std::sin(90 * 3.14 / 180), 2.0 * std::cos(90 * 3.14 / 180)},
        {450, 2.0, 2.0 * std::sin(90 * 3.14 / 180), 2.0 * std::cos(90 * 3.14 / 180)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        manager.Clear();
        EffectEmitter e = Periodic(1, 1);
        e.moving = 1;
        e.launch = 1;
        e.direction = c.direction;
        e.velocity = c.velocity;
        e.frictionX = 1;
        manager.SetEmitter(0, e);
        manager.Emit(0);
        EXPECT_DOUBLE_EQ(manager.GetMotion(0).velocityX, c.vx);
        EXPECT_DOUBLE_EQ(manager.GetMotion(0).velocityY, c.vy);
        // Friction is handed from the emitter to the object's motion unchanged.
        EXPECT_EQ(manager.GetMotion(0).frictionX, 1);
    }
    // Without launch the object stays put.
    manager.Clear();
    EffectEmitter still = Periodic(1, 1);
    still.moving = 1;
    // Moving and a speed are set, yet without launch the speed must not reach the motion.
    still.velocity = 5;
    manager.SetEmitter(0, still);
    manager.Emit(0);
    EXPECT_EQ(manager.GetMotion(0).velocityX, 0.0);
    EXPECT_EQ(manager.GetMotion(0).velocityY, 0.0);
}

// Templates drawn on a display of their own: a sheet of a red and a green 10 x 10 frame.
class EffectDrawingTest : public testing::Test {
protected:
    EffectDrawingTest() {
        platform::GlobalRandom().Seed(7);
        // The two pictures differ in colour and in width, 20 against 10, so a test can tell which
        // one a template holds.
        pictures.Add("sheet.bmp", Picture(20, 10, 200, 0, 0, 255));
        pictures.Add("green.bmp", Picture(10, 10, 0, 200, 0, 255));
        EXPECT_EQ(target.Create(100, 100, kSystemMemory), 0);
    }

    int Load(int index, const std::vector<FrameSpec>& frames, int loops,
             const std::string& picture = "sheet.bmp") {
        // Each call registers its definition under the same name, so the load that follows must
        // see the newest one. The reload test depends on that.
        pictures.Add("effect.dat", SpriteDefinition(frames, loops, picture));
        return manager.LoadTemplate(index, "effect.dat", pictures.Reader(), pictures.Loader());
    }
    // An emitter of one object at (10, 20) that sets off down the screen at 3 pixels a frame.
    void LaunchDown(int templateIndex) {
        EffectEmitter e;
        e.areaX = 10;
        e.areaY = 20;
        // A one-pixel area leaves the random offset no choice but 0, which makes the start
        // position exact.
        e.areaW = 1;
        e.areaH = 1;
        e.templateIndex = templateIndex;
        e.moving = 1;
        e.launch = 1;
        e.direction = 0;
        e.velocity = 3;
        manager.SetEmitter(0, e);
        // A failed ASSERT leaves this helper but not the test that called it, which would run on
        // without an object.
        ASSERT_EQ(manager.Emit(0), 1);
    }

    MemoryPictures pictures;
    CDirectDrawSurface target;
    CEffectObjectManager manager;
};

TEST_F(EffectDrawingTest, AnObjectMovesAndIsDrawnWithItsTemplatesAnimation) {
    ASSERT_EQ(Load(2, {{0, 0, 10, 10, 0}}, 1), 1);
    EXPECT_EQ(manager.GetTemplate(2).used, 1);
    LaunchDown(2);

    // A draw moves the object first and paints it afterwards: it starts at y 20, moves by 3, and
    // its 10 x 10 frame covers x 10 to 19 and y 23 to 32. Row 22 stays black.
    manager.DrawObjects(&target);
    EXPECT_EQ(manager.GetObject(0).x, 10);
    EXPECT_EQ(manager.GetObject(0).y, 23);
    EXPECT_EQ(PixelOf(target, 10, 23), (Rgb8{200, 0, 0}));
    EXPECT_EQ(PixelOf(target, 10, 22), (Rgb8{0, 0, 0}));
    EXPECT_EQ(PixelOf(target, 19, 32), (Rgb8{200, 0, 0}));
    // The object's animation runs on its own: the template's stays at its start.
    EXPECT_EQ(manager.GetTemplate(2).anime.loops, 0);
    // Its one pass counted, the next draw ends the animation and frees the object.
    manager.DrawObjects(&target);
    EXPECT_EQ(manager.GetObject(0).anime.active, 0);
    // The draw that ends the animation still moves the object once more, 23 + 3 = 26.
    EXPECT_EQ(manager.GetObject(0).y, 26);
    manager.DrawObjects(&target);
    EXPECT_EQ(manager.GetObject(0).y, 26) << "a free object neither moves nor draws";
}

TEST_F(EffectDrawingTest, PhaseOneDrawsOnlyWhenEnabledWithATarget) {
    ASSERT_EQ(Load(0, {{0, 0, 10, 10, 0}}, 0), 1);
    LaunchDown(0);
    struct Case {
        int enabled;
        bool target;
        int y;
    };
    // The cases share one object, so y carries over from case to case. The first two must leave it
    // at 20, and the last moves it to 23.
    const Case cases[] = {{0, true, 20}, {1, false, 20}, {1, true, 23}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << " " << c.target);
        manager.SetEnabled(c.enabled);
        manager.SetTarget(c.target ? &target : nullptr);
        // The argument is the phase number; phase 1 is the one that draws.
        manager.Run(1);
        EXPECT_EQ(manager.GetObject(0).y, c.y);
    }
    EXPECT_EQ(PixelOf(target, 10, 23), (Rgb8{200, 0, 0}));
}

TEST_F(EffectDrawingTest, TemplatesLoadInRangeAndClearReleasesTheirPictures) {
    EXPECT_EQ(Load(-1, {{0, 0, 10, 10, 0}}, 0), 0);
    EXPECT_EQ(Load(10, {{0, 0, 10, 10, 0}}, 0), 0);
    EXPECT_EQ(manager.LoadTemplate(0, "absent.dat", pictures.Reader(), pictures.Loader()), 0);
    // A load that failed must leave the slot marked as unused.
    EXPECT_EQ(manager.GetTemplate(0).used, 0);

    // Index 9 is the last slot, and loading it twice without a Clear between checks the
    // replacement.
    ASSERT_EQ(Load(9, {{0, 0, 10, 10, 0}}, 0), 1);
    ASSERT_EQ(Load(9, {{0, 0, 10, 10, 0}}, 0, "green.bmp"), 1);
    EXPECT_EQ(manager.GetTemplate(9).picture.GetWidth(), 10) << "the reload replaced the sheet";
    LaunchDown(9);
    manager.DrawObjects(&target);
    EXPECT_EQ(PixelOf(target, 10, 23), (Rgb8{0, 200, 0}));

    manager.Clear();
    EXPECT_EQ(manager.GetTemplate(9).used, 0);
    // The animation points at the template's picture, so the pointer has to go together with the
    // picture or it would be left dangling.
    EXPECT_EQ(manager.GetTemplate(9).anime.picture, nullptr);
    EXPECT_EQ(manager.GetTemplate(9).picture.GetDDSurface(), nullptr);
    EXPECT_EQ(manager.GetObject(0).anime.active, 0);
    EXPECT_EQ(manager.GetMotion(0).active, 0);
}

// A particle that counts the phases it ran.
class Particle : public CTask {
public:
    // Binds phase numbers to member functions. The snow effect runs phase 0 to step its particles
    // and phase 1 to draw them.
    Particle() {
        SetHandler(0, &Particle::Phase0);
        SetHandler(1, &Particle::Phase1);
    }
    void Phase0() { ++phase0; }
    void Phase1() { ++phase1; }
    int phase0 = 0;
    int phase1 = 0;
};

class SnowEffectTest : public testing::Test {
protected:
    // Declared before the snow effect, and members are built in order, so the headless backend is
    // in place when the effect is constructed.
    HeadlessBackend& backend = platform::headless::InstallHeadless();
    CSnowEffect snow;
};

TEST_F(SnowEffectTest, ParticlesStepEvery32MsAndAreDrawnInBetween) {
    Particle p;
    snow.GetParticles().AddTask(&p, CSnowEffect::kParticlePriority);
    backend.clock().Advance(100);
    snow.OnUpdate();
    EXPECT_EQ(p.phase0, 1);
    EXPECT_EQ(p.phase1, 1);
    backend.clock().Advance(31);
    snow.OnUpdate();
    EXPECT_EQ(p.phase0, 1) << "within 32 ms only the drawing phase runs";
    EXPECT_EQ(p.phase1, 2);
    // The wait is measured from the last step and not from the last update: 31 + 1 = 32 ms.
    backend.clock().Advance(1);
    snow.OnUpdate();
    EXPECT_EQ(p.phase0, 2);

    snow.SetEnabled(0);
    backend.clock().Advance(100);
    snow.OnUpdate();
    // Still 3 from the three updates before: a disabled effect does not even draw.
    EXPECT_EQ(p.phase1, 3);
    // The particle is a local and dies before the fixture's list, which must not be left holding a
    // pointer to it.
    snow.GetParticles().RemoveTask(&p);
}

TEST_F(SnowEffectTest, AReleaseTakesOnlyFreeParticlesAndNeverSpins) {
    Particle free1, free2, taken, elsewhere;
    // Two kinds of task must be passed over: a suspended one, and one listed under another
    // priority.
    taken.SetSuspended(1);
    CTaskManager& list = snow.GetParticles();
    list.AddTask(&free1, CSnowEffect::kParticlePriority);
    list.AddTask(&free2, CSnowEffect::kParticlePriority);
    list.AddTask(&taken, CSnowEffect::kParticlePriority);
    list.AddTask(&elsewhere, 5);

    snow.QueueRelease(5);
    backend.clock().Advance(100);
    snow.OnUpdate();  // returns although only two particles could be released
    EXPECT_EQ(CSnowEffect::GetParticleFlag(free1), 1);
    EXPECT_EQ(CSnowEffect::GetParticleFlag(free2), 1);
    EXPECT_EQ(CSnowEffect::GetParticleFlag(elsewhere), 0);
    // Five were queued and two released, so 5 - 2 = 3 stay queued for a later step.
    EXPECT_EQ(snow.GetWaiting(), 3);

    Particle late;
    list.AddTask(&late, CSnowEffect::kParticlePriority);
    // Releases happen on a step, so a full 32 ms must pass before the late particle gets its turn.
    backend.clock().Advance(32);
    snow.OnUpdate();
    EXPECT_EQ(CSnowEffect::GetParticleFlag(late), 1);
    EXPECT_EQ(snow.GetWaiting(), 2);
    // The list holds pointers to locals of this test and must be emptied before they are
    // destroyed.
    list.RemoveAll();
}

TEST_F(SnowEffectTest, TheViewUndoesThePositionAndTheAngles) {
    const CVector3 position(1.0f, 2.0f, -2.0f);
    const CVector3 angles(0.1f, 0.2f, 0.3f);
    snow.UpdateTransform(position, angles);
    CMatrix4 expected;
    // The order matters: translating and then rotating gives another matrix than rotating first.
    // Both take the negated values, since the view is the inverse movement of the camera.
    expected.Translate(-1.0f, -2.0f, 2.0f);
    expected.Rotate(-0.1f, -0.2f, -0.3f);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(snow.GetView().m[i], expected.m[i]) << i;
}

}  // namespace
