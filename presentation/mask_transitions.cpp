#include "presentation/mask_transitions.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/pixel_format.h"
#include "engine/timer_resolution.h"
#include "game/game_app.h"
#include "platform/cpu.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kWidth = CGameApp::kScreenWidth;
constexpr int kHeight = CGameApp::kScreenHeight;

// The passes read one mask value per screen pixel.
bool IsScreenPlane(const CAlphaPlane* plane) {
    return plane && plane->IsCreated() && plane->GetWidth() == kWidth &&
           plane->GetHeight() == kHeight;
}

// A weight plane of screen size, all zero; false when it cannot be had.
bool MakeWeights(CAlphaPlane& weights) {
    if (weights.IsCreated() && !IsScreenPlane(&weights))
        weights.Destroy();
    if (weights.Create(kWidth, kHeight) == 2)
        return false;
    weights.Fill(0);  // a plane kept from a run that ended early holds its last weights
    return true;
}

// Raises every weight to table[its mask value] where that is larger.
void RaiseWeights(CAlphaPlane& weights, const CAlphaPlane& mask,
                  const std::array<uint8_t, 256>& table) {
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* m = mask.GetRow(y);
        uint8_t* w = weights.GetRow(y);
        for (int x = 0; x < kWidth; ++x)
            w[x] = std::max(w[x], table[m[x]]);
    }
}

void MaskBlendOnto(CDirectDrawSurface* screen, CDirectDrawSurface* from, CDirectDrawSurface* to,
                   const CAlphaPlane& weights) {
    if (screen && from && to)
        screen->MaskBlend(*from, *to, weights);
}

// The soft edge of the rule mask: the weight of the first picture a mask value 1 to 7 levels
// above the threshold keeps.
constexpr std::array<int, 8> kEdgeWeights = {0, 36, 72, 108, 144, 180, 216, 252};

// What a pixel of each mask value shows at one threshold: 0 the second picture, 255 the first,
// else the first picture's weight in the soft edge.
std::array<uint8_t, 256> EdgeTable(int threshold) {
    std::array<uint8_t, 256> table{};
    for (int m = 0; m < 256; ++m) {
        const int over = m - threshold;
        table[m] = static_cast<uint8_t>(over <= 0 ? 0 : over >= 8 ? 255 : kEdgeWeights[over]);
    }
    return table;
}

// The end of the run from x of mask values in low..high, sixteen values a step where the
// processor compares them at once.
int RunEnd(const uint8_t* mask, int x, int low, int high) {
#if defined(__SSE2__)
    const __m128i lo = _mm_set1_epi8(static_cast<char>(low));
    const __m128i hi = _mm_set1_epi8(static_cast<char>(high));
    while (x + 16 <= kWidth) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + x));
        const __m128i inside = _mm_and_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, hi), v),
                                             _mm_cmpeq_epi8(_mm_max_epu8(v, lo), v));
        const unsigned outside = ~static_cast<unsigned>(_mm_movemask_epi8(inside)) & 0xFFFFu;
        if (outside)
            return x + __builtin_ctz(outside);
        x += 16;
    }
#endif
    while (x < kWidth && mask[x] >= low && mask[x] <= high)
        ++x;
    return x;
}

// Rule masks are smooth pictures, so a row is walked as runs of one kind: whole runs of either
// picture are copied at once, only the soft edge is blended pixel by pixel.
template <typename Traits>
void DrawMaskRow(const uint8_t* mask, const std::array<uint8_t, 256>& edge, int threshold,
                 uint8_t* d, const uint8_t* a, const uint8_t* b) {
    constexpr int kBytes = Traits::kBytes;
    int x = 0;
    while (x < kWidth) {
        const uint8_t kind = edge[mask[x]];
        int end = x + 1;
        if (kind == 0 || kind == 255) {
            // The second picture up to the threshold, the first from 8 above it.
            end =
                kind == 0 ? RunEnd(mask, end, 0, threshold) : RunEnd(mask, end, threshold + 8, 255);
            const uint8_t* from = kind == 0 ? b : a;
            std::memcpy(d + x * kBytes, from + x * kBytes, static_cast<size_t>(end - x) * kBytes);
        } else {
            const int w = kind;
            const pixel::Rgb p = Traits::Load(a + x * kBytes), q = Traits::Load(b + x * kBytes);
            auto mix = [w](int first, int second) {
                return static_cast<uint8_t>((first * w + second * (255 - w)) >> 8);
            };
            Traits::Store(d + x * kBytes, pixel::Rgb{mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b)});
        }
        x = end;
    }
}

