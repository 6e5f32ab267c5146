/*
 * Numbers the text waits and choices of each scenario script and keeps a read flag for each one.
 * Build scans the scripts into records and has to run before Load, because stored flags are
 * matched to records by order alone. During play SelectFile turns a script position into the two
 * counters, and the marking and asking methods work on the record it made current. Save writes the
 * flags back in the order Load expects.
 */
#include "game/kidoku.h"

#include <algorithm>
#include <array>
#include <climits>

#include "engine/byte_io.h"
#include "game/script_parser.h"
#include "platform/text.h"
#include "velmora_game/script_texts.h"

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           platform::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Number of positions before `limit`; a negative limit counts them all.
int CountBefore(const std::vector<uint32_t>& positions, int limit) {
    if (limit < 0)
        return static_cast<int>(positions.size());
    // The search stops at the first position not below `limit`, so a tag beginning exactly there
    // is not counted: positions 10, 40 and 90 with limit 40 give 1.
    const auto end =
        std::lower_bound(positions.begin(), positions.end(), static_cast<uint32_t>(limit));
    return static_cast<int>(end - positions.begin());
}

// Walks the script as the runner does and notes where each wait and each choice tag begins.
void ScanScript(std::string_view text, CKidoku::FileRecord& record) {
    TokenOptions options;
    options.reportOverflow = false;
    std::array<char, CScriptParser::kUnitSize> unit;
    for (size_t pos = 0; pos < text.size();) {
        size_t start = 0;
        // Each token is read from where the last one ended, so the starts are stored in ascending
        // order, as the binary search in CountBefore needs. An empty unit ends the scan.
        pos = CScriptParser::ReadToken(text, pos, unit, options, &start);
        const std::string_view u = platform::FieldText(unit);
        if (u.empty())
            break;
        if (CKidoku::IsLineUnit(u))
            record.linePositions.push_back(static_cast<uint32_t>(start));
        if (CKidoku::IsChoiceUnit(u)) {
            record.choicePositions.push_back(static_cast<uint32_t>(start));
        }
    }
}

}  // namespace

bool CKidoku::IsScenarioFile(std::string_view name) {
    if (platform::EqualsNoCase(name, "ver.txt"))
        return false;
    // '.' is never the second byte of a double-byte character.
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos || platform::EqualsNoCase(name.substr(dot + 1), "txt");
}

bool CKidoku::IsLineUnit(std::string_view unit) {
    return platform::EqualsNoCase(unit, "<KW>") || StartsWithNoCase(unit, "<TW");
}

bool CKidoku::IsChoiceUnit(std::string_view unit) {
    return StartsWithNoCase(unit, "<SltAdd");
}

int CKidoku::Build(std::span<const std::string> names, const game::ArchiveReader& readScript) {
    Clear();
    std::vector<uint8_t> bytes;
    int firstLine = 0;
    for (const std::string& name : names) {
        if (!IsScenarioFile(name) || !readScript(name, bytes))
            continue;
        // Positions are 32-bit in the script runner and in saves.
        if (bytes.size() >= static_cast<size_t>(INT_MAX))
            continue;
        FileRecord record;
        ScanScript(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                   record);
        if (record.linePositions.empty() && record.choicePositions.empty())
            continue;
        record.name = name;
        // Files with 3, 5 and 2 waits get 0, 3 and 8 here; skipped files add nothing.
        record.firstLine = firstLine;
        record.lineFlags.assign(record.linePositions.size(), 0);
        record.choiceFlags.assign(record.choicePositions.size(), 0);
        firstLine += record.LineCount();
        files_.push_back(std::move(record));
    }
    return files_.empty() ? 0 : 1;
}

void CKidoku::HoldStoredFile() {
    Clear();
    // Set after Clear, which resets the hold.
    storedFileHeld_ = true;
}

void CKidoku::Clear() {
    storedFileHeld_ = false;
    files_.clear();
    currentFile_ = -1;
    currentLine_ = 0;
    currentChoice_ = 0;
    // The name has to go with the records: SelectFile looks a file up only when its name differs
    // from this one, so selecting the same file after a rebuild would otherwise skip the lookup
    // and stay without a record.
    currentName_.clear();
}

void CKidoku::ClearFlags() {
    for (FileRecord& f : files_) {
        std::fill(f.lineFlags.begin(), f.lineFlags.end(), 0);
        std::fill(f.choiceFlags.begin(), f.choiceFlags.end(), 0);
    }
}

int CKidoku::Load(const std::filesystem::path& base, std::string_view name,
                  const game::ErrorLog& log) {
    ClearFlags();
    std::vector<uint8_t> bytes;
    if (storedFileHeld_ || !game::ReadPlayerFile(base, game::kSystemFolder, name, bytes))
        return 1;
    return LoadFromBytes(bytes, name, log);
}

