#include "engine/lzss.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "engine/lzss_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The ring exactly as the format describes it, byte by byte: the yardstick for the unpacker's
// shortcuts.
size_t UnpackWithRing(const Bytes& packed, uint8_t* out, size_t size) {
    std::array<uint8_t, lzss::kRingSize> ring{};
    uint32_t r = lzss::kRingStart;
    size_t in = 0, n = 0;
    while (n < size && in < packed.size()) {
        unsigned flags = packed[in++];
        for (int bit = 0; bit < 8 && n < size; ++bit, flags >>= 1) {
            if (flags & 1) {
                if (in >= packed.size())
                    return n;
                out[n++] = ring[r] = packed[in++];
                r = (r + 1) % lzss::kRingSize;
            } else {
                if (in + 2 > packed.size())
                    return n;
                uint32_t p = packed[in] | ((packed[in + 1] & 0xF0u) << 4);
                uint32_t length = (packed[in + 1] & 0x0Fu) + 3;
                in += 2;
                for (uint32_t i = 0; i < length && n < size; ++i) {
                    out[n++] = ring[r] = ring[(p + i) % lzss::kRingSize];
                    r = (r + 1) % lzss::kRingSize;
                }
            }
        }
    }
    return n;
}

// A reference of `length` bytes to ring position `pos`.
void Ref(Bytes& s, uint32_t pos, uint32_t length) {
    s.push_back(static_cast<uint8_t>(pos));
    s.push_back(static_cast<uint8_t>(((pos >> 4) & 0xF0) | (length - 3)));
}

TEST(Lzss, ReferenceAtTheStartCopiesTheRingsZeros) {
    // Flags 0b10: a reference, then a literal. Position 0 and the write position 0xFEE itself
    // both hold zeros (not blanks) before anything is written.
    for (uint32_t pos : {0u, 0xFEEu, 0xFFFu}) {
        Bytes s = {0x02};
        Ref(s, pos, 5);
        s.push_back('x');
        Bytes out(6, 0xCC);
        ASSERT_EQ(lzss::Unpack(s, out), 6u);
        EXPECT_EQ(out, (Bytes{0, 0, 0, 0, 0, 'x'})) << pos;
    }
}

TEST(Lzss, ReferenceRepeatsWhatItHasJustWritten) {
    // "ab", then eight bytes from the first written position: the copy reads its own output.
    Bytes s = {0x03, 'a', 'b'};
    Ref(s, 0xFEE, 8);
    Bytes out(10);
    ASSERT_EQ(lzss::Unpack(s, out), 10u);
    EXPECT_EQ(std::string(out.begin(), out.end()), "ababababab");
}

TEST(Lzss, ReferencePastTheEndIsCutAndNothingBeyondIsWritten) {
    Bytes s = {0x01, 'a'};
    Ref(s, 0xFEE, 18);
    Bytes out(16, 0xCC);
    ASSERT_EQ(lzss::Unpack(s, std::span(out).first(5)), 5u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 5), "aaaaa");
    for (size_t i = 5; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xCC) << i;
}

TEST(Lzss, StreamEndingEarlyStopsAtItsLastWholeItem) {
    struct Row {
        const char* what;
        Bytes stream;
        size_t written;
    } rows[] = {
        {"nothing at all", {}, 0},
        {"flag byte only", {0xFF}, 0},
        {"three of eight literals", {0xFF, 'a', 'b', 'c'}, 3},
        {"reference missing its second byte", {0x00, 0x10}, 0},
        {"literal then half a reference", {0x01, 'a', 0x10}, 1},
    };
    for (const Row& row : rows) {
        Bytes out(32, 0xCC);
        // An exact-size copy, so that a read past the end trips the sanitizers.
        Bytes stream = row.stream;
        EXPECT_EQ(lzss::Unpack(stream, out), row.written) << row.what;
        // The part never reached is zero, not left over from earlier.
        for (size_t i = row.written; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0) << row.what;
    }
}

TEST(Lzss, ZeroSizeReadsAndWritesNothing) {
    Bytes s = {0xFF, 'a'};
    EXPECT_EQ(lzss::Unpack(s, std::span<uint8_t>()), 0u);
    EXPECT_EQ(lzss::Unpack(std::span<const uint8_t>(), std::span<uint8_t>()), 0u);
}

