#include "engine/lzss_encoder.h"

#include <algorithm>

#include "engine/lzss.h"

namespace lzss {

namespace {

constexpr int kHashBits = 15;
constexpr int kChainLimit = 128;
constexpr int32_t kNone = -1;

// Writes items behind their flag bytes, eight items to a flag byte.
class ItemWriter {
public:
    explicit ItemWriter(std::vector<uint8_t>& out) : out_(out) {}

    void Literal(uint8_t byte) {
        Flag(true);
        out_.push_back(byte);
    }
    void Reference(uint32_t ringPos, size_t length) {
        Flag(false);
        out_.push_back(static_cast<uint8_t>(ringPos));
        out_.push_back(static_cast<uint8_t>(((ringPos >> 4) & 0xF0) | (length - kMinMatch)));
    }

private:
    void Flag(bool literal) {
        if (bit_ == 8) {
            flagIndex_ = out_.size();
            out_.push_back(0);
            bit_ = 0;
        }
        if (literal)
            out_[flagIndex_] |= static_cast<uint8_t>(1u << bit_);
        ++bit_;
    }

    std::vector<uint8_t>& out_;
    size_t flagIndex_ = 0;
    int bit_ = 8;
};

}  // namespace

std::vector<uint8_t> Pack(std::span<const uint8_t> data) {
    // The stream as the unpacker's ring sees it: the ring's zeros up to the first write position,
    // then the data, so that stream position v is ring position v % 4096 and references may
    // reach back into the initial zeros.
    std::vector<uint8_t> stream(kRingStart + data.size(), 0);
    std::copy(data.begin(), data.end(), stream.begin() + kRingStart);
    const size_t end = stream.size();

    std::vector<int32_t> head(size_t{1} << kHashBits, kNone);
    // Older positions of the same hash; one window deep is all a reference can reach.
    std::vector<int32_t> previous(kRingSize, kNone);
    auto hashAt = [&](size_t v) {
        uint32_t key = stream[v] | (stream[v + 1] << 8) | (stream[v + 2] << 16);
        return (key * 2654435761u) >> (32 - kHashBits);
    };
    auto insert = [&](size_t v) {
        if (v + kMinMatch > end)
            return;
        uint32_t h = hashAt(v);
        previous[v & (kRingSize - 1)] = head[h];
        head[h] = static_cast<int32_t>(v);
    };
    for (size_t v = 0; v < kRingStart; ++v)
        insert(v);

    std::vector<uint8_t> out;
    out.reserve(data.size() + data.size() / 8 + 16);
    ItemWriter writer(out);
    size_t v = kRingStart;
    while (v < end) {
        const size_t maxLength = std::min<size_t>(kMaxMatch, end - v);
        size_t bestLength = 0;
        size_t bestPos = 0;
        if (maxLength >= kMinMatch) {
            int32_t candidate = head[hashAt(v)];
            for (int steps = kChainLimit; candidate != kNone && steps > 0; --steps) {
                const size_t c = static_cast<size_t>(candidate);
                if (v - c > kRingSize)
                    break;
                if (stream[c + bestLength] == stream[v + bestLength]) {
                    size_t length = 0;
                    while (length < maxLength && stream[c + length] == stream[v + length])
                        ++length;
                    if (length > bestLength) {
                        bestLength = length;
                        bestPos = c;
                        if (length == maxLength)
                            break;
                    }
                }
                const int32_t next = previous[c & (kRingSize - 1)];
                if (next >= candidate)
                    break;  // the slot was reused by a newer position
                candidate = next;
            }
        }
        if (bestLength >= kMinMatch) {
            writer.Reference(static_cast<uint32_t>(bestPos & (kRingSize - 1)), bestLength);
            for (size_t k = 0; k < bestLength; ++k)
                insert(v + k);
            v += bestLength;
        } else {
            writer.Literal(stream[v]);
            insert(v);
            ++v;
        }
    }
    return out;
}

}  // namespace lzss
