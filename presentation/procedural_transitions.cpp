/*
 * Runs four screen transitions that compute each frame from elapsed time, so a slow frame skips
 * steps instead of lengthening the run. Each StartRun deals with an earlier run, checks its input,
 * stores the surfaces and settings, and hands over to BeginRun; input it cannot use goes to Refuse
 * instead. Each Update turns the time into a step, draws it and ends the run at the last step, or
 * goes straight to Finish once GetDecided says so. The blinds build their picture up in the work
 * surface from pass to pass, while the other three compute every frame afresh.
 */
#include "presentation/procedural_transitions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/direct_draw_surface.h"
#include "engine/math_table.h"
#include "engine/pixel_format.h"
#include "engine/timer_resolution.h"
#include "game/game_app.h"

namespace {

constexpr int kWidth = CGameApp::kScreenWidth;
constexpr int kHeight = CGameApp::kScreenHeight;

// A null surface on either side makes this a no-op, so callers need not check theirs.
void CopyWhole(CDirectDrawSurface* to, CDirectDrawSurface* from) {
    if (to && from)
        to->BitBlt(0, 0, kWidth, kHeight, *from, 0, 0, 0);
}

}  // namespace

// --- Blinds ---

CUpdateBlind::CUpdateBlind() : CTransitionTask("CUpdateBlind") {}

int CUpdateBlind::StartRun(uint32_t ms, int orientation, int alphaMode, CDirectDrawSurface* screen,
                           CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture,
                           CDirectDrawSurface* work, CTask* owner, EndCallback callback) {
    // Comes first, while the members still hold the earlier run's surfaces and step count.
    FinishEarlierRun();
    if (!work)
        return Refuse(screen, newPicture, "no work surface");
    m_orientation = orientation;
    m_alphaMode = alphaMode;
    m_screen = screen;
    m_old = oldPicture;
    m_new = newPicture;
    m_work = work;
    const int size = orientation == 0 ? kWidth : kHeight;
    // One step per 16-pixel strip, plus 16 more so that the last strip also gets all its passes. A
    // size of 640 gives 56 steps: the front reaches strip 39 at step 39 and completes it at step
    // 54.
    m_steps = (size + 256) / 16;
    m_clock.Set(ms, static_cast<uint32_t>(m_steps), GetTime());
    // Front 0 is never drawn by itself, which loses nothing: front 1 draws strip 0 with j = 1, and
    // that pass includes what j = 0 would have drawn.
    m_last = 0;
    // Strips the front has not reached yet must show the old picture, and DrawFront writes only
    // the strips in progress.
    CopyWhole(m_work, m_old);
    return BeginRun(owner, callback);
}

// One pass touches the front's strip and the 15 behind it, where j is the strip's age in steps.
// Front 20 works on strips 20 down to 5, and strip 5, at j = 15, gets its full 16 lines or the
// weight 255.
void CUpdateBlind::DrawFront(int front) {
    if (!m_new)
        return;
    const bool strips = m_orientation == 0;
    const int size = strips ? kWidth : kHeight;
    for (int j = 0; j < 16; ++j) {
        const int s = 16 * (front - j);
        // Near the start some strips would lie before the first one, and near the end some lie
        // past the last.
        if (s < 0 || s >= size)
            continue;
        // A strip the front reached j steps ago shows j + 1 lines of the new picture, or blends
        // toward it by 15 + 16 j.
        if (m_alphaMode == 1) {
            // The blend starts from the old picture and not from the work surface, so the weight
            // is absolute and repeating a pass does not add to it.
            DirtyRect blended;
            const int weight = 15 + 16 * j;
            if (strips)
                m_work->BlendBlt(&blended, *m_old, s, 0, 16, kHeight, *m_new, s, 0, weight);
            else
                m_work->BlendBlt(&blended, *m_old, 0, s, kWidth, 16, *m_new, 0, s, weight);
        } else if (strips) {
            m_work->BitBlt(s, 0, j + 1, kHeight, *m_new, s, 0, 0);
        } else {
            m_work->BitBlt(0, s, kWidth, j + 1, *m_new, 0, s, 0);
        }
    }
}

