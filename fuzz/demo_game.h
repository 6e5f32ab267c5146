#pragma once
// The demo game the build makes, as the fuzz targets and their seed writer see it: the files of
// its archives, read with the keys the game uses, ready for the game's own loaders. Targets whose
// input only makes sense against a game (read flags, settings) are built against this one, so
// that the read-flag and settings files written from it are inputs they accept.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/file_source.h"

namespace fuzz_demo {

// Where the fuzz build puts the demo game.
inline const std::filesystem::path kFolder = VELMORA_FUZZ_DEMO_DIR;

// The files of one archive under their stored names, in the archive's name-map order (the order
// the game builds its read flags in).
using Files = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Reads every file of "`arc`.arc" in `folder`. False, with a line on stderr, when the archive is
// missing or damaged. The platform must be installed.
bool ReadArchive(const std::filesystem::path& folder, std::string_view arc, Files& files);

std::vector<std::string> NamesOf(const Files& files);

// Reads from `files` (which must outlive it) as the game reads from the archive: ASCII case
// ignored.
game::ArchiveReader ReaderOf(const Files& files);

// The files of "`arc`.arc" of the demo in kFolder, read once. Ends the program when they cannot
// be read: a target without its game would only test the refusal of every input.
const Files& DemoFiles(std::string_view arc);

}  // namespace fuzz_demo
