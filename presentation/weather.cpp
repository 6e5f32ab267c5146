/*
 * Keeps pools of rain drops, snow flakes or leaves and draws them over a target surface from a
 * phase-1 callback. CEasyWeather runs the cycle: a particle waits out its delay, spawns on a line
 * upstream of the screen, moves, dies outside the field and is spawned again. CSpriteWeather adds
 * picture sheets, depth and a ground line for snow and leaves. Movement happens inside the drawing
 * methods, so an effect that is not drawn also stands still. For leaves, SetSprite must follow
 * Start, whose reset clears the sheet data.
 */
#include "presentation/weather.h"

#include <algorithm>
#include <cmath>

#include "engine/qlm_app.h"
#include "engine/task_manager.h"
#include "platform/random.h"
#include "velmora_game/game_texts.h"

namespace {

int Rand() {
    return platform::GlobalRandom().Next();
}

// The field a particle lives in: the screen with a wide margin, so that streaks and sprites
// entering from the spawn line are not cut off.
constexpr double kFieldLeft = -800, kFieldTop = -800, kFieldRight = 1600, kFieldBottom = 1400;
constexpr int kSpawnLength = 1400;   // pixels along the spawn line
constexpr double kUpstream = 600;    // spawn line's distance against the motion, and its offset
constexpr int kScatterDepth = 1000;  // how far downstream a scattered particle may start
constexpr int kEntryFrames = 800;    // a non-scattered start lets particles in over these
constexpr double kCentreX = 400, kCentreY = 300;
constexpr int kScreenHeight = 768;

}  // namespace

// The table holds angles in radians, with 3.14 for pi; Polar takes the sine and cosine itself. At
// 180 degrees the sine is therefore about 0.0016, not 0.
CSinTable::CSinTable() {
    for (int i = 0; i < 360; ++i)
        m_table[i] = i * 3.14 / 180;
}

// Angle 0 points down the screen and 90 to the right, since x takes the sine and y the cosine. The
// double remainder folds negative angles in: -10 becomes 350.
void CSinTable::Polar(int angle, double r, double* x, double* y) const {
    const double a = m_table[((angle % 360) + 360) % 360];
    *x = r * std::sin(a);
    *y = r * std::cos(a);
}

template <typename Particle>
CEasyWeather<Particle>::CEasyWeather(const char* className, const char* label, int count, int angle,
                                     int spread)
    : m_count(count), m_spread(spread) {
    SetClassNames(className, label);
    this->SetHandler(1, &CEasyWeather<Particle>::DrawCallback);
    m_angle = angle;
    AimSpawnLine(angle);
}

template <typename Particle>
int CEasyWeather<Particle>::Start(CDirectDrawSurface* target, uint32_t priority, int scatter,
                                  int enabled) {
    const int listed = CScreenTask::Start(priority) != 1;
    // A Stop earlier in this frame left the kill flag set on a task that is still listed; the
    // effect would leave the run at the end of the phase while the scene counts it as on.
    this->SetKill(0);
    Reset(target, scatter);
    m_enabled = enabled;
    return listed;
}

template <typename Particle>
void CEasyWeather<Particle>::Reset(CDirectDrawSurface* target, int scatter) {
    m_target = target;
    m_enabled = 0;
    m_particles.fill(Particle{});
    // Goes before the loop because spawning a leaf reads the sheet data that this resets.
    ResetDetails();
    // The whole pool is prepared, not just the first m_count, so a later SetCount can raise the
    // number without a new start.
    for (Particle& p : m_particles) {
        if (scatter == 1)
            Spawn(p, 1);
        else
            p.delay = Rand() % kEntryFrames;
    }
}

template <typename Particle>
int CEasyWeather<Particle>::Stop() {
    this->End();
    return 1;
}

template <typename Particle>
int CEasyWeather<Particle>::IsRunning() const {
    return g_pApp && g_pApp->GetTaskList().IsLinked(this) && !this->GetKill();
}

template <typename Particle>
void CEasyWeather<Particle>::SetCount(int n) {
    m_count = std::clamp(n, 0, kMaxCount);
}

template <typename Particle>
void CEasyWeather<Particle>::SetSpread(int n) {
    // At least 1, because RandomAngle takes a remainder by it.
    m_spread = std::clamp(n, 1, 360);
}

// RandomAngle reads m_angle and m_spread, so both must be set before the loop; the parameter
// setters store spread and count first for this reason. Only the first m_count particles are
// turned, those in mid-flight included.
template <typename Particle>
void CEasyWeather<Particle>::SetDirection(int angle) {
    m_angle = angle;
    AimSpawnLine(angle);
    for (int i = 0; i < m_count; ++i)
        m_particles[i].angle = RandomAngle();
}