void CUpdateBlind::Update() {
    if (GetDecided()) {
        Finish();
        return;
    }
    const uint32_t now = GetTime();
    if (m_clock.Passed(now) == 0) {
        CopyWhole(m_screen, m_old);
        return;
    }
    const int n = static_cast<int>(m_clock.Step(now, static_cast<uint32_t>(m_steps)));
    // Steps a slow frame skipped are drawn too, so no strip behind the front is left unfilled.
    for (int p = m_last + 1; p < n; ++p)
        DrawFront(p);
    // Runs even when n has not moved since the last frame; the same pass over the same strips
    // leaves the work surface as it was.
    DrawFront(n);
    CopyWhole(m_screen, m_work);
    if (n == m_steps)
        Finish();
    else
        m_last = n;
}

void CUpdateBlind::Finish() {
    ShowWhole(m_screen, m_new);
    End();
}

// --- Circle and wipe ---

CUpdateCircle::CUpdateCircle() : CTransitionTask("CUpdateCircle") {}

// Prepares the weight map and the timing; the time is kept as a start and a duration, not in a
// TransitionClock, because the circle runs past its duration.
int CUpdateCircle::StartRun(uint32_t ms, int mode, CDirectDrawSurface* screen,
                            CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture,
                            CTask* owner, EndCallback callback) {
    FinishEarlierRun();
    const CMathTable& tables = g_MathTable();
    // Update walks the level tables with a row length of kWidth, so tables built for another size
    // would be read at the wrong places.
    if (!tables.IsBuilt() || tables.Width() != kWidth || tables.Height() != kHeight)
        return Refuse(screen, newPicture, "the level tables are not built for the screen");
    if (!m_map.IsCreated() && m_map.Create(kWidth, kHeight) != 0)
        return Refuse(screen, newPicture, "no memory for the weights");
    m_mode = mode == kModeCircle ? kModeCircle : kModeWipe;
    m_screen = screen;
    m_old = oldPicture;
    m_new = newPicture;
    // Update divides by this, so a duration of 0 becomes 1 ms.
    m_time = ms ? ms : 1;
    m_start = GetTime();
    return BeginRun(owner, callback);
}

// Rebuilds the whole weight map from the elapsed time, then blends the old and new pictures
// through it.
void CUpdateCircle::Update() {
    if (GetDecided()) {
        Finish();
        return;
    }
    // Unsigned subtraction gives the right span even when the timer wraps round between the two
    // readings.
    const uint32_t elapsed = GetTime() - m_start;
    // The product is taken in 64 bits, since in 32 it would overflow after about 70 minutes, and
    // it is capped before narrowing to int. For 1000 ms the wipe reaches 1023 at 1000 ms, while
    // the circle, running from -512, gets there at 1500 ms.
    const int v0 =
        static_cast<int>(std::min<uint64_t>(uint64_t{elapsed} * 1024 / m_time, 0x3FFFFF));
    // The circle starts half a turn back, so its edge, 512 levels wide, has entered the screen
    // wholly before the first pixel turns; it lasts one and a half times the duration.
    const int v = std::min(m_mode == kModeCircle ? v0 - 512 : v0, 1023);
    const CMathTable& tables = g_MathTable();
    const std::vector<int16_t>& levels =
        m_mode == kModeCircle ? tables.angleTable : tables.rippleTable;
    // One weight per 4 x 4 block, from the level at its top-left pixel.
    for (int y = 0; y < kHeight; y += 4) {
        const int16_t* row = levels.data() + static_cast<ptrdiff_t>(y) * kWidth;
        uint8_t* w0 = m_map.GetRow(y);
        for (int x = 0; x < kWidth; x += 4) {
            // The clamp keeps e a valid index: thresholdTable is read in strides of 1024 entries,
            // and only the first entry of each stride is used.
            const int e = std::clamp(v + row[x], 0, 1023);
            // Writes four weights at once, which relies on kWidth being a multiple of 4; otherwise
            // the last block would run past the row.
            std::memset(w0 + x, tables.thresholdTable[static_cast<size_t>(e) * 1024], 4);
        }
        // The other rows of the block repeat the first; the height check stops a last block that
        // is cut short.
        for (int r = 1; r < 4 && y + r < kHeight; ++r)
            std::memcpy(m_map.GetRow(y + r), w0, kWidth);
    }
    if (m_screen && m_old && m_new)
        m_screen->MaskBlend(*m_old, *m_new, m_map);
    // Tested after the blend, so the final weights are on the screen before the run ends.
    if (v == 1023)
        End();
}

