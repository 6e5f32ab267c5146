#include "engine/lzss.h"

#include <algorithm>
#include <cstring>

// The unpacker keeps no ring of its own: the output is the whole history, and ring position p
// seen from write position r is the byte (r - p) back in the output, 1 to 4096 bytes back. Bytes
// further back than the start of the output are the ring's initial zeros. This reads exactly
// what the ring would hold, including a reference that repeats the bytes it has just written.

namespace lzss {

namespace {

constexpr size_t kGroupInput = 1 + 8 * 2;  // a flag byte and eight references
// Output room that lets a group copy references in whole 8-byte words without checking: seven
// longest items, then one copy of three words.
constexpr size_t kGroupOutputSlack = 7 * kMaxMatch + 24;

// How far back in the output ring position `pos` lies, seen after `written` output bytes.
inline size_t Distance(size_t written, uint32_t pos) {
    return ((kRingStart + written - pos - 1) & (kRingSize - 1)) + 1;
}

// Copies `n` bytes of a reference `distance` back, byte by byte, to output position `written`.
void CopyReference(uint8_t* out, size_t written, size_t distance, size_t n) {
    size_t i = 0;
    if (distance > written) {
        i = std::min(n, distance - written);
        std::memset(out + written, 0, i);
    }
    for (; i < n; ++i)
        out[written + i] = out[written + i - distance];
}

}  // namespace

uint64_t MaxUnpackedSize(uint64_t packedSize) {
    uint64_t groups = packedSize / kGroupInput;
    uint64_t rest = packedSize % kGroupInput;
    uint64_t max = groups * 8 * kMaxMatch;
    if (rest > 1)
        max += (rest - 1) / 2 * kMaxMatch + (rest - 1) % 2;
    return max;
}

size_t Unpack(std::span<const uint8_t> packed, std::span<uint8_t> output) {
    const uint8_t* in = packed.data();
    const uint8_t* const inEnd = in + packed.size();
    uint8_t* const begin = output.data();
    uint8_t* out = begin;
    uint8_t* const outEnd = begin + output.size();

    // Whole groups while a group can neither run out of input nor overflow the output.
    while (static_cast<size_t>(inEnd - in) >= kGroupInput &&
           static_cast<size_t>(outEnd - out) >= kGroupOutputSlack) {
        unsigned flags = *in++;
        if (flags == 0xFF) {
            std::memcpy(out, in, 8);
            in += 8;
            out += 8;
            continue;
        }
        for (int item = 0; item < 8; ++item, flags >>= 1) {
            if (flags & 1) {
                *out++ = *in++;
                continue;
            }
            const uint32_t pos = in[0] | ((in[1] & 0xF0u) << 4);
            const size_t length = (in[1] & 0x0Fu) + kMinMatch;
            in += 2;
            const size_t written = static_cast<size_t>(out - begin);
            const size_t distance = Distance(written, pos);
            if (distance >= 8 && distance <= written) {
                // Words never overlap their own source; bytes copied past `length` are
                // overwritten by the items that follow.
                const uint8_t* from = out - distance;
                std::memcpy(out, from, 8);
                std::memcpy(out + 8, from + 8, 8);
                if (length > 16)
                    std::memcpy(out + 16, from + 16, 8);
            } else {
                CopyReference(begin, written, distance, length);
            }
            out += length;
        }
    }

    // The end of the stream, every byte checked.
    while (out < outEnd && in < inEnd) {
        unsigned flags = *in++ | 0x100u;  // the marker bit leaves after eight items
        for (; flags != 1 && out < outEnd; flags >>= 1) {
            if (flags & 1) {
                if (in == inEnd)
                    break;
                *out++ = *in++;
                continue;
            }
            if (inEnd - in < 2) {
                in = inEnd;
                break;
            }
            const uint32_t pos = in[0] | ((in[1] & 0xF0u) << 4);
            const size_t length = (in[1] & 0x0Fu) + kMinMatch;
            in += 2;
            const size_t written = static_cast<size_t>(out - begin);
            const size_t n = std::min(length, static_cast<size_t>(outEnd - out));
            CopyReference(begin, written, Distance(written, pos), n);
            out += n;
        }
    }

    // A stream that ended early leaves the rest zero rather than half-copied words.
    std::fill(out, outEnd, uint8_t{0});
    return static_cast<size_t>(out - begin);
}

}  // namespace lzss