TEST(Lzss, AgreesWithTheRingOnRandomStreams) {
    // Random streams reach every case of the unpacker: references into the initial zeros, short
    // and long distances, overlaps, wrap-around and an end at every point of a group.
    std::mt19937 rng(1234);
    for (int round = 0; round < 400; ++round) {
        Bytes packed(rng() % 3000);
        for (uint8_t& b : packed)
            b = static_cast<uint8_t>(rng());
        // Some streams mostly references, some mostly literals.
        if (round % 3 == 0) {
            for (size_t i = 0; i < packed.size(); i += 17)
                packed[i] &= static_cast<uint8_t>(rng());
        }
        const size_t size = rng() % 20000;
        Bytes expected(size), actual(size, 0xCC);
        const size_t n = UnpackWithRing(packed, expected.data(), size);
        ASSERT_EQ(lzss::Unpack(packed, actual), n) << round;
        ASSERT_TRUE(std::equal(expected.begin(), expected.begin() + n, actual.begin())) << round;
        ASSERT_LE(n, lzss::MaxUnpackedSize(packed.size())) << round;
    }
}

TEST(Lzss, MaxUnpackedSizeIsReachedByLongestReferences) {
    // A flag byte of eight longest references per 17 bytes is the densest stream there is.
    for (size_t groups : {1u, 3u}) {
        Bytes s;
        for (size_t g = 0; g < groups; ++g) {
            s.push_back(0x00);
            for (int i = 0; i < 8; ++i)
                Ref(s, 0, 18);
        }
        Bytes out(1000);
        EXPECT_EQ(lzss::Unpack(s, out), lzss::MaxUnpackedSize(s.size()));
        EXPECT_EQ(lzss::MaxUnpackedSize(s.size()), groups * 144);
    }
    EXPECT_EQ(lzss::MaxUnpackedSize(0), 0u);
    EXPECT_EQ(lzss::MaxUnpackedSize(1), 0u);   // a flag byte alone
    EXPECT_EQ(lzss::MaxUnpackedSize(2), 1u);   // one literal
    EXPECT_EQ(lzss::MaxUnpackedSize(3), 18u);  // one reference
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(Lzss, PackedDataUnpacksByteForByte) {
    std::mt19937 rng(99);
    Bytes random(9000);
    for (uint8_t& b : random)
        b = static_cast<uint8_t>(rng());
    Bytes zeros(10000, 0);
    Bytes picture;  // rows of a gradient with a flat band, 3 bytes a pixel
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) {
            bool flat = y > 20 && y < 40;
            picture.push_back(flat ? 40 : static_cast<uint8_t>(x));
            picture.push_back(flat ? 40 : static_cast<uint8_t>(y * 4));
            picture.push_back(flat ? 120 : static_cast<uint8_t>(x + y));
        }
    }
    // The same block 4096 bytes apart: a reference of the full window's distance.
    Bytes farRepeat(4096 + 64);
    for (size_t i = 0; i < farRepeat.size(); ++i)
        farRepeat[i] = static_cast<uint8_t>(rng());
    std::copy(farRepeat.begin(), farRepeat.begin() + 64, farRepeat.end() - 64);
    std::string script;
    for (int i = 0; i < 300; ++i) {
        script +=
            "\x83\x41\x83\x8A\x83\x58\x81\x75\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x81\x76<KW>"
            "\r\n";
        script += "[label" + std::to_string(i % 7) + "]\r\n";
    }

    struct Row {
        const char* what;
        Bytes data;
    } rows[] = {
        {"empty", {}},
        {"one byte", {7}},
        {"three zeros", {0, 0, 0}},
        {"zeros", zeros},
        {"random", random},
        {"picture", picture},
        {"far repeat", farRepeat},
        {"script", Text(script)},
    };
    for (const Row& row : rows) {
        const Bytes packed = lzss::Pack(row.data);
        Bytes out(row.data.size(), 0xCC);
        ASSERT_EQ(lzss::Unpack(packed, out), row.data.size()) << row.what;
        EXPECT_EQ(out, row.data) << row.what;
        // The unpacker's ring gives the same bytes: the packer relies on nothing the format
        // does not promise.
        Bytes viaRing(row.data.size());
        EXPECT_EQ(UnpackWithRing(packed, viaRing.data(), viaRing.size()), row.data.size());
        EXPECT_EQ(viaRing, row.data) << row.what;
    }
    // Repetitive data really is packed.
    EXPECT_LT(lzss::Pack(zeros).size(), zeros.size() / 8);
    EXPECT_LT(lzss::Pack(Text(script)).size(), script.size() / 4);
}

}  // namespace
