#pragma once
// The settings-and-globals state of the scene: the option block, the CG-seen bits and the global
// script variables, kept across plays in "sys\option.dat". Neither comes from a save: the file is
// written before every save and load and read again afterwards.
//
// "option.dat", little-endian, no header:
//   int a, int b                                   integer and string variable counts
//   a x 48:  int row; char name[32]; int value; int min; int max
//   b x 292: int row; char name[32]; char value[256]
//   180: the option block; 126: the CG-seen bits
// Every variable is written; only the global ones ("G_") are read back.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "game/file_source.h"
#include "game/option_block.h"

class CEventCgList;
class CVariableList;

class CSystemData {
public:
    static constexpr int kCgCount = 1000;  // pictures of the event-CG list that have a bit
    static constexpr size_t kCgBytes = 126;
    static constexpr size_t kNumRecordSize = 48;
    static constexpr size_t kStrRecordSize = 292;

    // The settings file in the "sys\" folder.
    static constexpr char kFileName[] = "option.dat";

    explicit CSystemData(CVariableList& variables) : variables_(variables) {}

    OptionBlock& Options() { return options_; }
    const OptionBlock& Options() const { return options_; }
    void ResetOptions() { options_.Reset(); }

    // Picture `index` of the event-CG list: bit index % 8 (least significant first) of byte
    // index / 8. Indexes outside 0..999 are never seen.
    int IsCgSeen(int index) const;
    // The picture `name` by its place in the event-CG list `list`; 0 when it is not listed.
    int IsCgSeen(std::string_view name, const CEventCgList& list) const;
    void SetCgSeen(int index);
    const std::array<uint8_t, kCgBytes>& CgSeen() const { return cgSeen_; }

    // The variables as "variable.csv" declares them (a new play starts from them); 1, or 0 when
    // the table cannot be read. Until a table is read again, the variable records of the
    // settings file are then kept as the file holds them and written back unchanged: a damaged
    // data archive must not cost the player the globals.
    int LoadVariables(const game::ArchiveReader& readData);

    // At start-up: the default options, the variables from "variable.csv", then "option.dat".
    // The caller applies the display mode and the volumes from the options afterwards.
    void InitSystemData(const game::ArchiveReader& readData, const std::filesystem::path& base,
                        const game::ErrorLog& log);

    // Writes "sys\`name`" atomically; 0 (and a line in the log) when it cannot be written, and
    // the previous file is then kept.
    int WriteSystemData(const std::filesystem::path& base, std::string_view name,
                        const game::ErrorLog& log) const;
    std::vector<uint8_t> ToBytes() const;

    // Reads "sys\`name`": the global variables by name (value only, clamped to the range that
    // "variable.csv" declares; names it does not declare are passed over), the options and the
    // CG-seen bits. The file's own counts say how much is read; bytes after the CG-seen bits are
    // ignored. 0 when the file is missing or broken (shorter than its counts say): then nothing
    // changes, and a broken file is logged.
    int ReadSystemData(const std::filesystem::path& base, std::string_view name,
                       const game::ErrorLog& log);
    int ReadFromBytes(std::span<const uint8_t> bytes, std::string_view detail,
                      const game::ErrorLog& log);

private:
    // The variable records of the settings file as they stand, for a run without a variable
    // table.
    struct StoredVariables {
        int32_t numCount = 0;
        int32_t strCount = 0;
        std::vector<uint8_t> records;
    };

    CVariableList& variables_;
    bool variablesMissing_ = false;
    std::optional<StoredVariables> storedVariables_;
    OptionBlock options_;
    std::array<uint8_t, kCgBytes> cgSeen_{};
};
