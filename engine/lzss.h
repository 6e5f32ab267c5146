#pragma once
// The LZSS form of packed archive entries: a 4096-byte ring that starts zero-filled with its
// write position at 0xFEE; a flag byte (least significant bit first) governs each run of eight
// items; bit 1 is a literal byte, bit 0 a reference of two bytes b0, b1 to ring position
// b0 | (b1 & 0xF0) << 4 of length (b1 & 0x0F) + 3.

#include <cstddef>
#include <cstdint>
#include <span>

namespace lzss {

inline constexpr uint32_t kRingSize = 4096;
inline constexpr uint32_t kRingStart = 0xFEE;
inline constexpr uint32_t kMinMatch = 3;
inline constexpr uint32_t kMaxMatch = 18;

// The most bytes that `packedSize` packed bytes can unpack to: every flag byte followed by eight
// longest references. An entry that claims more is damaged.
uint64_t MaxUnpackedSize(uint64_t packedSize);

// Unpacks `packed` into `out` until `out` is full or the packed bytes end. A reference that runs
// past the end of `out` is cut there; nothing is read beyond `packed` nor written beyond `out`.
// Returns the number of bytes written: out.size() unless the packed bytes ended early.
size_t Unpack(std::span<const uint8_t> packed, std::span<uint8_t> out);

}  // namespace lzss
