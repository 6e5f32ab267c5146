#include "game/game_files.h"

#include <cstdint>
#include <vector>

#include "platform/files.h"

namespace game {

namespace {

constexpr size_t kMaxWordBytes = 259;

bool IsBlank(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

std::optional<std::string> FirstWordOf(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    if (!platform::FileExists(path) || !platform::ReadWholeFile(path, &bytes))
        return std::nullopt;
    size_t i = 0;
    while (i < bytes.size() && IsBlank(bytes[i]))
        ++i;
    std::string word;
    while (i < bytes.size() && !IsBlank(bytes[i]) && word.size() < kMaxWordBytes)
        word += static_cast<char>(bytes[i++]);
    return word;
}

bool MovieEnabledBy(const std::optional<std::string>& firstWord) {
    return !firstWord || *firstWord != "off";
}

bool MpgMovieBy(const std::optional<std::string>& firstWord) {
    return !firstWord || *firstWord == "mpg";
}

bool IsFolderPictureName(std::string_view name) {
    return platform::SplitGameName(name).has_value();
}

}  // namespace game