void CUpdateCircle::Finish() {
    End();
}

// --- Pattern ---

CUpdatePattern::CUpdatePattern() : CTransitionTask("CUpdatePattern") {}

int CUpdatePattern::StartRun(uint32_t ms, int frames, int cellW, int cellH,
                             CDirectDrawSurface* screen, CDirectDrawSurface* newPicture,
                             CDirectDrawSurface* pattern, CTask* owner, EndCallback callback) {
    FinishEarlierRun();
    // Cells wider than twice the screen would round to no cell at all; a frame count that
    // large could not be laid out in a picture.
    constexpr int kMaxFrames = 1 << 16;
    if (frames < 1 || frames > kMaxFrames)
        return Refuse(screen, newPicture, "the frame count is out of range");
    if (cellW < 1 || cellH < 1 || cellW > 2 * kWidth || cellH > 2 * kHeight)
        return Refuse(screen, newPicture, "the cell size is out of range");
    m_frames = frames;
    m_cellW = cellW;
    m_cellH = cellH;
    // The nearest whole number of cells, halves up.
    m_cols = (2 * kWidth + cellW) / (2 * cellW);
    // With a height of 480, cells of 100 give (960 + 100) / 200 = 5 rows, overshooting to 500,
    // while cells of 110 give 4 rows, ending at 440. The size limit above ensures at least one row
    // and one column.
    m_rows = (2 * kHeight + cellH) / (2 * cellH);
    m_screen = screen;
    m_new = newPicture;
    m_pattern = pattern;
    m_clock.Set(ms, static_cast<uint32_t>(frames), GetTime());
    return BeginRun(owner, callback);
}

// Draws the whole screen for one pattern frame: first the margins outside the grid, then every
// cell.
void CUpdatePattern::DrawCells(int frame) {
    if (!m_screen || !m_new)
        return;
    // The grid may fall short of the screen's edges (cells rounded down in number); what lies
    // beyond it shows the new picture rather than what the screen held before.
    const int gridW = std::min(m_cols * m_cellW, kWidth),
              gridH = std::min(m_rows * m_cellH, kHeight);
    if (gridW < kWidth)
        m_screen->BitBlt(gridW, 0, kWidth - gridW, kHeight, *m_new, gridW, 0, 0);
    // Only gridW wide, because the strip to the right has already been filled over the full
    // height.
    if (gridH < kHeight)
        m_screen->BitBlt(0, gridH, gridW, kHeight - gridH, *m_new, 0, gridH, 0);
    for (int i = 0; i < m_rows; ++i) {
        const int y = i * m_cellH;
        // A grid that overshoots the screen has its last row and column cut at the edge.
        const int h = std::min(m_cellH, kHeight - y);
        for (int j = 0; j < m_cols; ++j) {
            const int x = j * m_cellW;
            const int w = std::min(m_cellW, kWidth - x);
            if (w <= 0 || h <= 0)
                continue;
            // The new picture goes down first in each cell, or this frame's pattern would be laid
            // over the previous frame's.
            m_screen->BitBlt(x, y, w, h, *m_new, x, y, 0);
            // The frames lie side by side, so frame 3 of 32-pixel cells is read from x = 96.
            // Without a pattern the cells show the plain new picture.
            if (m_pattern)
                m_screen->BitBlt(x, y, w, h, *m_pattern, frame * m_cellW, 0, 2);
        }
    }
}

