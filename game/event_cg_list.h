#pragma once
// The event pictures whose display the game records as seen ("イベントＣＧリスト.csv" of the
// data archive). A name's place in the list is its bit among the CG-seen bytes, so the order of
// the rows is part of every settings file written.

#include <array>
#include <string_view>
#include <vector>

#include "game/csv_reader.h"
#include "game/file_source.h"

class CEventCgList {
public:
    static constexpr const char* kClassName = "CEventCgList";
    static constexpr int kMaxRows = 1000;
    static constexpr size_t kNameSize = 32;
    static constexpr int kHeaderLines = 3;

    // The list of the application's data archive; 1 when it was read (the loaded flag is then
    // set).
    int LoadDefault();
    int LoadDefault(const game::ArchiveReader& read, std::string_view tableKey);
    // Reads `file` (a ".lib" unscrambled with `tableKey`): the names up to the first empty line.
    // 0 when the file cannot be read, else 1.
    int Load(std::string_view file, const game::ArchiveReader& read, std::string_view tableKey);
    // The first index whose name equals `name` without regard to ASCII case; -1 when there is
    // none or the list was not loaded.
    int Find(std::string_view name) const;

    int Count() const { return static_cast<int>(names_.size()); }
    std::string_view Name(int index) const;

private:
    int loaded_ = 0;
    std::vector<std::array<char, kNameSize>> names_;
    CCsvReader csv_;
};
