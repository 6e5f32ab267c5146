#pragma once
// What the installer leaves in the settings store for the game: the install folder, the paths of
// the five archives it installed, the media and install type, and (optionally) the index keys of
// the archives and of the layout tables, which default to the keys built into the program.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {
class SettingsStore;
}

struct InstallInfo {
    static constexpr char kKeyPath[] = "Software\\VARKO\\VELMORA";
    // The store's values are read into fields of this size, terminator included; a longer value
    // counts as missing, so no path is ever cut into another folder's name.
    static constexpr size_t kValueSize = 260;
    static constexpr int kArchiveCount = 6;

    // The install folder on the host, ending in a separator so that file names can be appended
    // to it as they are.
    std::filesystem::path baseFolder;
    // Host paths of archive slots 0 to 4: scripts, pictures, sounds, data tables, layout tables.
    std::array<std::filesystem::path, 5> archivePaths;
    std::string mediaType;  // CP932, kept but not used
    uint32_t installType = 0;
    // Index keys of archive slots 0 to 5.
    std::array<std::string, kArchiveCount> archiveKeys;
    // The scramble key of the ".lib" layout tables.
    std::string tableKey;

    // Reads every value from `store`; false when the key or one of the eight install values is
    // missing, unreadable or too long. The keys are read from their own values when present.
    bool Read(const platform::SettingsStore& store);
};