void CUpdatePattern::Update() {
    if (GetDecided()) {
        Finish();
        return;
    }
    const uint32_t now = GetTime();
    if (m_clock.Passed(now) == 0) {
        ShowWhole(m_screen, m_new);  // the pattern plays over the new picture from the start
        return;
    }
    // Frames count from 0, so m_frames - 1 is both the highest step and the one that ends the run.
    const int f = static_cast<int>(m_clock.Step(now, static_cast<uint32_t>(m_frames - 1)));
    DrawCells(f);
    if (f == m_frames - 1)
        Finish();
}

void CUpdatePattern::Finish() {
    // A skip can come at any frame, so the last one is drawn here; at a normal end this repeats
    // what Update has just drawn.
    DrawCells(m_frames - 1);
    End();
}

// --- Water ---

CUpdateWater::CUpdateWater() : CTransitionTask("CUpdateWater") {}

CUpdateWater::~CUpdateWater() = default;

// The result picks a column of the 256-wide shift table, so c must stay within 0 to 255. Both 127
// and 128 give the peak, 254.
int CUpdateWater::Amplitude(int c) {
    return std::min(c < 128 ? 2 * c : 2 * (255 - c), 255);
}

// Fills the three lookup tables; they depend only on the size, so one build serves every later
// run.
void CUpdateWater::BuildTables(int w, int h) {
    m_shift.resize(256 * 256);
    for (int s = 0; s < 256; ++s) {
        for (int a = 0; a < 256; ++a)
            m_shift[s * 256 + a] = a * (s - 128) / 255;
    }
    m_sine.resize(1024);
    for (int j = 0; j < 1024; ++j)
        m_sine[j] = static_cast<int32_t>((std::sin(2 * M_PI * j / 1024) + 1) * 127);
    // Each pixel's distance from the centre, as a phase: 10 pixels give 5 * 32 = 160. A full wave
    // of 1024 phases therefore spans 64 pixels.
    m_radius.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double distance = std::hypot(x - w / 2, y - h / 2);
            m_radius[static_cast<size_t>(y) * w + x] = static_cast<int32_t>(distance / 2) * 32;
        }
    }
    m_built = 1;
}

int CUpdateWater::StartRun(uint32_t ms, CDirectDrawSurface* screen, CDirectDrawSurface* oldPicture,
                           CDirectDrawSurface* newPicture, CDirectDrawSurface* work, CTask* owner,
                           EndCallback callback) {
    FinishEarlierRun();
    if (!work)
        return Refuse(screen, newPicture, "no work surface");
    if (!m_built)
        BuildTables(kWidth, kHeight);
    m_screen = screen;
    m_old = oldPicture;
    m_new = newPicture;
    m_work = work;
    // 256 steps, so the step number can serve directly as the blend weight and as the input of
    // Amplitude.
    m_clock.Set(ms, 256, GetTime());
    return BeginRun(owner, callback);
}

// The ripple writes through a raw pixel pointer and not through a blit, so the changed area has to
// be reported separately. Needs a screen surface.
void CUpdateWater::DirtyWholeScreen() {
    m_screen->AddDirtyRect(0, 0, kWidth, kHeight);
}

