#pragma once
// The comma-separated tables of the game (".csv" in the data archive, ".lib" layout tables in the
// system archive) are Shift-JIS text with CR LF line ends. Every loader scans them with these
// operations, which step over double-byte characters as units so that a trail byte that happens
// to equal ',' or '\n' never splits a field.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "game/file_source.h"

// Reads a decimal number the way the tables and the scripts write them: leading blanks, an
// optional sign, then digits up to the first other byte; text without digits is 0. Values beyond
// the int range saturate instead of overflowing.
int ParseDecimal(std::string_view text);

class CCsvReader {
public:
    // A token is collected in a 1024-byte work area: longer tokens are cut to this many bytes.
    static constexpr size_t kTokenLimit = 1023;

    // Copies the text from `start` up to the first byte of `delimiters` (or the end of `buffer`)
    // into `dst`, zero-filled and cut at a character boundary to dst.size() - 1 bytes. Returns
    // the index just past the delimiter, or buffer.size() + 1 when there was none.
    size_t ReadToken(std::string_view buffer, size_t start, std::span<char> dst,
                     std::string_view delimiters) const;
    // The index just past the first `delimiter` at or behind `start`: the start of the next line.
    size_t SkipLine(std::string_view buffer, size_t start, char delimiter = '\n') const;
    // ReadToken from the beginning of the buffer.
    size_t ReadHead(std::string_view buffer, std::span<char> dst,
                    std::string_view delimiters) const;
    // The line that starts at `start`, without its line end; returns the start of the next line
    // (behind CR LF, or behind a lone LF or CR), past the end of the buffer for the last line.
    size_t ReadLine(std::string_view buffer, size_t start, std::span<char> dst) const;
    // `dst` receives `line` less its first field and that field's delimiter; returns the first
    // field's length + 1.
    size_t DropField(std::string_view line, std::span<char> dst, char delimiter) const;
    // Field `n` (0 = first) of `line` into `dst` (cut to its size); 1 when the field holds
    // text, 0 when it is empty or missing, and then `dst` is left as it was.
    int GetField(std::string_view line, std::span<char> dst, char delimiter, int n) const;
    // Field `n` read by ParseDecimal; 1 when the field holds text, else 0 and `value` unchanged.
    int GetFieldInt(std::string_view line, int& value, char delimiter, int n) const;

private:
    // Field `n` of `line` as a view into it (the first 1023 bytes of a longer field).
    std::string_view Field(std::string_view line, char delimiter, int n) const;
};

// Layout tables (".lib") are stored with every byte raised by the first byte of a key text, modulo
// 256 (the built-in key is archive_keys::kTableKey). Tables are unscrambled in place right after
// reading and before the first scan.
void ScrambleTable(std::span<uint8_t> bytes, std::string_view key);
void DescrambleTable(std::span<uint8_t> bytes, std::string_view key);
// True for table names with the extension "lib" (without regard to case).
bool IsScrambledTableName(std::string_view name);

// Reads the table `file` whole into `bytes` and unscrambles it when it is a ".lib" (with
// `tableKey`); false when it cannot be read.
bool ReadTableFile(std::string_view file, const game::ArchiveReader& read,
                   std::string_view tableKey, std::vector<uint8_t>& bytes);
// Reads the table `file` as ReadTableFile does and hands each line behind its first
// `headerLines` lines to `row`, without its line end and cut to 259 bytes, until `row` answers
// false or the table ends; false when the file cannot be read.
bool ReadTableRows(std::string_view file, const game::ArchiveReader& read,
                   std::string_view tableKey, int headerLines,
                   const std::function<bool(std::string_view line)>& row);
