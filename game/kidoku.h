#pragma once
// Read flags: which text waits and which choices the player has already seen, per scenario file,
// kept across plays in "sys\kidoku.dat". Skip mode passes only read text (unless the player says
// otherwise), read text can take its own colour, and read choices are marked.
//
// A wait is a tag unit equal to "<KW>" or beginning with "<TW"; a choice a tag unit beginning with
// "<SltAdd" (all without case). The number of a wait or a choice is its ordinal among the waits
// (choices) of its file, counted by where its tag begins. The runner keeps a counter of each in
// step: reposition at every file change, jump, return and load, then one step after each wait and
// each choice, so the same wait gets the same number whatever path led to it.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/file_source.h"

class CKidoku {
public:
    // The flags' file in the "sys\" folder.
    static constexpr char kFileName[] = "kidoku.dat";

    struct FileRecord {
        std::string name;                  // as the script archive names it
        int firstLine = 0;                 // waits of the scenario files before this one
        std::vector<uint8_t> lineFlags;    // one per wait, 0 or 1
        std::vector<uint8_t> choiceFlags;  // one per choice
        // Where each wait and each choice tag begins, ascending: repositioning is a binary
        // search instead of a rescan of the file.
        std::vector<uint32_t> linePositions;
        std::vector<uint32_t> choicePositions;

        int LineCount() const { return static_cast<int>(lineFlags.size()); }
        int ChoiceCount() const { return static_cast<int>(choiceFlags.size()); }
    };

    // Files of the script archive that hold scenario: no extension or "txt", except "ver.txt".
    static bool IsScenarioFile(std::string_view name);
    static bool IsLineUnit(std::string_view unit);
    static bool IsChoiceUnit(std::string_view unit);

    // One record per scenario file with at least one wait or choice, in the order of `names`,
    // which must be the script archive's name-map order: "kidoku.dat" matches records by that
    // order. Every flag clear. 0 when no file has a wait or a choice.
    int Build(std::span<const std::string> names, const game::ArchiveReader& readScript);
    void Clear();
    // The script archive could not be opened: no record can be matched to the stored file, so
    // it is neither read nor replaced (a disc left out must not cost the player the flags).
    // Every flag stays clear until the next Build.
    void HoldStoredFile();

    // "sys\`name`" below the game folder. A missing file leaves every flag clear and gives 1;
    // a file written for another number of scenario files, or a broken one, is logged, leaves
    // every flag clear and gives 0.
    int Load(const std::filesystem::path& base, std::string_view name, const game::ErrorLog& log);
    int LoadFromBytes(std::span<const uint8_t> bytes, std::string_view detail,
                      const game::ErrorLog& log);
    // Writes the file atomically; 0 (and a line in the log) when it cannot be written, and the
    // previous file is then kept. While the stored file is held nothing is read or written and
    // both answer 1.
    int Save(const std::filesystem::path& base, std::string_view name,
             const game::ErrorLog& log) const;
    std::vector<uint8_t> ToBytes() const;

    // Index of the record of that file (case ignored), -1 when there is none.
    int FindFile(std::string_view name) const;
    // Waits (choices) of the file whose tag begins before `limit`; -1: all of them.
    int CountLines(std::string_view file, int limit) const;
    int CountChoices(std::string_view file, int limit) const;

    // Makes `file` current when it is another file (counters from 0), then sets both counters
    // to the waits and choices before `position`. A file without a record becomes current with
    // nothing to mark; the result is then 0.
    int SelectFile(std::string_view file, int position);
    // Loading a saved game and returning from a call: both counters follow the position.
    int SetLinePosition(std::string_view file, int position) { return SelectFile(file, position); }

    void NextLine() { ++currentLine_; }
    void NextChoice() { ++currentChoice_; }
    int CurrentLine() const { return currentLine_; }
    // The number a choice command gives the choice it defines, and the one MarkChoiceRead is
    // later called with when the player takes it.
    int CurrentChoice() const { return currentChoice_; }

    int MarkLineRead();
    int MarkChoiceRead(int n);
    int IsLineRead() const;
    int IsChoiceRead() const;

    int FileCount() const { return static_cast<int>(files_.size()); }
    const FileRecord& File(int index) const { return files_[index]; }
    std::string_view CurrentFileName() const { return currentName_; }

private:
    FileRecord* Current();
    const FileRecord* Current() const;
    void ClearFlags();

    std::vector<FileRecord> files_;
    int currentFile_ = -1;
    int currentLine_ = 0;
    int currentChoice_ = 0;
    std::string currentName_;
    bool storedFileHeld_ = false;
};
