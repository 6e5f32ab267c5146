#pragma once
// The weather effects the scenario switches on and off: rain (light streaks), snow (additive
// flakes scaled by depth) and falling leaves (rotating animated sprites drawn far to near).
// Each is a task that, once started, moves every particle a fixed amount a frame and draws it
// over the scene in phase 1; particles that leave the field are spawned again on a line across
// the direction of motion, upstream of the screen.

#include <array>
#include <cstdint>

#include "engine/direct_draw_surface.h"
#include "game/screen_task.h"

// Directions in whole degrees: 0 points down the screen (+y), 90 to the right (+x). The table
// takes pi as 3.14, as the effects were tuned with it.
class CSinTable {
public:
    CSinTable();
    // (r sin a, r cos a) for the angle `angle` reduced modulo 360.
    void Polar(int angle, double r, double* x, double* y) const;

private:
    std::array<double, 360> m_table;
};

// Particle records, 2000 of each kind; all zero is a particle not yet spawned.
struct RainDrop {
    int alive = 0;
    double x = 0, y = 0;
    int size = 0;      // 10 to 99, the streak's half length
    int velocity = 0;  // size / 2 x 3
    int angle = 0;
    int strength = 0;  // alpha percentage x size / 100
    int delay = 0;     // frames before it first appears
};

struct SnowFlake {
    int alive = 0;
    double x = 0, y = 0;
    double approach = 0;  // depth gained a frame
    double depth = 0;     // 0 far to 99 near at birth
    double boost = 0;     // speed added to the effect's own
    int sheet = 0;        // 0 to 2
    int angle = 0;
    int delay = 0;
};

struct LeafParticle {
    int alive = 0;
    double x = 0, y = 0;
    double approach = 0;
    double depth = 0;
    double boost = 0;
    int sheet = 0;
    int angle = 0;
    int delay = 0;
    double spin = 0;      // rotation steps a frame
    double rotation = 0;  // 0 to 1023, a full turn in 1024 steps
    int frame = 0;
    int frameCount = 0;
    int tick = 0;
    int frameWait = 0;
};

// What the three effects share: the count, the direction with its random spread, the spawn
// line, the target, and the start, stop and reset protocol.
template <typename Particle>
class CEasyWeather : public CScreenTask {
public:
    static constexpr int kParticleCapacity = 2000;
    static constexpr int kMaxCount = 1999;  // one record is never used
    static constexpr uint32_t kPriority = 0xA0000000u;

    // Lists the task at `priority`, resets the particles on `target` (all spawned across the
    // field at once when `scatter` is 1, else appearing over 800 frames) and sets whether it
    // draws. A stop earlier in the same frame is undone. Answers 1, 0 without an application.
    int Start(CDirectDrawSurface* target, uint32_t priority, int scatter, int enabled);
    // Sets the target, stops drawing and clears every particle; see Start for `scatter`.
    void Reset(CDirectDrawSurface* target, int scatter);
    // Ends the task; the settings stay for a later Start. Answers 1.
    int Stop();

    // Clamped to 0 to 1999.
    void SetCount(int n);
    // Clamped to 1 to 360.
    void SetSpread(int n);
    // The direction of motion in degrees (any sign); every particle gets a new direction.
    void SetDirection(int angle);

    void SetEnabled(int enabled) { m_enabled = enabled; }
    int IsEnabled() const { return m_enabled; }
    // 1 while started and not stopped.
    int IsRunning() const;
    int GetCount() const { return m_count; }
    int GetAngle() const { return m_angle; }
    int GetSpread() const { return m_spread; }
    const Particle& GetParticle(int i) const { return m_particles[i]; }

    // The phase-1 handler: draws every particle when enabled.
    void DrawCallback();
    // Moves and draws particles 0 to count - 1 on `target`.
    virtual void DrawAll(CDirectDrawSurface* target) = 0;

protected:
    CEasyWeather(const char* className, const char* label, int count, int angle, int spread);
    // The spawn line and the vector of motion for `angle`.
    void AimSpawnLine(int angle);
    // Spawns a dead particle on the spawn line; `scatter` 1 places it anywhere downstream.
    void Spawn(Particle& p, int scatter);
    // What each kind adds to a spawned particle.
    virtual void SpawnDetails(Particle& p) = 0;
    // What each kind resets before the particles are spawned again.
    virtual void ResetDetails() {}
    // A particle still waiting counts down, a dead one is spawned: true when that was its
    // frame's work.
    bool WaitOrSpawn(Particle& p);
    // A particle's direction: the effect's own plus a random part of the spread.
    int RandomAngle() const;
    // 1 when the point lies outside the field particles live in.
    static int OutsideField(double x, double y);

    int m_count;
    int m_angle = 0;
    int m_spread;
    double m_spawnX = 0, m_spawnY = 0;  // one end of the spawn line
    double m_lineX = 0, m_lineY = 0;    // unit vector along it
    double m_moveX = 0, m_moveY = 0;    // unit vector of motion
    int m_enabled = 0;
    CDirectDrawSurface* m_target = nullptr;
    CSinTable m_sin;
    std::array<Particle, kParticleCapacity> m_particles{};
};

