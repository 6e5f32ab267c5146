#pragma once
// The packer for LZSS archive entries (see lzss.h), used by the archive tool and by tests.

#include <cstdint>
#include <span>
#include <vector>

namespace lzss {

// Packs `data` so that Unpack gives it back byte for byte. Greedy longest matches, found through
// hash chains over the 4096-byte window (the ring's initial zeros included).
std::vector<uint8_t> Pack(std::span<const uint8_t> data);

}  // namespace lzss
