#pragma once
// File rules of the game folder that need no application object: the switches of "movie.ini"
// and which picture names may be read from the start-up folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// The first blank-delimited word of the file (at most 259 bytes of it); nullopt when the file
// is missing or unreadable, empty when it holds no word.
std::optional<std::string> FirstWordOf(const std::filesystem::path& path);

// "movie.ini" in the install folder switches movies off with the word "off" (exactly, in lower
// case); without the file movies are on.
bool MovieEnabledBy(const std::optional<std::string>& firstWord);
// The movies are MPEG files with the word "mpg" or without the file; "off" and any other word
// say they are not.
bool MpgMovieBy(const std::optional<std::string>& firstWord);

// A picture that neither picture archive holds is read from the start-up folder. The name comes
// from game data, so only names that stay inside that folder are accepted: relative, without
// drive, "..", or a NUL byte.
bool IsFolderPictureName(std::string_view name);

}  // namespace game