// Finds the line's start and two unit vectors, along the line and along the motion. For angle 0
// the start is about (-600, -600) from the centre, so Spawn places particles at x -200 to 1199 and
// y about -300, moving down. In any direction a spawn point lies less than 1000 pixels from (400,
// 300), which is inside the field.
template <typename Particle>
void CEasyWeather<Particle>::AimSpawnLine(int angle) {
    m_sin.Polar(angle, -kUpstream, &m_spawnX, &m_spawnY);
    m_sin.Polar((angle % 360 + 360 + 90) % 360, 1, &m_lineX, &m_lineY);
    m_spawnX -= kUpstream * m_lineX;
    m_spawnY -= kUpstream * m_lineY;
    m_sin.Polar(angle, 1, &m_moveX, &m_moveY);
}

template <typename Particle>
void CEasyWeather<Particle>::DrawCallback() {
    if (m_enabled == 1)
        DrawAll(m_target);
}

template <typename Particle>
int CEasyWeather<Particle>::RandomAngle() const {
    // The spread opens to one side: angle 10 with spread 10 gives 10 to 19 degrees.
    return m_angle + Rand() % m_spread;
}

template <typename Particle>
int CEasyWeather<Particle>::OutsideField(double x, double y) {
    return x < kFieldLeft || y < kFieldTop || x > kFieldRight || y > kFieldBottom;
}

template <typename Particle>
void CEasyWeather<Particle>::Spawn(Particle& p, int scatter) {
    if (p.alive)
        return;
    p.alive = 1;
    const int d = Rand() % kSpawnLength;
    p.x = m_spawnX + d * m_lineX + kCentreX;
    p.y = m_spawnY + d * m_lineY + kCentreY;
    if (scatter == 1) {
        const int e = Rand() % kScatterDepth;
        p.x += e * m_moveX;
        p.y += e * m_moveY;
        p.delay = 0;
    }
    SpawnDetails(p);
}

// True means that nothing is to be drawn this frame. A delay of 3 skips three frames, the fourth
// spawns, and the fifth is the first to draw; a dead particle also gives up one frame to its
// spawn.
template <typename Particle>
bool CEasyWeather<Particle>::WaitOrSpawn(Particle& p) {
    if (p.delay > 0) {
        --p.delay;
        return true;
    }
    if (!p.alive) {
        Spawn(p, 0);
        return true;
    }
    return false;
}

// --- Rain ---

CEasyRain::CEasyRain() : CEasyWeather("CEasyRain", game_texts::kLabelEasyRain, 1999, 0, 5) {}

void CEasyRain::SetParams(int count, int angle, int velocity, int spread, int alphaPct) {
    SetSpread(spread);
    SetCount(count);
    SetDirection(angle);
    SetVelocity(velocity);
    m_alphaPct = std::clamp(alphaPct, 1, 100);
}

// Size, 10 to 99, drives speed, length and strength together. The halving is in integers, so size
// 11 gives a velocity of 5 x 3 = 15.
void CEasyRain::SpawnDetails(RainDrop& p) {
    p.size = 10 + Rand() % 90;
    p.velocity = p.size / 2 * 3;
    p.angle = RandomAngle();
    p.strength = m_alphaPct * p.size / 100;
}

void CEasyRain::DrawAll(CDirectDrawSurface* target) {
    for (int i = 0; i < m_count; ++i)
        DrawDrop(target, i);
}

void CEasyRain::DrawDrop(CDirectDrawSurface* target, int i) {
    RainDrop& p = m_particles[i];
    if (!target || WaitOrSpawn(p))
        return;
    double ux, uy;
    m_sin.Polar(p.angle, 1, &ux, &uy);
    const int v = m_velocity + p.velocity;
    p.x += v * ux;
    p.y += v * uy;
    if (OutsideField(p.x, p.y))
        p.alive = 0;  // drawn once more where it left
    target->DrawLightLine(static_cast<int>(p.x), static_cast<int>(p.y),
                          static_cast<int>(p.x + 2 * p.size * ux),
                          static_cast<int>(p.y + 2 * p.size * uy), StreakLevel(p.size, p.strength));
}

// Longer streaks keep a smaller share of their strength. With alpha 100, size 70 gives 70 x 70 /
// 100 = 49, the highest level, and size 99 gives 40; size 10 gives 13, raised to 15.
int CEasyRain::StreakLevel(int size, int strength) {
    return std::max((140 - size) * strength / 100, 15);
}

// --- Snow and leaves ---