// All four pixels of a 2 x 2 block share the shift looked up at its top-left pixel. The source and
// target must be different surfaces, since blocks are copied from places that may already have
// been overwritten otherwise.
template <int kBytes>
void CUpdateWater::Ripple(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch,
                          int amplitude, int phase) const {
    // The shift at each of the 1024 phases of the wave, for this frame's amplitude: one lookup
    // a block instead of the chain through the sine and the shift tables.
    std::array<int32_t, 1024> shift;
    for (int j = 0; j < 1024; ++j)
        shift[j] = m_shift[m_sine[j] * 256 + amplitude];
    for (int y = 0; y + 1 < kHeight; y += 2) {
        const int32_t* radius = m_radius.data() + static_cast<ptrdiff_t>(y) * kWidth;
        uint8_t* d0 = dst + static_cast<ptrdiff_t>(y) * dstPitch;
        uint8_t* d1 = d0 + dstPitch;
        const uint8_t* s0 = src + static_cast<ptrdiff_t>(y) * srcPitch;
        const uint8_t* s1 = s0 + srcPitch;
        for (int x = 0; x + 1 < kWidth; x += 2) {
            // The mask wraps the sum into one wave and also works for negative sums: -1 becomes
            // 1023.
            const int d = shift[(radius[x] + phase) & 1023];
            // Stopping at kWidth - 2 keeps the two-pixel read inside the row; near the edges
            // blocks repeat the border pixels.
            const int sx = std::clamp(x + d, 0, kWidth - 2);
            std::memcpy(d0 + x * kBytes, s0 + sx * kBytes, 2 * kBytes);
            std::memcpy(d1 + x * kBytes, s1 + sx * kBytes, 2 * kBytes);
        }
    }
}

// The copy is raw bytes without conversion or clipping, so both surfaces must share one known
// pixel format and be at least screen-sized; otherwise nothing is drawn.
void CUpdateWater::RipplePass(int amplitude, int phase) {
    const int code = m_screen->GetPixelFormat();
    const int bytes = pixel::BytesPerPixel(code);
    if (bytes == 0 || !m_screen->GetDDSurface() || !m_work->GetDDSurface() ||
        m_work->GetPixelFormat() != code || m_screen->GetWidth() < kWidth ||
        m_screen->GetHeight() < kHeight || m_work->GetWidth() < kWidth ||
        m_work->GetHeight() < kHeight)
        return;
    uint8_t* dst = m_screen->Lock();
    const uint8_t* src = m_work->Lock();
    if (dst && src) {
        const int dp = m_screen->GetPitch(), sp = m_work->GetPitch();
        if (bytes == 2)
            Ripple<2>(dst, dp, src, sp, amplitude, phase);
        else if (bytes == 3)
            Ripple<3>(dst, dp, src, sp, amplitude, phase);
        else
            Ripple<4>(dst, dp, src, sp, amplitude, phase);
    }
    // Each surface is unlocked only if its own lock gave pixels, so one failed lock does not leave
    // the other held.
    if (src)
        m_work->Unlock();
    if (dst)
        m_screen->Unlock();
}

void CUpdateWater::Update() {
    if (GetDecided()) {
        Finish();
        return;
    }
    const uint32_t now = GetTime();
    if (m_clock.Passed(now) == 0)
        return;  // the screen keeps its picture until the first step
    // The step drives both effects: the weight of the fade in the work surface and the strength of
    // the ripple that carries it to the screen.
    const int c = static_cast<int>(m_clock.Step(now, 255));
    if (m_old && m_new) {
        DirtyRect blended;
        m_work->BlendBlt(&blended, *m_old, 0, 0, kWidth, kHeight, *m_new, 0, 0, c);
    }
    // The waves travel outward as the phase falls.
    const int phase = static_cast<int>((now - m_clock.start) * -0.1);
    if (m_screen) {
        DirtyWholeScreen();
        RipplePass(Amplitude(c), phase);
    }
    // The amplitude is back to 0 at this step, so the ripple has settled before Finish shows the
    // new picture.
    if (c == 255)
        Finish();
}

void CUpdateWater::Finish() {
    ShowWhole(m_screen, m_new);
    End();
}
