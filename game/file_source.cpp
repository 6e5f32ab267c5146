/*
 * Joins folder and name with a backslash, resolves the result against the base folder, and reads
 * or writes the whole file there.
 */
#include "game/file_source.h"

#include <string>

#include "platform/files.h"

namespace game {

namespace {

std::string Join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '\\';
    path += name;
    return path;
}

}  // namespace

bool ReadPlayerFile(const std::filesystem::path& base, std::string_view folder,
                    std::string_view name, std::vector<uint8_t>& bytes) {
    bytes.clear();
    // When the path does not resolve, the read is skipped and `bytes` stays empty.
    const auto path = platform::ResolveGamePath(base, Join(folder, name));
    return path && platform::ReadWholeFile(*path, &bytes);
}

bool WritePlayerFile(const std::filesystem::path& base, std::string_view folder,
                     std::string_view name, std::span<const uint8_t> bytes) {
    // The folder is made before the file's own path is resolved for writing; if it cannot be made,
    // nothing is written.
    if (!platform::ResolveGamePath(base, folder)) {
        const auto dir = platform::ResolveGamePathForWrite(base, folder);
        if (!dir || !platform::MakeDirectory(*dir))
            return false;
    }
    const auto path = platform::ResolveGamePathForWrite(base, Join(folder, name));
    return path && platform::WriteFileAtomic(*path, bytes.data(), bytes.size());
}

}  // namespace game