class CEasyRain : public CEasyWeather<RainDrop> {
public:
    CEasyRain();

    void SetVelocity(int v) { m_velocity = v; }
    int GetVelocity() const { return m_velocity; }
    int GetAlphaPct() const { return m_alphaPct; }
    // Spread, count, direction, velocity and alpha percentage (clamped to 1 to 100), in that
    // order, so the new direction reaches every particle of the new count.
    void SetParams(int count, int angle, int velocity, int spread, int alphaPct);

    // The lightening of a streak: brighter for short drops and a strong rain, at least 15.
    static int StreakLevel(int size, int strength);

    void DrawAll(CDirectDrawSurface* target) override;
    // Moves drop `i` and draws its streak.
    void DrawDrop(CDirectDrawSurface* target, int i);

private:
    void SpawnDetails(RainDrop& p) override;

    int m_velocity = 0;
    int m_alphaPct = 30;
};

// What snow and leaves share: a real velocity, depth, a ground line and sprite sheets.
template <typename Particle>
class CSpriteWeather : public CEasyWeather<Particle> {
public:
    static constexpr int kSheetCount = 5;
    static constexpr int kGroundY = 300;

    void SetVelocity(double v) { m_velocity = v; }
    double GetVelocity() const { return m_velocity; }
    // The picture of sheet `index` (0 to 4), for loading; null outside.
    CDirectDrawSurface* GetSheet(int index);
    int GetSizePct() const { return m_sizePct; }

    // The size in pixels a particle of `depth` is drawn at: the scale percentage of its depth,
    // plus one.
    static int DrawnSize(double depth, int scalePct);
    // True when a particle at `y` lies on the ground below the line at `groundY`: far particles
    // (small depth) reach it just under the line, near ones further down.
    static bool OnGround(double y, double depth, int groundY);
    int GetScalePct() const { return m_scalePct; }
    double GetApproach() const { return m_approach; }

protected:
    using CEasyWeather<Particle>::CEasyWeather;
    // Spread, count, direction, velocity, size and scale (1 to 100), approach (0 to 100); the
    // ground line goes on at y 300.
    void SetCommonParams(int count, int angle, double velocity, int spread, int sizePct,
                         int scalePct, double approach);
    // Depth, sheet, direction and boost of a new particle.
    void SpawnDepth(Particle& p);
    // Moves a particle along its direction; it dies outside the field or below the ground
    // line at its depth.
    void MoveAndExpire(Particle& p, double ux, double uy);
    bool HasPicture() const;

    double m_velocity = 0;
    int m_sizePct = 50;
    int m_scalePct = 20;
    double m_approach = 0;
    int m_groundOn = 1;
    int m_groundY = kGroundY;
    std::array<CDirectDrawSurface, kSheetCount> m_sheets;
};

class CEasySnow : public CSpriteWeather<SnowFlake> {
public:
    CEasySnow();

    void SetParams(int count, int angle, double velocity, int spread, int sizePct, int scalePct,
                   double approach);
    void DrawAll(CDirectDrawSurface* target) override;
    void DrawFlake(CDirectDrawSurface* target, int i);

private:
    void SpawnDetails(SnowFlake& p) override;
};

class CEasyLeaf : public CSpriteWeather<LeafParticle> {
public:
    struct SheetInfo {
        int frameWidth = 64, frameHeight = 64, frameCount = 1, frameWait = 0;
    };

    CEasyLeaf();

    void SetParams(int count, int angle, double velocity, int spread, int sizePct, int scalePct,
                   double approach, double spin);
    // The frames of sheet `sheet` (0 to 4): laid side by side, each `frameWidth` wide. Leaves
    // already spawned on that sheet take the new frames.
    void SetSprite(int sheet, int frameWidth, int frameHeight, int frameCount, int frameWait);
    const SheetInfo& GetSheetInfo(int sheet) const { return m_sheetInfo[sheet]; }
    double GetSpin() const { return m_spin; }
    // The rotating blit's scale for a leaf of `depth` (1024 is the sheet's own size).
    static float DrawScale(double depth, int scalePct);

    // Far to near, in bands of ten depth levels; the last band takes every depth from 90 up.
    void DrawAll(CDirectDrawSurface* target) override;
    void DrawParticle(CDirectDrawSurface* target, int i);

private:
    void SpawnDetails(LeafParticle& p) override;
    // The sheet's frames for a leaf: a random frame of its sheet and a wait of its own.
    void ApplySheet(LeafParticle& p);
    // Every sheet back to a single 64 x 64 frame until SetSprite says otherwise.
    void ResetDetails() override;

    double m_spin = 0.2;
    std::array<SheetInfo, CSpriteWeather::kSheetCount> m_sheetInfo{};
};

extern template class CEasyWeather<RainDrop>;
extern template class CEasyWeather<SnowFlake>;
extern template class CEasyWeather<LeafParticle>;
extern template class CSpriteWeather<SnowFlake>;
extern template class CSpriteWeather<LeafParticle>;
