/*
 * Checks the row kernels at two levels: each vector set against the reference set, then the
 * reference set against rows worked out by hand. The first test feeds both sets identical random
 * rows and compares whole output buffers, so it shows only that they agree. The second pins the
 * 8-byte group rule with literal results, and the third ties TableBlend to rule::Table, the
 * formula the second test also uses for its tail bytes. An error shared by the reference and
 * vector kernels can therefore show only in the second test.
 */
#include "engine/blit/kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/blit/blend_tables.h"
#include "engine/blit/rules.h"

namespace blit {
namespace {

// Weights as blits meet them: runs of 0 and of 255 (the group shortcuts) between mixed values.
std::vector<uint8_t> Weights(std::mt19937& rng, size_t n) {
    // Kinds 2 and 3 both give random bytes, so about half the runs are mixed. Runs last 1 to 40
    // bytes; one of 15 or more covers a whole aligned group of 8 wherever it starts, while shorter
    // ones leave groups partly 0 or 255.
    std::vector<uint8_t> w(n);
    for (size_t i = 0; i < n;) {
        const int kind = static_cast<int>(rng() % 4);
        const size_t run = 1 + rng() % 40;
        for (size_t k = 0; k < run && i < n; ++k, ++i) {
            w[i] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(rng());
        }
    }
    return w;
}

std::vector<uint8_t> Bytes(std::mt19937& rng, size_t n) {
    std::vector<uint8_t> b(n);
    for (auto& v : b)
        v = static_cast<uint8_t>(rng());
    return b;
}

// The field kernels read 16-bit weights, so each byte weight goes through rule::Widen and both
// forms describe the same row.
std::vector<uint16_t> FieldWeights(const std::vector<uint8_t>& w) {
    std::vector<uint16_t> out(w.size());
    for (size_t i = 0; i < w.size(); ++i)
        out[i] = static_cast<uint16_t>(rule::Widen(w[i]));
    return out;
}

// Every kernel of every vector set against the reference, on rows of every length up to 70
// elements (all vector bodies and tails) at odd offsets, in place and into a separate row.
TEST(RowKernels, VectorSetsMatchTheReferenceBitForBit) {
    const RowKernels& ref = ReferenceKernels();
    // A fixed seed with mt19937 gives the same rows on each run, so a failing length and offset
    // can be reproduced. Adding or moving a draw changes all the rows after it.
    std::mt19937 rng(20240611);
    for (KernelSet set : AvailableKernelSets()) {
        // Comparing the reference with itself would prove nothing.
        if (set == KernelSet::kReference)
            continue;
        const RowKernels& k = *KernelsOf(set);
        for (int n = 0; n <= 70; ++n) {
            for (int offset : {0, 1, 3}) {
                for (bool inPlace : {true, false}) {
                    SCOPED_TRACE(std::string(k.name) + " n=" + std::to_string(n) + " offset=" +
                                 std::to_string(offset) + (inPlace ? " in place" : ""));
                    // Sized for the widest calls, n * 4 bytes. Calls that take n * 3 leave n bytes
                    // behind their output, which must come out unchanged. With n = 0 the kernels
                    // are still called and must write nothing.
                    const size_t bytes = static_cast<size_t>(n) * 4 + offset;
                    const auto a = Bytes(rng, bytes), b = Bytes(rng, bytes),
                               out0 = Bytes(rng, bytes);
                    const auto w = Weights(rng, bytes);
                    const auto fw = FieldWeights(w);
                    const int g = static_cast<int>(rng() % 256);
                    // Runs one kernel from both sets on equal starting rows. In place, the first
                    // input is the output row itself, so each set needs its own copy: the
                    // reference call has already overwritten its input when the vector call
                    // starts. The comparison covers the full buffers, including the bytes before
                    // the offset and after the row, so a stray write there fails too.
                    const auto run = [&](auto&& call) {
                        std::vector<uint8_t> want = inPlace ? a : out0, got = want;
                        const uint8_t* aw = inPlace ? want.data() : a.data();
                        const uint8_t* ag = inPlace ? got.data() : a.data();
                        call(ref, want.data() + offset, aw + offset);
                        call(k, got.data() + offset, ag + offset);
                        return want == got;
                    };
                    const uint8_t* bp = b.data() + offset;
                    const uint8_t* wp = w.data() + offset;
                    EXPECT_TRUE(run([&](const RowKernels& s, uint8_t* o, const uint8_t* ap) {
                        s.groupBytes(o, ap, bp, wp, n * 3);
                    })) << "groupBytes";
                    EXPECT_TRUE(run([&](const RowKernels& s, uint8_t* o, const uint8_t* ap) {
                        s.groupPixels4(o, ap, bp, wp, n);
                    })) << "groupPixels4";
                    EXPECT_TRUE(run([&](const RowKernels& s, uint8_t* o, const uint8_t* ap) {
                        s.mulBytes(o, ap, bp, wp, n * 3);
                    })) << "mulBytes";
                    EXPECT_TRUE(run([&](const RowKernels& s, uint8_t* o, const uint8_t* ap) {
                        s.mulPixels4(o, ap, bp, wp, n);
                    })) << "mulPixels4";
                    EXPECT_TRUE(run([&](const RowKernels& s, uint8_t* o, const uint8_t* ap) {
                        s.mulConst(o, ap, bp, g, n * 4);
                    })) << "mulConst";
                    EXPECT_TRUE(run([&](const RowKernels& s, uint8_t* o, const uint8_t* ap) {
                        s.tableBytes(o, ap, bp, wp, n * 3);
                    })) << "tableBytes";
                    EXPECT_TRUE(run([&](const RowKernels& s, uint8_t* o, const uint8_t* ap) {
                        s.tablePixels4(o, ap, bp, wp, n);
                    })) << "tablePixels4";
                    // Full opacity (256) makes the weight-255 runs that take shortcuts.
                    for (int opacity : {g + 1, 256}) {
                        EXPECT_TRUE(run([&](const RowKernels& s, uint8_t* o, const uint8_t* ap) {
                            s.fadeColour4(o, ap, bp, wp, opacity, n);
                        })) << "fadeColour4 "
                            << opacity;
                        // The first input is ignored here: the output depends on wp and opacity,
                        // and wp never aliases the output, even in the in-place rounds.
                        EXPECT_TRUE(run([&](const RowKernels& s, uint8_t* o, const uint8_t*) {
                            s.opacityWeights(o, wp, opacity, n * 4);
                        })) << "opacityWeights "
                            << opacity;
                    }
                    EXPECT_TRUE(run([&](const RowKernels& s, uint8_t* o, const uint8_t* ap) {
                        s.tableConst(o, ap, bp, g, n * 4);
                    })) << "tableConst";
                    // n * 2 elements of 16 bits fill the same n * 4 bytes. Only the pixel rows are
                    // shifted by the offset; the weights are read from fw's start, because
                    // shifting them by an odd byte count would misalign the uint16_t pointer.
                    EXPECT_TRUE(run([&](const RowKernels& s, uint8_t* o, const uint8_t* ap) {
                        s.fields565(o, ap, bp, fw.data(), n * 2);
                    })) << "fields565";
                    EXPECT_TRUE(run([&](const RowKernels& s, uint8_t* o, const uint8_t* ap) {
                        s.fields555(o, ap, bp, fw.data(), n * 2);
                    })) << "fields555";
                    EXPECT_TRUE(run([&](const RowKernels& s, uint8_t* o, const uint8_t* ap) {
                        s.fieldsConst565(o, ap, bp, g + 1, n * 2);
                    })) << "fieldsConst565";
                    EXPECT_TRUE(run([&](const RowKernels& s, uint8_t* o, const uint8_t* ap) {
                        s.fieldsConst555(o, ap, bp, g, n * 2);
                    })) << "fieldsConst555";
                    // Keyed copies, with keys planted in the source.
                    std::vector<uint8_t> keyed = b;
                    // Low byte first, E0 07 reads as the 16-bit key 0x07E0. Every third pixel is
                    // planted, so keys fall at changing places within a vector.
                    for (int p = 0; p + 1 < n * 2; p += 3)
                        keyed[offset + 2 * p] = 0xE0, keyed[offset + 2 * p + 1] = 0x07;
                    // Runs second and overwrites part of the 16-bit planting: of 16-bit pixels 0,
                    // 3, 6 and 9, only 3 and 6 still hold 0x07E0 in a long row. Byte 3 of each
                    // 4-byte key keeps what it held, so keys come with differing fourth bytes.
                    for (int p = 0; p < n; p += 2) {
                        keyed[offset + 4 * p] = 0, keyed[offset + 4 * p + 1] = 255,
                                           keyed[offset + 4 * p + 2] = 0;
                    }
                    EXPECT_TRUE(run([&](const RowKernels& s, uint8_t* o, const uint8_t*) {
                        s.keyCopy16(o, keyed.data() + offset, 0x07E0, n * 2);
                    })) << "keyCopy16";
                    EXPECT_TRUE(run([&](const RowKernels& s, uint8_t* o, const uint8_t*) {
                        s.keyCopy8888(o, keyed.data() + offset, n);
                    })) << "keyCopy8888";
                }
            }
        }
    }
}

// The reference kernels themselves, on hand-made rows where the group rule shows.
TEST(RowKernels, GroupRuleKeepsTakesOrBlendsWholeGroups) {
    const RowKernels& k = ReferenceKernels();
    // 20 bytes: group 0 all weight 0, group 1 all 255, then 4 tail bytes.
    std::vector<uint8_t> a(20, 100), b(20, 200), w(20, 0);
    for (int i = 8; i < 16; ++i)
        w[i] = 255;
    for (int i = 16; i < 20; ++i)
        w[i] = 128;
    std::vector<uint8_t> out = a;
    k.groupBytes(out.data(), out.data(), b.data(), w.data(), 20);
    // Output and first input are the same row, so keeping a group means its 100s survive. The tail
    // bytes blend one by one by the table rule.
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[8], 200);
    EXPECT_EQ(out[16], rule::Table(200, 100, 128));