template <typename Traits>
void DrawMaskRows(const CAlphaPlane& mask, uint8_t* screen, int screenPitch, const uint8_t* first,
                  int firstPitch, const uint8_t* second, int secondPitch, int threshold) {
    const std::array<uint8_t, 256> edge = EdgeTable(threshold);
    for (int y = 0; y < kHeight; ++y) {
        DrawMaskRow<Traits>(mask.GetRow(y), edge, threshold,
                            screen + static_cast<ptrdiff_t>(y) * screenPitch,
                            first + static_cast<ptrdiff_t>(y) * firstPitch,
                            second + static_cast<ptrdiff_t>(y) * secondPitch);
    }
}

// True when `s` has display pixels of `code` covering the logical screen.
bool CoversScreen(CDirectDrawSurface& s, int code) {
    return s.GetDDSurface() && s.GetPixelFormat() == code && s.GetWidth() >= kWidth &&
           s.GetHeight() >= kHeight;
}

}  // namespace

bool CMaskTransition::AcceptRun(const CAlphaPlane* mask, CDirectDrawSurface* screen,
                                CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture,
                                CAlphaPlane* weights) {
    FinishEarlierRun();
    if (!IsScreenPlane(mask)) {
        Refuse(screen, newPicture, "the mask is missing or not of screen size");
        return false;
    }
    if (weights && !MakeWeights(*weights)) {
        Refuse(screen, newPicture, "no memory for the weights");
        return false;
    }
    m_mask = mask;
    m_screen = screen;
    m_old = oldPicture;
    m_new = newPicture;
    return true;
}

bool CMaskTransition::OpenFrame(const TransitionClock& clock, uint32_t now) {
    if (GetDecided()) {
        Finish();
        return false;
    }
    if (clock.Passed(now) == 0) {
        ShowWhole(m_screen, m_old);
        return false;
    }
    return true;
}

// --- Rule mask ---

CUpdateMaskCross::CUpdateMaskCross() : CMaskTransition("CUpdateMaskCross") {}

int CUpdateMaskCross::StartRun(uint32_t ms, const CAlphaPlane* mask, CDirectDrawSurface* screen,
                               CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture,
                               int reverse, CTask* owner, EndCallback callback) {
    if (!AcceptRun(mask, screen, oldPicture, newPicture, nullptr))
        return 0;
    m_reverse = reverse ? 1 : 0;
    m_time = ms ? ms : 1;
    m_start = GetTime();
    return BeginRun(owner, callback);
}

void CUpdateMaskCross::Update() {
    if (GetDecided()) {
        Finish();
        return;
    }
    const uint32_t t = GetTime() - m_start;
    const int c = static_cast<int>(std::min<uint64_t>(uint64_t{t} * 255 / m_time, 255));
    if (m_screen && m_old && m_new) {
        if (m_reverse)
            DrawMask(*m_mask, *m_screen, *m_new, *m_old, 255 - c);
        else
            DrawMask(*m_mask, *m_screen, *m_old, *m_new, c);
    }
    if (t >= m_time)
        Finish();
}

void CUpdateMaskCross::Finish() {
    ShowWhole(m_screen, m_new);
    End();
}

void CUpdateMaskCross::DrawMask(const CAlphaPlane& mask, CDirectDrawSurface& screen,
                                CDirectDrawSurface& first, CDirectDrawSurface& second,
                                int threshold) {
    const int code = screen.GetPixelFormat();
    if (!IsScreenPlane(&mask) || code == pixel::kCodeNone || !CoversScreen(screen, code) ||
        !CoversScreen(first, code) || !CoversScreen(second, code))
        return;
    uint8_t* d = screen.Lock();
    uint8_t* a = first.Lock();
    uint8_t* b = second.Lock();
    if (d && a && b) {
        pixel::Dispatch(code, 0, [&](auto traits) {
            DrawMaskRows<decltype(traits)>(mask, d, screen.GetPitch(), a, first.GetPitch(), b,
                                           second.GetPitch(), threshold);
            return 0;
        });
        screen.AddDirtyRect(0, 0, kWidth, kHeight);
    }
    if (b)
        second.Unlock();
    if (a)
        first.Unlock();
    if (d)
        screen.Unlock();
}

// --- Threshold switch ---

CUpdateImageBlind::CUpdateImageBlind() : CMaskTransition("CUpdateImageBlind") {}

