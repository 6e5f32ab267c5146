#pragma once
// The image alias table of "省略.csv": short names for pictures.
// The application creates it at start-up with the rest of its roster; its own work comes with
// the game's data tables.

#include <string_view>

class CImageAliasTable {
public:
    static constexpr const char* kClassName = "CImageAliasTable";

    // Reads the table from the data archive; until the table exists nothing is read.
    int Load(std::string_view fileName) { return 0; }
};
