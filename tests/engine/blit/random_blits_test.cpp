// Every blit on random pictures and random rectangles, many far outside the surfaces: nothing is
// read or written outside the views (the surfaces are sized exactly, so AddressSanitizer sees any
// overrun, and row padding holds a sentinel), nothing changes outside the reported rectangle,
// and every vector kernel set gives the reference kernels' bytes.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "engine/blit/blitters.h"
#include "engine/blit/kernels.h"
#include "engine/blit/pixel_ops.h"
#include "engine/blit/scaled_blits.h"
#include "engine/math_table.h"
#include "tests/engine/blit/blit_test_support.h"

namespace blit {
namespace {

using test::ScopedMmx;
using test::TestSurface;

// Mostly over the surfaces (up to 40 x 24), now and then far outside them.
int Coord(std::mt19937& rng, int extent) {
    // A quarter of the draws are extreme: near INT_MAX or INT_MIN, where plain int sums and
    // differences can overflow, or up to a thousand million either side of zero. The rest run from
    // half an extent before the surface to its far edge: extent 40 gives -20 to 40.
    switch (rng() % 12) {
        case 0:
            return INT_MAX - static_cast<int>(rng() % 100);
        case 1:
            return INT_MIN + static_cast<int>(rng() % 100);
        case 2:
            return static_cast<int>(rng() % 2000000000) - 1000000000;
        default:
            return static_cast<int>(rng() % (extent * 3 / 2 + 1)) - extent / 2;
    }
}

int Size(std::mt19937& rng, int extent) {
    // Sizes are huge, negative or zero in a quarter of the draws; the others run from 1 to extent
    // + 8, so a rectangle starting at 0 can still reach past the far edge.
    switch (rng() % 12) {
        case 0:
            return INT_MAX - static_cast<int>(rng() % 100);
        case 1:
            return -static_cast<int>(rng() % 50);
        case 2:
            return 0;
        default:
            return 1 + static_cast<int>(rng() % (extent + 8));
    }
}

TestSurface RandomSurface(std::mt19937& rng, int format, bool withAlpha = true) {
    TestSurface s(format, 1 + static_cast<int>(rng() % 40), 1 + static_cast<int>(rng() % 24),
                  withAlpha, static_cast<int>(rng() % 3) * 3);
    s.Randomize(rng);
    return s;
}

// One random call: its surfaces and numbers, drawn once and replayed on copies.
struct Case {
    TestSurface dst, src, from;
    std::vector<uint8_t> map;
    int mapW, mapH;
    bool self;  // the source is the destination
    int n[12];

