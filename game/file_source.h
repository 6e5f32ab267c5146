#pragma once
// What the readers of the scenario need from the application: the bytes of one file of an
// archive, and the game's error log. They are plain functions so that scripts, tables, read
// flags and settings can be read (and tested) without the application object.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace game {

// Reads the named file of one archive whole into `bytes`; false when it is missing or cannot be
// read.
using ArchiveReader = std::function<bool(std::string_view name, std::vector<uint8_t>& bytes)>;

// Appends one line to the game's error log: the message and its detail (a file name, a count;
// empty for a message that stands alone).
using ErrorLog = std::function<void(std::string_view message, std::string_view detail)>;

// The folder below the game folder that holds the read flags and the settings-and-globals file.
inline constexpr char kSystemFolder[] = "sys";

// The player's files live in folders below the game folder ("sys\\kidoku.dat"). Reads the file
// `folder`\`name` whole; false when it is missing or cannot be read (`bytes` is then empty).
bool ReadPlayerFile(const std::filesystem::path& base, std::string_view folder,
                    std::string_view name, std::vector<uint8_t>& bytes);

// Makes `folder` when it is missing and replaces `folder`\`name` atomically: a failed write
// leaves the previous file as it was. False on any failure.
bool WritePlayerFile(const std::filesystem::path& base, std::string_view folder,
                     std::string_view name, std::span<const uint8_t> bytes);

}  // namespace game
