#pragma once
// The patcher's whole run: it makes sure that neither the game nor its launcher runs and that
// no other patcher does, asks the player, finds the installed game folder in the settings
// store, checks that the corrected game program and data archive lie beside the patcher, and
// puts them into the installed folder. Every outcome is told in a message box, except a second
// patcher, which ends without a word.

#include <array>
#include <filesystem>

namespace platform {
class Dialogs;
class SettingsStore;
}  // namespace platform

namespace patcher {

// The program's exit status.
enum ExitStatus {
    kPatched = 0,  // both files are in place
    kFailed = 1,   // an error box said why nothing was changed
    kNotRun = 2,   // the player cancelled, or another patcher runs: nothing was changed
};

// The files the patcher brings: the game program and the data archive.
inline constexpr std::array<const char*, 2> kPatchFiles = {"velmora", "dat.arc"};

// The install folder as the store gives it, in its 260-byte field with the terminator.
inline constexpr size_t kInstallPathSize = 260;

enum class InstallFolder { Found, NotInstalled, NoPath };

// The installed game's folder from "INSTALL_PATH", ending in a separator. NotInstalled when the
// store or its key is missing; NoPath when the value is missing, not text, empty, relative (a
// folder relative to wherever the patcher was started would be a guess), or does not fit its
// field once it ends in a separator (a cut path would name another folder).
InstallFolder ReadInstallFolder(const platform::SettingsStore& store,
                                std::filesystem::path* folder);

// One run of the patcher with the corrected files in `ownFolder`.
ExitStatus RunPatcher(const std::filesystem::path& ownFolder, const platform::SettingsStore& store,
                      platform::Dialogs& dialogs);

}  // namespace patcher
