#pragma once
// Small operations the screens, the scene and the viewers share: file names of Shift-JIS paths,
// hit tests, number and date texts, and the grey conversion of a surface's pixels.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// The file name of `path` with its extension: whatever follows the last '\\', '/' or ':' (a
// drive). Scans by character, so the trail byte 0x5C of a double-byte character is no separator.
std::string FileNameOf(std::string_view path);
// The extension of the file name without its dot; empty when the name has no dot.
std::string ExtensionOf(std::string_view path);
// True when the extension equals `extension` without regard to ASCII case.
bool HasExtension(std::string_view path, std::string_view extension);

// True when (x, y) lies in the w x h rectangle at (x0, y0), both far edges included: buttons
// were laid out by their last pixel column and row.
bool PointInRect(int x, int y, int x0, int y0, int w, int h);

// `value` in decimal, a minus sign first when negative. With `separators`, a comma goes behind
// every digit that still has a non-zero multiple of three digits behind it. With `fullWidth`,
// the digits, sign and commas are the full-width characters (CP932) that message text uses.
std::string FormatNumber(int value, bool fullWidth, bool separators);

// "YYYY/MM/DD HH:MM" of a local time, and of the time now.
std::string FormatDateTime(const std::tm& local);
std::string FormatNow();
// An archive's modification time as the task viewer lists it: "%4d/%2d/%2d(%2s) %02d:%02d" with
// the weekday as one kanji. Without a time, "ファイル実行" (the game ran from loose files).
std::string FormatArchiveDate(std::optional<std::time_t> modified);

// Turns every pixel grey, in place: the three channels widened to 8 bits, averaged (integer
// division by 3) and stored back in the same format (the fourth byte of 8888 becomes 0). Rows
// are `pitch` bytes apart. Only the four display formats convert; any other code changes
// nothing and gives false.
bool GrayscalePixels(uint8_t* bits, int width, int height, int pitch, int code);

}  // namespace game
