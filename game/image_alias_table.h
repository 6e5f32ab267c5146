#pragma once
// The image alias table of "省略.csv" (data archive): short names by which the script's Image
// command names a picture, with an optional parts picture laid over it at an offset.

#include <array>
#include <string_view>
#include <vector>

#include "game/csv_reader.h"
#include "game/file_source.h"

struct ImageAlias {
    std::array<char, 260> alias{};
    std::array<char, 260> picture{};
    std::array<char, 260> parts{};
    int partsX = 0;
    int partsY = 0;
};

class CImageAliasTable {
public:
    static constexpr const char* kClassName = "CImageAliasTable";
    static constexpr int kMaxRows = 300;

    // The table of the application's data archive. 0 when the archive has no such file; 1 when
    // it exists, also when it cannot be read (the table then stays empty).
    int Load(std::string_view fileName);
    // The same over any reader; `exists` says whether the archive holds the file.
    int Load(std::string_view fileName, bool exists, const game::ArchiveReader& read);
    // The first row whose alias equals `alias` byte for byte (ASCII case counts), or null.
    const ImageAlias* Find(std::string_view alias) const;

    int Count() const { return static_cast<int>(rows_.size()); }

private:
    CCsvReader csv_;
    std::vector<ImageAlias> rows_;
};