    // One weight of 255 in an otherwise transparent group: the whole group takes M, so even
    // the weight-0 bytes lose a unit.
    std::fill(w.begin(), w.end(), 0);
    w[3] = 255;
    out = a;
    k.groupBytes(out.data(), out.data(), b.data(), w.data(), 16);
    // Here 25500 >> 8 is 99, not 100, and 51000 >> 8 is 199, not 200. Group 1 has only zero
    // weights, so it keeps exactly 100.
    EXPECT_EQ(out[0], (255 * 100) >> 8);
    EXPECT_EQ(out[3], (255 * 200) >> 8);
    EXPECT_EQ(out[8], 100);
}

// The scalar paths blend through the engine's tables, the vector kernels by arithmetic: the two
// must be the same rule.
TEST(BlendTables, TableBlendIsTheArithmeticRule) {
    // Steps of 3 and 5 both divide 255, so the extremes 0 and 255 are reached for source and
    // destination while every weight is tried. ASSERT stops at the first mismatch instead of
    // reporting thousands.
    for (int s = 0; s < 256; s += 3) {
        for (int d = 0; d < 256; d += 5) {
            for (int a = 0; a < 256; ++a)
                ASSERT_EQ(TableBlend(s, d, a), rule::Table(s, d, a));
        }
    }
}

}  // namespace
}  // namespace blit
