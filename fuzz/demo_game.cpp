/*
 * Unpacks whole archives of the demo game into memory and serves them back by name. DemoFiles goes
 * through ReadArchive on the first request for an archive and keeps the result until the process
 * ends. NamesOf and ReaderOf then work on such a list alone, without going back to the disk.
 */
#include "fuzz/demo_game.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/archive_file.h"
#include "velmora_engine/archive_keys.h"

namespace fuzz_demo {

bool ReadArchive(const std::filesystem::path& folder, std::string_view arc, Files& files) {
    files.clear();
    const std::filesystem::path path = folder / (std::string(arc) + ".arc");
    std::error_code error;
    // With the error code passed in, a failed status query counts as a missing file instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, error)) {
        std::fprintf(stderr, "demo game: %s is missing (build the target demo)\n", path.c_str());
        return false;
    }
    CArchiveFile archive;
    // The system archive has a key of its own, as the game's install information says.
    archive.SetKey(arc == "system" ? archive_keys::kSystemArchiveKey : archive_keys::kArchiveKey);
    // Entries left out on opening fail the whole archive, so a short list is never taken for a
    // full one.
    if (archive.Open(path) != 1 || archive.GetLeftOutCount() != 0) {
        std::fprintf(stderr, "demo game: %s is damaged\n", path.c_str());
        return false;
    }
    for (const auto& [key, entry] : archive.GetNameMap()) {
        const std::string name(entry.Name());
        std::vector<uint8_t> bytes(entry.unpackedSize);
        // A failure here leaves the entries read so far in files, so callers must go by the
        // result.
        if (archive.Read(name, bytes) != 1) {
            std::fprintf(stderr, "demo game: %s of %s cannot be read\n", name.c_str(),
                         path.c_str());
            return false;
        }
        files.emplace_back(name, std::move(bytes));
    }
    return true;
}

std::vector<std::string> NamesOf(const Files& files) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files)
        names.push_back(name);
    return names;
}

game::ArchiveReader ReaderOf(const Files& files) {
    return [&files](std::string_view name, std::vector<uint8_t>& bytes) {
        const std::string wanted = NormalizeArchiveName(name);
        for (const auto& [stored, content] : files) {
            // Both sides are normalized; if two stored names become equal, the first in the list
            // wins.
            if (NormalizeArchiveName(stored) == wanted) {
                bytes = content;
                return true;
            }
        }
        bytes.clear();
        return false;
    };
}

const Files& DemoFiles(std::string_view arc) {
    // Map nodes stay where they are, so references handed out earlier hold while further archives
    // are added.
    static std::map<std::string, Files, std::less<>> read;
    if (auto found = read.find(arc); found != read.end())
        return found->second;
    Files files;
    if (!ReadArchive(kFolder, arc, files))
        std::exit(1);
    return read.emplace(std::string(arc), std::move(files)).first->second;
}

}  // namespace fuzz_demo
