#pragma once
// The script variables, declared in the table "variable.csv" of the data archive: integers that
// every assignment clamps to their range, and strings of at most 255 bytes. Names beginning with
// "G_" (without case) are global: they belong to the installation and live in the settings file,
// the others belong to one play and live in the saves.
//
// "variable.csv": one header line, then one declaration a line up to the first empty line:
// kind ("STR" for a string, anything else for an integer), name, initial value, minimum, maximum.

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "game/file_source.h"

class CViewerNumList;

struct NumVariable {
    int row = 0;                  // line of its declaration, 0 for the first behind the header
    std::array<char, 32> name{};  // not terminated when it fills all 32 bytes
    int value = 0;
    int min = 0;
    int max = 0;
};

struct StrVariable {
    int row = 0;
    std::array<char, 32> name{};
    std::array<char, 256> value{};  // terminated, at most 255 bytes of text
};

class CVariableList {
public:
    static constexpr size_t kNameSize = 32;
    // The declarations' table in the data archive.
    static constexpr char kTableName[] = "variable.csv";

    // Reads the declarations; 1 when the table was read (also when it declares nothing), 0 when
    // it cannot be read, and the list is then empty.
    int Load(const game::ArchiveReader& readData, std::string_view fileName);
    int LoadFromText(std::string_view table);
    void Release();
    // The debug variable viewer (may be null): it is given every variable a load declares and
    // every change made with `notify` 1.
    void SetViewer(CViewerNumList* viewer) { viewer_ = viewer; }

    std::span<const NumVariable> Nums() const { return nums_; }
    std::span<const StrVariable> Strs() const { return strs_; }

    // The first variable of that name, comparing at most 32 bytes without regard to case; none
    // for a name no variable bears (and for the empty name).
    const NumVariable* FindNum(std::string_view name) const;
    const StrVariable* FindStr(std::string_view name) const;

    // 0 when there is no such variable.
    int GetValue(std::string_view name) const;
    // Stores the value clamped to the variable's range (minimum first, then maximum); 0 when
    // there is no such variable. `notify` 1 tells the variable viewer the new value.
    int SetValue(std::string_view name, int value, int notify = 0);
    // Clears `buffer` and copies the value into it; 0 when there is no such variable.
    int GetString(std::string_view name, std::span<char> buffer) const;
    // Longer texts are cut at a character boundary to 255 bytes; `notify` as for SetValue.
    int SetString(std::string_view name, std::string_view text, int notify = 0);

    // A numeric script argument: the value of the integer variable of that name when there is
    // one, else the decimal number the text begins with ("5abc" is 5, "abc" is 0).
    int EvalInt(std::string_view text) const;

    static bool IsGlobalName(std::string_view name);

private:
    std::vector<NumVariable> nums_;
    std::vector<StrVariable> strs_;
    CViewerNumList* viewer_ = nullptr;
};