template <typename Particle>
CDirectDrawSurface* CSpriteWeather<Particle>::GetSheet(int index) {
    if (index < 0 || index >= kSheetCount)
        return nullptr;
    return &m_sheets[index];
}

template <typename Particle>
void CSpriteWeather<Particle>::SetCommonParams(int count, int angle, double velocity, int spread,
                                               int sizePct, int scalePct, double approach) {
    this->SetSpread(spread);
    this->SetCount(count);
    this->SetDirection(angle);
    SetVelocity(velocity);
    m_sizePct = std::clamp(sizePct, 1, 100);
    m_scalePct = std::clamp(scalePct, 1, 100);
    m_approach = std::clamp(approach, 0.0, 100.0);
    // Each call turns the ground on and puts its line back to kGroundY, so a different ground
    // setting has to follow it.
    m_groundOn = 1;
    m_groundY = kGroundY;
}

// Five in a hundred start near (depth 90 to 99), 35 in the middle (30 to 69) and 60 far (0 to 29).
// Depth also adds speed: 50 gives a boost of 6.
template <typename Particle>
void CSpriteWeather<Particle>::SpawnDepth(Particle& p) {
    p.approach = m_approach * 0.2;
    const int r = Rand() % 100;
    if (r < 5)
        p.depth = 90 + Rand() % 10;
    else if (r < 40)
        p.depth = 30 + Rand() % 40;
    else
        p.depth = Rand() % 30;
    p.sheet = Rand() % 3;
    p.angle = this->RandomAngle();
    p.boost = p.depth * 0.1 + 1;
}

template <typename Particle>
void CSpriteWeather<Particle>::MoveAndExpire(Particle& p, double ux, double uy) {
    const double v = m_velocity + p.boost;
    p.x += v * ux;
    p.y += v * uy;
    p.depth += p.approach;
    if (this->OutsideField(p.x, p.y))
        p.alive = 0;
    if (m_groundOn == 1 && OnGround(p.y, p.depth, m_groundY))
        p.alive = 0;
}

// Far particles land close under the line, near ones further down. With the line at 568, y 668
// gives 100 x 50 / 200 = 25, so depth 24 has landed and 25 has not. The height test also keeps the
// divisor from being zero.
template <typename Particle>
bool CSpriteWeather<Particle>::OnGround(double y, double depth, int groundY) {
    // The depth below the line grows from 0 at the line to 50 at the screen's bottom edge.
    int o = static_cast<int>(y) - groundY;
    if (o > 0 && groundY < kScreenHeight)
        o = o * 50 / (kScreenHeight - groundY);
    return o > depth;
}

// Depth 50 at 80 percent gives 41; the added 1 keeps depth 0 visible as one pixel.
template <typename Particle>
int CSpriteWeather<Particle>::DrawnSize(double depth, int scalePct) {
    return static_cast<int>(depth) * scalePct / 100 + 1;
}

// Sheet 0 answers for all sheets; until it has a surface, particles neither move nor count down
// their delay.
template <typename Particle>
bool CSpriteWeather<Particle>::HasPicture() const {
    return m_sheets[0].GetDDSurface() != nullptr;
}

CEasySnow::CEasySnow() : CSpriteWeather("CEasySnow", game_texts::kLabelEasySnow, 1000, 0, 5) {}

void CEasySnow::SetParams(int count, int angle, double velocity, int spread, int sizePct,
                          int scalePct, double approach) {
    SetCommonParams(count, angle, velocity, spread, sizePct, scalePct, approach);
}

void CEasySnow::SpawnDetails(SnowFlake& p) {
    SpawnDepth(p);
    p.boost += Rand() % 2;
}

void CEasySnow::DrawAll(CDirectDrawSurface* target) {
    if (!target || !HasPicture())
        return;
    for (int i = 0; i < m_count; ++i)
        DrawFlake(target, i);
}

void CEasySnow::DrawFlake(CDirectDrawSurface* target, int i) {
    SnowFlake& p = m_particles[i];
    if (!target || !HasPicture() || WaitOrSpawn(p))
        return;
    double ux, uy;
    m_sin.Polar(p.angle, 1, &ux, &uy);
    const int c = DrawnSize(p.depth, m_scalePct);
    if (c > 0)
        target->StretchAddBlt(static_cast<int>(p.x) - c / 2, static_cast<int>(p.y) - c / 2, c, c,
                              m_sheets[p.sheet]);
    MoveAndExpire(p, ux, uy);
    // Chosen anew at each draw, so a flake's speed varies by 1 from frame to frame, and it rises
    // as depth grows.
    p.boost = Rand() % 2 + p.depth * 0.1 + 1;
}

