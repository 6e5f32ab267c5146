/*
 * Fills an InstallInfo from the settings store. Install values are required and end the read with
 * false when one fails, while the keys come last and fall back to built-in ones. Fields are
 * written as the read goes on, so after false the object may be partly filled and should not be
 * used.
 */
#include "game/install_info.h"

#include "platform/files.h"
#include "platform/settings_store.h"
#include "platform/text.h"
#include "velmora_engine/archive_keys.h"

namespace {

using Result = platform::SettingsStore::Result;

// Archive slots in the order of their settings values.
constexpr std::array<const char*, 5> kArchiveValues = {"SCRIPT_ARC", "PICT_ARC", "SOUND_ARC",
                                                       "DATA_ARC", "LIB_ARC"};
// Values that override the built-in index key of each slot, 0 to 5.
constexpr std::array<const char*, InstallInfo::kArchiveCount> kKeyValues = {
    "SCRIPT_ARC_KEY", "PICT_ARC_KEY", "SOUND_ARC_KEY",
    "DATA_ARC_KEY",   "LIB_ARC_KEY",  "PICT2_ARC_KEY"};

bool ReadBounded(const platform::SettingsStore& store, const char* name, std::string* out) {
    if (store.ReadString(InstallInfo::kKeyPath, name, out) != Result::Ok)
        return false;
    // At most 259 bytes pass, which leaves room for a terminator. `out` may hold the long value
    // even when the result is false.
    return out->size() < InstallInfo::kValueSize;
}

std::filesystem::path HostPath(const std::string& cp932) {
    return std::filesystem::path(platform::Cp932ToUtf8(cp932));
}

}  // namespace

bool InstallInfo::Read(const platform::SettingsStore& store) {
    std::string installPath;
    if (!ReadBounded(store, "INSTALL_PATH", &installPath) || installPath.empty())
        return false;
    platform::EndWithSeparator(&installPath);
    // Checked again because the separator may add a byte: a path of 259 bytes without one grows to
    // 260 and is refused.
    if (installPath.size() >= kValueSize)
        return false;
    baseFolder = HostPath(installPath);

    for (size_t i = 0; i < kArchiveValues.size(); ++i) {
        std::string path;
        // An empty archive path is accepted here, unlike an empty install path; only a failed read
        // or a value that is too long ends the loop.
        if (!ReadBounded(store, kArchiveValues[i], &path))
            return false;
        archivePaths[i] = HostPath(path);
    }
    if (!ReadBounded(store, "MEDIA_TYPE", &mediaType))
        return false;
    // The type is kept but never used, so a value stored as text is as good as a number.
    if (store.ReadDword(kKeyPath, "INSTALL_TYPE", &installType) != Result::Ok) {
        std::string text;
        // The text is read only to prove that the value exists; its content is dropped and the
        // type becomes 0.
        if (!ReadBounded(store, "INSTALL_TYPE", &text))
            return false;
        installType = 0;
    }

    for (int slot = 0; slot < kArchiveCount; ++slot) {
        const bool system = slot == 4;
        // Keys have no length limit, and any result other than Ok selects the default. Slot 4 has
        // a default of its own; the other five share one.
        if (store.ReadString(kKeyPath, kKeyValues[slot], &archiveKeys[slot]) != Result::Ok)
            archiveKeys[slot] =
                system ? archive_keys::kSystemArchiveKey : archive_keys::kArchiveKey;
    }
    if (store.ReadString(kKeyPath, "LIB_TABLE_KEY", &tableKey) != Result::Ok)
        tableKey = archive_keys::kTableKey;
    return true;
}
