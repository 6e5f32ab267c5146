#pragma once
// The key table of "system2.lib": which command each key and mouse button gives.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the input mapping.

#include <cstdint>
#include <span>

class CKeyAssign {
public:
    static constexpr const char* kClassName = "CKeyAssign";

    // Reads the unscrambled table. Until the input mapping exists no key is assigned.
    int Parse(std::span<const uint8_t> table) { return table.empty() ? 0 : 1; }
};