int CUpdateImageBlind::StartRun(uint32_t ms, const CAlphaPlane* mask, CDirectDrawSurface* screen,
                                CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture,
                                int soft, CTask* owner, EndCallback callback) {
    if (!AcceptRun(mask, screen, oldPicture, newPicture, &m_weights))
        return 0;
    m_soft = soft;
    m_clock.Set(ms, 256, GetTime());
    return BeginRun(owner, callback);
}

void CUpdateImageBlind::Update() {
    const uint32_t now = GetTime();
    if (!OpenFrame(m_clock, now))
        return;
    const int step = static_cast<int>(m_clock.Step(now, 255));
    // Weights only grow: a pixel once switched stays switched, so the step's weight for each
    // mask value is kept where it is the larger.
    std::array<uint8_t, 256> table{};
    for (int m = 0; m < 256; ++m) {
        const int e = std::min(m + step, 255);
        if (m_soft == 1)
            table[m] = static_cast<uint8_t>(e > 235 ? 11 * e - 2550 : 0);
        else
            table[m] = e >= 255 ? 255 : 0;
    }
    RaiseWeights(m_weights, *m_mask, table);
    MaskBlendOnto(m_screen, m_old, m_new, m_weights);
    if (step == 255)
        Finish();
}

void CUpdateImageBlind::Finish() {
    ShowWhole(m_screen, m_new);
    m_weights.Destroy();
    End();
}

// --- Two-phase soft cross ---

CUpdateImageCross::CUpdateImageCross() : CMaskTransition("CUpdateImageCross") {}

int CUpdateImageCross::StartRun(uint32_t ms, const CAlphaPlane* mask, CDirectDrawSurface* screen,
                                CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture,
                                CTask* owner, EndCallback callback) {
    if (!AcceptRun(mask, screen, oldPicture, newPicture, &m_weights))
        return 0;
    m_extension = platform::HasMmx();
    m_clock.Set(ms, 512, GetTime());
    return BeginRun(owner, callback);
}

namespace {

// floor(x / 255) for x up to 255 x 255, without a division, so the weight loops vectorise.
constexpr int Div255(int x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// The weight of mask value m at step p of the two phases, in both forms.
struct GrowIn {
    int p;
    uint8_t operator()(int m) const { return static_cast<uint8_t>(Div255(m * p)); }
};
struct GrowInExtension {
    int p;
    uint8_t operator()(int m) const { return static_cast<uint8_t>((m * p) >> 8); }
};
struct FillIn {
    int t;
    uint8_t operator()(int m) const { return static_cast<uint8_t>(m - Div255(m * t) + t); }
};
struct FillInExtension {
    int t;
    uint8_t operator()(int m) const { return static_cast<uint8_t>((255 * t + m * (256 - t)) >> 8); }
};

// The rows are separate planes; saying so lets the loop run many weights at a time.
template <typename Form>
void ComputeRow(uint8_t* __restrict w, const uint8_t* __restrict m, Form form) {
    for (int x = 0; x < kWidth; ++x)
        w[x] = form(m[x]);
}

template <typename Form>
void ComputeWeights(CAlphaPlane& weights, const CAlphaPlane& mask, Form form) {
    for (int y = 0; y < kHeight; ++y)
        ComputeRow(weights.GetRow(y), mask.GetRow(y), form);
}

// Calls fn with the form of step p.
template <typename Fn>
auto WithForm(int p, bool extension, Fn&& fn) {
    if (p <= 255)
        return extension ? fn(GrowInExtension{p}) : fn(GrowIn{p});
    return extension ? fn(FillInExtension{p - 256}) : fn(FillIn{p - 256});
}

}  // namespace

uint8_t CUpdateImageCross::Weight(int m, int p, bool extension) {
    return WithForm(p, extension, [m](auto form) { return form(m); });
}

void CUpdateImageCross::Update() {
    const uint32_t now = GetTime();
    if (!OpenFrame(m_clock, now))
        return;
    const int p = static_cast<int>(m_clock.Step(now, 511));
    WithForm(p, m_extension, [this](auto form) {
        ComputeWeights(m_weights, *m_mask, form);
        return 0;
    });
    MaskBlendOnto(m_screen, m_old, m_new, m_weights);
    if (p == 511)
        Finish();
}

void CUpdateImageCross::Finish() {
    ShowWhole(m_screen, m_new);
    m_weights.Destroy();
    End();
}

// --- Directional wipe ---

CUpdateImageCross_Direction::CUpdateImageCross_Direction()
    : CTransitionTask("CUpdateImageCross_Direction") {}

int CUpdateImageCross_Direction::StepCount(int direction) {
    const int size = direction == kLeft || direction == kRight ? kWidth : kHeight;
    return size * 3 / 8;
}

int CUpdateImageCross_Direction::IntersectRect(DirtyRect* out, const DirtyRect& a,
                                               const DirtyRect& b) {
    const DirtyRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom)
        return 0;
    *out = r;
    return 1;
}

