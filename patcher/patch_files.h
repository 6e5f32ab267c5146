#pragma once
// The patcher's file work: checking that the corrected files lie beside it, and putting them
// into the installed game's folder so that the folder never holds a mix of old and new files.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace patcher {

// The first of `names` that cannot be opened for reading in `folder` (names are looked up as
// the game looks up its own: exact first, then without regard to ASCII case); nullopt when
// every one can.
std::optional<std::string> FindMissing(const std::filesystem::path& folder,
                                       std::span<const char* const> names);

// Copies each of `names` from `from` into `to`, bytes and permission bits. Every new file is
// first written in full under a temporary name beside its target; only when all are written
// are they renamed into place, in order. Each replaced file but the last is kept aside until
// the renames after it succeeded, and put back when one fails, so that `to` ends with all the
// new files or all the old ones. nullopt on success, else the name whose copy failed.
std::optional<std::string> InstallFiles(const std::filesystem::path& from,
                                        const std::filesystem::path& to,
                                        std::span<const char* const> names);

}  // namespace patcher