    // A map with no bytes goes in as an empty view. Views are built at the moment of the call, so
    // a copied Case points into its own buffers.
    PlaneView Map() { return map.empty() ? PlaneView{} : PlaneView{map.data(), mapW, mapH, mapW}; }
    SurfaceView Src() { return self ? dst.View() : src.View(); }
};

Case MakeCase(std::mt19937& rng, int format) {
    // Braces evaluate left to right, so the surfaces are drawn in the order dst, src, from. About
    // one source in eight lacks an alpha plane, and in one case in five the source is the
    // destination itself.
    Case c{RandomSurface(rng, format),
           RandomSurface(rng, format, rng() % 8 != 0),
           RandomSurface(rng, format),
           {},
           0,
           0,
           rng() % 5 == 0,
           {}};
    c.mapW = static_cast<int>(rng() % 44);
    c.mapH = static_cast<int>(rng() % 28);
    c.map.resize(static_cast<size_t>(c.mapW) * c.mapH);
    // A third of the bytes are forced to 255, the value that protects a pixel in the masked
    // stretch and rotation; evenly random bytes would hit it once in 256.
    for (auto& v : c.map)
        v = static_cast<uint8_t>(rng() % 3 == 0 ? 255 : rng());
    // Destination x, w, y, h, then source x, angle or zoom, source y, then spare numbers.
    c.n[0] = Coord(rng, c.dst.Width());
    c.n[1] = Size(rng, c.dst.Width());
    c.n[2] = Coord(rng, c.dst.Height());
    c.n[3] = Size(rng, c.dst.Height());
    c.n[4] = Coord(rng, c.src.Width());
    c.n[5] = static_cast<int>(rng());
    c.n[6] = Coord(rng, c.src.Height());
    for (int i = 7; i < 12; ++i)
        c.n[i] = static_cast<int>(rng());
    return c;
}

int Zoom(int v) {
    // Clearing the sign bit keeps the remainder from being negative. Two in six give 1024, the
    // one-to-one zoom, one in six passes v through with its sign, and the rest give 0 to 4095: -1
    // becomes 1024, 8 stays 8, 1000 stays 1000.
    switch ((v & 0x7FFFFFFF) % 6) {
        case 0:
        case 1:
            return 1024;
        case 2:
            return v;
        default:
            return (v & 0x7FFFFFFF) % 4096;
    }
}

float Scale(int v) {
    // 3 lies below the smallest random scale, 4, and near the 3.5 for which RotateBlt returns 1 in
    // its own tests; 1.0e7 magnifies by almost ten thousand. The rest are 4 to 4099: 8 gives 12.
    switch ((v & 0x7FFFFFFF) % 5) {
        case 0:
            return 1024.0f;
        case 1:
            return 3.0f;
        case 2:
            return 1.0e7f;
        default:
            return static_cast<float>(4 + (v & 0x7FFFFFFF) % 4096);
    }
}

// run may change its Case freely, since each kernel set works on its own copy. Ops with
// reportsRect false leave the rectangle alone.
struct Op {
    const char* name;
    bool reportsRect;  // nothing outside `drawn` may change
    std::function<void(Case&, Rect*)> run;
};

std::vector<Op> Ops() {
    using C = Case;
    // The ops share one random stream in list order, so adding, removing or moving an entry
    // changes the cases of whatever runs after it. The numbers are stored as x, w, y, h, which is
    // why calls taking x, y, w, h read n[0], n[2], n[1], n[3].
    return {
        {"BitBlt opaque", true,
         [](C& c, Rect* r) {
             BitBlt(c.dst.View(), c.n[0], c.n[2], c.n[1], c.n[3], c.Src(), c.n[4], c.n[6], 0, r);
         }},
        {"BitBlt keyed", true,
         [](C& c, Rect* r) {
             BitBlt(c.dst.View(), c.n[0], c.n[2], c.n[1], c.n[3], c.Src(), c.n[4], c.n[6], 1, r);
         }},
        {"BitBlt alpha", true,
         [](C& c, Rect* r) {
             BitBlt(c.dst.View(), c.n[0], c.n[2], c.n[1], c.n[3], c.Src(), c.n[4], c.n[6], 2, r);
         }},
        {"BitBltAlpha", true,
         [](C& c, Rect* r) {
             BitBltAlpha(c.dst.View(), c.n[0], c.n[2], c.n[1], c.n[3], c.Src(), c.n[4], c.n[6],
                         c.n[5] & 0xFF, r);
         }},
        {"BlendBlt", true,
         [](C& c, Rect* r) {
             // Every third case or so blends from the destination itself; with self set, all three
             // surfaces are then the same memory.
             SurfaceView from = c.n[7] % 3 == 0 ? c.dst.View() : c.from.View();
             BlendBlt(c.dst.View(), from, c.n[0], c.n[2], c.n[1], c.n[3], c.Src(), c.n[4], c.n[6],
                      c.n[5] & 0xFF, nullptr, r);
         }},
        {"MaskBlend", true,
         [](C& c, Rect* r) { MaskBlend(c.dst.View(), c.from.View(), c.Src(), c.Map(), r); }},
        {"DrawLightLine", false,
         [](C& c, Rect*) {
             DrawLightLine(c.dst.View(), c.n[0], c.n[2], c.n[4], c.n[6], c.n[5] & 0xFF);
         }},
        {"DrawLightLineMasked", false,
         [](C& c, Rect*) {
             DrawLightLineMasked(c.dst.View(), c.n[0], c.n[1], c.n[2], c.n[3], 200, c.Map());
         }},
        {"FillRectAlpha", true,
         [](C& c, Rect* r) {
             FillRectAlpha(c.dst.View(), c.n[0], c.n[2], c.n[1], c.n[3], c.n[5] & 0xFF, 10, 200, 30,
                           r);
         }},
        {"ScreenBlt", true,
         [](C& c, Rect* r) {
             ScreenBlt(c.dst.View(), c.n[0], c.n[2], c.n[1], c.n[3], c.Src(), c.n[4], c.n[6], r);
         }},
        {"KeyRecolorBlt", true,
         [](C& c, Rect* r) {
             KeyRecolorBlt(c.dst.View(), c.n[0], c.n[2], c.n[1], c.n[3], c.Src(), c.n[4], c.n[6], 1,
                           2, 3, r);
         }},
        {"Noise", false,
         [](C& c, Rect*) {
             // The noise state carries over from call to call. Setting it before each run makes
             // every kernel set start from the same point, without which their pictures could not
             // be expected to match.
             SetNoiseState(7);
             Noise(c.dst.View(), c.n[0], c.n[2], c.n[1], c.n[3]);
         }},
        {"DrawPlaneGrey", true,
         [](C& c, Rect* r) {
             DrawPlaneGrey(c.dst.View(), c.n[0], c.n[2], c.n[1], c.n[3], c.Map(), c.n[4], c.n[6],
                           r);
         }},
        {"Invert", false, [](C& c, Rect*) { Invert(c.dst.View()); }},
        {"ZoomAlphaBlt", false,
         [](C& c, Rect*) { ZoomAlphaBlt(c.dst.View(), c.n[0], c.n[2], c.Src(), Zoom(c.n[5])); }},
        {"ZoomBlendBlt", false,
         [](C& c, Rect*) {
             // The opacity is kept within 1 to 255, because ZoomBlendBlt draws nothing for other
             // values; the low bit of n[9] turns screen mode on or off.
             ZoomBlendBlt(c.dst.View(), c.n[0], c.n[2], c.Src(), c.n[4], c.n[6], c.n[1], c.n[3],
                          Zoom(c.n[5]), 1 + (c.n[7] & 0x7FFFFFFF) % 255, c.n[9] & 1);
         }},
        {"StretchAddBlt", false,
         [](C& c, Rect*) { StretchAddBlt(c.dst.View(), c.n[0], c.n[2], c.n[1], c.n[3], c.Src()); }},
        {"StretchAddBltMasked", false,
         [](C& c, Rect*) {
             StretchAddBltMasked(c.dst.View(), c.n[0], c.n[2], c.n[1], c.n[3], c.Src(), c.Map());
         }},
        {"RotateBlt", false,
         [](C& c, Rect*) {
             RotateBlt(c.dst.View(), c.n[0], c.n[2], c.Src(), c.n[4], c.n[6], c.n[1] % 100,
                       c.n[3] % 100, c.n[5], Scale(c.n[7]));
         }},
        {"RotateBltMasked", false,
         [](C& c, Rect*) {
             RotateBltMasked(c.dst.View(), c.n[0], c.n[2], c.Src(), c.n[4], c.n[6], c.n[1] % 100,
                             c.n[3] % 100, c.n[5], Scale(c.n[7]), c.Map());
         }},
    };
}

// Restores the kernel set that was active.
class KernelGuard {
public:
    KernelGuard() : saved_(&Kernels()) {}
    ~KernelGuard() {
        // UseKernels takes a KernelSet but only the table's address was kept, so the set is found
        // by comparing addresses. As a destructor this also runs when a failed ASSERT leaves the
        // test early.
        for (KernelSet s : AvailableKernelSets()) {
            if (KernelsOf(s) == saved_)
                UseKernels(s);
        }
    }

private:
    const RowKernels* saved_;
};

bool SameOutside(TestSurface& before, TestSurface& after, const Rect& r) {
    for (int y = 0; y < before.Height(); ++y) {
        for (int x = 0; x < before.Width(); ++x) {
            // The rectangle is half open: x = 3, w = 2 covers columns 3 and 4. With w or h at 0
            // nothing is inside, so the whole picture has to be unchanged.
            const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (!inside && before.Get(x, y) != after.Get(x, y))
                return false;
        }
    }
    return true;
}

TEST(RandomBlits, StayInsideTheirViewsAndAgreeAcrossKernelSets) {
    if (!g_MathTable().IsBuilt())
        g_MathTable().Build(16, 16, "no such cache");
    KernelGuard guard;
    const std::vector<KernelSet> sets = AvailableKernelSets();
    std::mt19937 rng(1987);
    for (int format : test::kFormatsAndPicture) {
        for (const Op& op : Ops()) {
            for (int iteration = 0; iteration < 400; ++iteration) {
                const Case original = MakeCase(rng, format);
                // Drawn once per case, outside the kernel loop, so that sets are compared only
                // under the same setting.
                const bool mmx = rng() % 2 == 0;
                ScopedMmx force(mmx);
                std::optional<Case> first;
                for (KernelSet set : sets) {
                    UseKernels(set);
                    Case c = original;
                    Rect drawn;
                    op.run(c, &drawn);
                    SCOPED_TRACE(std::string(op.name) + " format " + std::to_string(format) +
                                 " iteration " + std::to_string(iteration) + " kernels " +
                                 KernelsOf(set)->name + (mmx ? " extension" : " plain") +
                                 (c.self ? " self" : ""));
                    ASSERT_TRUE(c.dst.PaddingIntact());
                    ASSERT_EQ(c.src.Bytes(), original.src.Bytes());
                    ASSERT_EQ(c.from.Bytes(), original.from.Bytes());
                    if (op.reportsRect) {
                        Case before = original;
                        ASSERT_TRUE(SameOutside(before.dst, c.dst, drawn));
                    }
                    // The first set in the list becomes the yardstick for the others, compared in
                    // colour and alpha alike. c is moved from here and not used again in this
                    // round.
                    if (!first) {
                        first = std::move(c);
                    } else {
                        ASSERT_EQ(c.dst.Bytes(), first->dst.Bytes());
                        ASSERT_EQ(c.dst.AlphaBytes(), first->dst.AlphaBytes());
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace blit