int CUpdateImageCross_Direction::StartRun(uint32_t ms, const CAlphaPlane* gradient,
                                          CDirectDrawSurface* screen,
                                          CDirectDrawSurface* oldPicture,
                                          CDirectDrawSurface* newPicture, int direction,
                                          CTask* owner, EndCallback callback) {
    FinishEarlierRun();
    if (direction < kLeft || direction > kBottom)
        return Refuse(screen, newPicture, "no such direction");
    if (!gradient || !gradient->IsCreated())
        return Refuse(screen, newPicture, "the gradient is missing");
    if (!MakeWeights(m_weights))
        return Refuse(screen, newPicture, "no memory for the weights");
    m_gradient = gradient;
    m_screen = screen;
    m_old = oldPicture;
    m_new = newPicture;
    m_direction = direction;
    m_steps = StepCount(direction);
    m_clock.Set(ms, static_cast<uint32_t>(m_steps), GetTime());
    return BeginRun(owner, callback);
}

void CUpdateImageCross_Direction::PlaceGradient(int n) {
    // The gradient moves 8 pixels a step, entering from its side; what it has passed shows the
    // new picture (255), what lies ahead the old one (0). A gradient of another size than the
    // screen is placed at its own size.
    const int gw = m_gradient->GetWidth(), gh = m_gradient->GetHeight();
    const int travel = 8 * n;
    DirtyRect g{};
    DirtyRect passed{}, ahead{};  // the bands of the screen either side of the gradient
    switch (m_direction) {
        case kLeft:
            g = {travel - gw, 0, travel, gh};
            passed = {0, 0, g.left, kHeight};
            ahead = {g.right, 0, kWidth, kHeight};
            break;
        case kRight:
            g = {kWidth - travel, 0, kWidth - travel + gw, gh};
            passed = {g.right, 0, kWidth, kHeight};
            ahead = {0, 0, g.left, kHeight};
            break;
        case kTop:
            g = {0, travel - gh, gw, travel};
            passed = {0, 0, kWidth, g.top};
            ahead = {0, g.bottom, kWidth, kHeight};
            break;
        default:
            g = {0, kHeight - travel, gw, kHeight - travel + gh};
            passed = {0, g.bottom, kWidth, kHeight};
            ahead = {0, 0, kWidth, g.top};
            break;
    }
    const DirtyRect screenRect{0, 0, kWidth, kHeight};
    DirtyRect visible;
    if (!IntersectRect(&visible, g, screenRect)) {
        // Wholly off the screen: still ahead of it, or already past it.
        DirtyRect unused;
        m_weights.Fill(IntersectRect(&unused, passed, screenRect) ? 255 : 0);
        return;
    }
    // Beside a gradient narrower than the screen, the old picture stays until it has passed.
    m_weights.Fill(0);
    DirtyRect band;
    if (IntersectRect(&band, passed, screenRect))
        m_weights.FillRect(band.left, band.top, band.right - band.left, band.bottom - band.top,
                           255);
    m_weights.Blt(g.left, g.top, gw, gh, *m_gradient, 0, 0, 0);
}

void CUpdateImageCross_Direction::Update() {
    if (GetDecided()) {
        Finish();
        return;
    }
    const uint32_t now = GetTime();
    const int n = static_cast<int>(m_clock.Step(now, static_cast<uint32_t>(m_steps)));
    // Without display pixels (the plain picture mode) nothing is drawn, but the wipe still ends
    // on time instead of waiting for a click.
    const bool drawable = m_old && m_new && m_old->GetDDSurface() && m_new->GetDDSurface();
    if (drawable) {
        if (m_clock.Passed(now) == 0) {
            ShowWhole(m_screen, m_old);
            return;
        }
        PlaceGradient(n);
        MaskBlendOnto(m_screen, m_old, m_new, m_weights);
    }
    if (n == m_steps)
        Finish();
}

void CUpdateImageCross_Direction::Finish() {
    ShowWhole(m_screen, m_new);
    m_weights.Destroy();
    End();
}