int CKidoku::LoadFromBytes(std::span<const uint8_t> bytes, std::string_view detail,
                           const game::ErrorLog& log) {
    ClearFlags();
    const auto refuse = [&](std::string_view message) {
        if (log)
            log(message, detail);
        return 0;
    };
    ByteReader in(bytes);
    // The first integer is read only to step over it; ToBytes writes 0 there.
    int32_t unused = 0;
    int32_t count = 0;
    if (!in.ReadI32(unused) || !in.ReadI32(count))
        return refuse(script_texts::kKidokuBroken);
    // The player is told in the words the game has always used, without a file name.
    if (count != FileCount()) {
        if (log)
            log(script_texts::kKidokuMismatch, {});
        return 0;
    }
    // Records are matched by their order. Read them all before trusting any: a short or broken
    // file changes nothing.
    std::vector<std::span<const uint8_t>> lines(files_.size()), choices(files_.size());
    for (size_t k = 0; k < files_.size(); ++k) {
        for (auto* part : {&lines[k], &choices[k]}) {
            int32_t n = 0;
            // A negative count is refused before the cast, which would turn it into a huge size.
            // The bound by the remaining bytes keeps the subspan inside the data.
            if (!in.ReadI32(n) || n < 0 || static_cast<size_t>(n) > in.Remaining())
                return refuse(script_texts::kKidokuBroken);
            *part = bytes.subspan(in.Position(), static_cast<size_t>(n));
            in.Skip(static_cast<size_t>(n));
        }
    }
    // Flags beyond a record's counts are ignored; missing ones stay clear.
    const auto take = [](std::vector<uint8_t>& flags, std::span<const uint8_t> stored) {
        // With three flags in the record, five stored bytes fill only those three, and two stored
        // bytes leave the third at 0. A nonzero byte is taken as 1.
        for (size_t i = 0; i < std::min(stored.size(), flags.size()); ++i)
            flags[i] = stored[i] != 0;
    };
    for (size_t k = 0; k < files_.size(); ++k) {
        take(files_[k].lineFlags, lines[k]);
        take(files_[k].choiceFlags, choices[k]);
    }
    return 1;
}

// Each flag array follows its own length, so a single record with 2 waits and 1 choice gives 4 + 4
// + 4 + 2 + 4 + 1 = 19 bytes.
std::vector<uint8_t> CKidoku::ToBytes() const {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.WriteI32(0);
    out.WriteI32(FileCount());
    for (const FileRecord& f : files_) {
        out.WriteI32(f.LineCount());
        out.WriteBytes(f.lineFlags);
        out.WriteI32(f.ChoiceCount());
        out.WriteBytes(f.choiceFlags);
    }
    return bytes;
}

int CKidoku::Save(const std::filesystem::path& base, std::string_view name,
                  const game::ErrorLog& log) const {
    // The hold is tested first, so no write is attempted while it lasts; the emptied record list
    // would otherwise replace the player's stored flags.
    if (storedFileHeld_ || game::WritePlayerFile(base, game::kSystemFolder, name, ToBytes()))
        return 1;
    if (log)
        log(script_texts::kKidokuWriteFailed, name);
    return 0;
}

int CKidoku::FindFile(std::string_view name) const {
    for (size_t k = 0; k < files_.size(); ++k) {
        if (platform::EqualsNoCase(files_[k].name, name))
            return static_cast<int>(k);
    }
    return -1;
}

int CKidoku::CountLines(std::string_view file, int limit) const {
    const int k = FindFile(file);
    return k < 0 ? 0 : CountBefore(files_[k].linePositions, limit);
}

int CKidoku::CountChoices(std::string_view file, int limit) const {
    const int k = FindFile(file);
    return k < 0 ? 0 : CountBefore(files_[k].choicePositions, limit);
}

int CKidoku::SelectFile(std::string_view file, int position) {
    if (!platform::EqualsNoCase(file, currentName_)) {
        currentName_.assign(file);
        // A file without a record gives -1, which Current turns into null. Its name is kept all
        // the same, so selecting it again does not repeat the search.
        currentFile_ = FindFile(file);
        currentLine_ = 0;
        currentChoice_ = 0;
    }
    const FileRecord* f = Current();
    if (!f)
        return 0;
    // A negative position is raised to 0 because CountBefore takes a negative limit to mean all of
    // them. With waits at 10, 40 and 90, position 41 gives 2, the number of the wait at 90.
    currentLine_ = CountBefore(f->linePositions, std::max(position, 0));
    currentChoice_ = CountBefore(f->choicePositions, std::max(position, 0));
    return 1;
}

CKidoku::FileRecord* CKidoku::Current() {
    return currentFile_ >= 0 && currentFile_ < FileCount() ? &files_[currentFile_] : nullptr;
}

const CKidoku::FileRecord* CKidoku::Current() const {
    return currentFile_ >= 0 && currentFile_ < FileCount() ? &files_[currentFile_] : nullptr;
}

int CKidoku::MarkLineRead() {
    FileRecord* f = Current();
    if (!f || currentLine_ < 0 || currentLine_ >= f->LineCount())
        return 0;
    f->lineFlags[currentLine_] = 1;
    return 1;
}

// Takes a number instead of using the counter, since NextChoice may have moved on by the time the
// player picks. The number indexes the current file's flags, so the file that defined the choice
// must still be selected.
int CKidoku::MarkChoiceRead(int n) {
    FileRecord* f = Current();
    if (!f || n < 0 || n >= f->ChoiceCount())
        return 0;
    f->choiceFlags[n] = 1;
    return 1;
}

int CKidoku::IsLineRead() const {
    const FileRecord* f = Current();
    if (!f || currentLine_ < 0 || currentLine_ >= f->LineCount())
        return 0;
    return f->lineFlags[currentLine_];
}

// Answers for the choice the counter stands at, so it has to be asked before NextChoice steps past
// it.
int CKidoku::IsChoiceRead() const {
    const FileRecord* f = Current();
    if (!f || currentChoice_ < 0 || currentChoice_ >= f->ChoiceCount())
        return 0;
    return f->choiceFlags[currentChoice_];
}