CEasyLeaf::CEasyLeaf() : CSpriteWeather("CEasyLeaf", game_texts::kLabelEasyLeaf, 300, 10, 10) {
    m_velocity = 5.0;
    m_scalePct = 80;
}

void CEasyLeaf::SetParams(int count, int angle, double velocity, int spread, int sizePct,
                          int scalePct, double approach, double spin) {
    SetCommonParams(count, angle, velocity, spread, sizePct, scalePct, approach);
    // Spin is copied into a leaf when it spawns, so a new value reaches only leaves spawned later.
    m_spin = spin;
}

void CEasyLeaf::ResetDetails() {
    m_sheetInfo.fill(SheetInfo{});
}

void CEasyLeaf::SetSprite(int sheet, int frameWidth, int frameHeight, int frameCount,
                          int frameWait) {
    if (sheet < 0 || sheet >= kSheetCount)
        return;
    // A count below 1 would leave the frame without a range to be drawn from.
    m_sheetInfo[sheet] = SheetInfo{frameWidth, frameHeight, std::max(frameCount, 1), frameWait};
    // Leaves scattered by the start were spawned before their sheet was known.
    for (LeafParticle& p : m_particles) {
        if (p.alive && p.sheet == sheet)
            ApplySheet(p);
    }
}

// The random first frame and the 0 to 2 extra ticks keep leaves of one sheet from changing frames
// in step.
void CEasyLeaf::ApplySheet(LeafParticle& p) {
    const SheetInfo& info = m_sheetInfo[p.sheet];
    p.frameCount = info.frameCount;
    p.frame = Rand() % info.frameCount;
    p.tick = 0;
    p.frameWait = info.frameWait + Rand() % 3;
}

void CEasyLeaf::SpawnDetails(LeafParticle& p) {
    // Goes first because it picks the sheet that ApplySheet reads.
    SpawnDepth(p);
    p.rotation = Rand() % 1024;
    p.spin = m_spin;
    ApplySheet(p);
}

void CEasyLeaf::DrawAll(CDirectDrawSurface* target) {
    if (!target || !HasPicture())
        return;
    // Far to near, so that nearer leaves cover farther ones. A leaf whose depth grew past the
    // last band stays in it rather than leaving the run undrawn and never spawned again.
    for (int band = 0; band < 10; ++band) {
        const double low = band == 0 ? -1e300 : band * 10.0;
        const double high = band == 9 ? 1e300 : band * 10.0 + 10;
        for (int i = 0; i < m_count; ++i) {
            const double depth = m_particles[i].depth;
            if (depth >= low && depth < high)
                DrawParticle(target, i);
        }
    }
}

// A drawn size of 100 gives 1024. Depth 50 at 80 percent gives size 41, then 41 x 1024 / 100 = 419
// in integers.
float CEasyLeaf::DrawScale(double depth, int scalePct) {
    return static_cast<float>(DrawnSize(depth, scalePct) * 1024 / 100);
}

void CEasyLeaf::DrawParticle(CDirectDrawSurface* target, int i) {
    LeafParticle& p = m_particles[i];
    if (!target || !HasPicture() || WaitOrSpawn(p))
        return;
    double ux, uy;
    m_sin.Polar(p.angle, 1, &ux, &uy);
    const SheetInfo& info = m_sheetInfo[p.sheet];
    // Frames lie side by side in the sheet's top row, so the source x is the frame number times
    // the width.
    if (DrawnSize(p.depth, m_scalePct) > 0)
        target->RotateBlt(static_cast<int>(p.x), static_cast<int>(p.y), m_sheets[p.sheet],
                          p.frame * info.frameWidth, 0, info.frameWidth, info.frameHeight,
                          static_cast<int>(p.rotation), DrawScale(p.depth, m_scalePct));
    MoveAndExpire(p, ux, uy);
    p.rotation += p.spin;
    if (p.rotation < 0)
        p.rotation = static_cast<int>(p.rotation) + 1024;
    else if (p.rotation >= 1024)
        p.rotation -= 1024;
    p.boost = p.depth * 0.1 + 1;
    if (++p.tick >= p.frameWait) {
        p.tick = 0;
        if (++p.frame >= p.frameCount)
            p.frame = 0;
    }
}

// The template bodies are defined here and not in the header, so other units can link only against
// the types instantiated below; a new particle type needs its own line.
template class CEasyWeather<RainDrop>;
template class CEasyWeather<SnowFlake>;
template class CEasyWeather<LeafParticle>;
template class CSpriteWeather<SnowFlake>;
template class CSpriteWeather<LeafParticle>;
