#pragma once
// The game's text is CP932 (Shift-JIS) bytes throughout; these helpers step over double-byte
// characters and convert to UTF-8 only where text meets the host (titles, boxes, file names).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// CP932's lead-byte ranges, independent of the host locale.
constexpr bool IsLeadByte(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsLeadByte(char c) {
    return IsLeadByte(static_cast<uint8_t>(c));
}

// Bytes of the character starting at s[i]: 2 for a lead byte followed by another byte, else 1.
size_t CharLength(std::string_view s, size_t i);

// The longest prefix of `s` of at most `maxBytes` bytes that does not split a character.
size_t CutAtCharBoundary(std::string_view s, size_t maxBytes);

// Conversions; characters that do not convert become '?'.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

// Case folding of ASCII letters only, never of the trail byte of a double-byte character, so
// that for example "ア" (83 41) and "ヂ" (83 61) stay different.
std::string FoldCase(std::string_view s);
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    return CompareNoCase(a, b) == 0;
}

// Copies `src` into a fixed field of `capacity` bytes (terminator included), cut at a character
// boundary, zero-filling the rest. Returns the number of text bytes copied.
size_t CopyBounded(char* dst, size_t capacity, std::string_view src);
template <size_t N>
size_t CopyBounded(std::array<char, N>& dst, std::string_view src) {
    return CopyBounded(dst.data(), N, src);
}
// The text of a fixed field: up to its first NUL, or all of it when it has none.
std::string_view FieldText(const char* field, size_t capacity);
template <size_t N>
std::string_view FieldText(const std::array<char, N>& field) {
    return FieldText(field.data(), N);
}

}  // namespace platform
