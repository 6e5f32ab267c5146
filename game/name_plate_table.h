#pragma once
// The table of speaker name plates: the rectangle of each speaker's plate in the message
// window's name-plate picture. Nothing fills it, so every lookup finds nothing and the window
// draws its default name box.

#include <array>
#include <string_view>

struct NamePlate {
    std::array<char, 44> name{};
    int sourceX = 0, sourceY = 0, width = 0, height = 0;
};

class CNamePlateTable {
public:
    static constexpr const char* kClassName = "CNamePlateTable";

    // The plate of the speaker `name` (compared exactly), or null.
    const NamePlate* Find(std::string_view /*name*/) const { return nullptr; }
};
