/*
 * Splits file names, tests hits, formats numbers and dates, and turns pixels grey, keeping no
 * state between calls. HasExtension builds on ExtensionOf, which builds on FileNameOf, so all
 * three agree on what a separator is. GrayscalePixels checks its input and picks the pixel format,
 * then GrayscaleRows does the work for that format.
 */
#include "game/game_utils.h"

#include <array>
#include <cstdio>

#include "engine/pixel_format.h"
#include "platform/text.h"
#include "velmora_game/game_texts.h"

namespace game {

std::string FileNameOf(std::string_view path) {
    size_t start = 0;
    // Moves on by whole characters. A path that ends in a separator leaves `start` at its end and
    // gives an empty name.
    for (size_t i = 0; i < path.size(); i += platform::CharLength(path, i)) {
        const char c = path[i];
        if (c == '\\' || c == '/' || c == ':')
            start = i + 1;
    }
    return std::string(path.substr(start));
}

std::string ExtensionOf(std::string_view path) {
    // Cutting the folders off first keeps a dot in a folder name from counting: "a.b/c" has no
    // extension.
    const std::string name = FileNameOf(path);
    size_t dot = std::string::npos;
    for (size_t i = 0; i < name.size(); i += platform::CharLength(name, i)) {
        // The last dot wins, so "x.tar.gz" gives "gz".
        if (name[i] == '.')
            dot = i;
    }
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool HasExtension(std::string_view path, std::string_view extension) {
    return platform::EqualsNoCase(ExtensionOf(path), extension);
}

bool PointInRect(int x, int y, int x0, int y0, int w, int h) {
    // In 64 bits, so that a rectangle reaching the end of the int range cannot wrap.
    const int64_t right = int64_t{x0} + w;
    const int64_t bottom = int64_t{y0} + h;
    // With x0 = 10 and w = 5, columns 10 to 15 are hits, six in all. A width of 0 still hits one
    // column, and a negative one hits none.
    return x >= x0 && x <= right && y >= y0 && y <= bottom;
}

std::string FormatNumber(int value, bool fullWidth, bool separators) {
    // The magnitude in 64 bits: the most negative int has no positive int of its own.
    const int64_t magnitude = value < 0 ? -int64_t{value} : int64_t{value};
    const std::string digits = std::to_string(magnitude);

    std::string out;
    if (value < 0)
        out += fullWidth ? game_texts::kFullWidthMinus : "-";
    for (size_t i = 0; i < digits.size(); ++i) {
        if (fullWidth) {
            // The full-width digits are consecutive characters from "０".
            out += game_texts::kFullWidthZero[0];
            // Only the second byte changes from digit to digit; the first is shared by all ten.
            out += static_cast<char>(game_texts::kFullWidthZero[1] + (digits[i] - '0'));
        } else {
            out += digits[i];
        }
        // Counts the digits still to come. In 1234567 a comma follows the 1 (six left) and the 4
        // (three left), giving 1,234,567; the last digit has none left and gets no comma.
        const size_t following = digits.size() - 1 - i;
        if (separators && following != 0 && following % 3 == 0)
            out += fullWidth ? game_texts::kFullWidthComma : ",";
    }
    return out;
}

std::string FormatDateTime(const std::tm& local) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

std::string FormatNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return FormatDateTime(local);
}

std::string FormatArchiveDate(std::optional<std::time_t> modified) {
    std::tm local{};
    // A time that localtime_r cannot convert is shown like a missing one.
    if (!modified || !localtime_r(&*modified, &local))
        return game_texts::kNoArchiveDate;
    static constexpr std::array<const char*, 7> kWeekdays = {
        game_texts::kSunday,   game_texts::kMonday, game_texts::kTuesday, game_texts::kWednesday,
        game_texts::kThursday, game_texts::kFriday, game_texts::kSaturday};
    char text[64];
    // Month and day are padded with spaces here, not with zeros as in FormatDateTime: 7 March
    // shows as " 3/ 7".
    std::snprintf(text, sizeof text, "%4d/%2d/%2d(%2s) %02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, kWeekdays[local.tm_wday % 7], local.tm_hour,
                  local.tm_min);
    return text;
}

namespace {

template <typename Format>
void GrayscaleRows(uint8_t* bits, int width, int height, int pitch) {
    for (int y = 0; y < height; ++y) {
        // Widened before the multiplication, so the row offset is not computed in int. Starting
        // each row from `bits` also steps over padding at the row ends.
        uint8_t* p = bits + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x, p += Format::kBytes) {
            const pixel::Rgb c = Format::Load(p);
            // The sum is an int and reaches at most 765, so it does not wrap before the division.
            // Pure red (255, 0, 0) becomes 85.
            const auto grey = static_cast<uint8_t>((c.r + c.g + c.b) / 3);
            Format::Store(p, pixel::Rgb{grey, grey, grey});
        }
    }
}

}  // namespace

bool GrayscalePixels(uint8_t* bits, int width, int height, int pitch, int code) {
    if (!bits || width <= 0 || height <= 0 || code == pixel::kCodeNone)
        return false;
    // Turns the run-time code into a format type, so the choice is made once per picture and not
    // once per pixel. The `false` is the answer for a code without a format.
    return pixel::Dispatch(code, false, [&](auto format) {
        GrayscaleRows<decltype(format)>(bits, width, height, pitch);
        return true;
    });
}

}  // namespace game
