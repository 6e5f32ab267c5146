// velmora-arc: builds and takes apart the game's archives and layout tables.
//
//   velmora-arc pack [--packed] [--key KEY] OUT.arc FILE|DIR...
//   velmora-arc unpack [--key KEY] ARC DIR
//   velmora-arc list [--key KEY] ARC
//   velmora-arc text2sjis IN OUT
//   velmora-arc scramble [--key KEY] IN OUT
//   velmora-arc unscramble [--key KEY] IN OUT
//
// Keys and file names are given in UTF-8 and used as CP932, as the game holds them. The archive
// key defaults to the game's built-in archive key, the table key to its built-in ".lib" key.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive_file.h"
#include "engine/byte_io.h"
#include "engine/error_log.h"
#include "engine/lzss_encoder.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/text.h"
#include "velmora_engine/archive_keys.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFailure = 1;
constexpr int kUsage = 2;

int Usage() {
    std::cerr << "usage: velmora-arc pack [--packed] [--key KEY] OUT.arc FILE|DIR...\n"
                 "       velmora-arc unpack [--key KEY] ARC DIR\n"
                 "       velmora-arc list [--key KEY] ARC\n"
                 "       velmora-arc text2sjis IN OUT\n"
                 "       velmora-arc scramble [--key KEY] IN OUT\n"
                 "       velmora-arc unscramble [--key KEY] IN OUT\n";
    return kUsage;
}

int Fail(const std::string& what) {
    std::cerr << "velmora-arc: " << what << "\n";
    return kFailure;
}

// The engine's last log line, which says why an archive could not be read.
std::string LastLogLine() {
    return platform::Cp932ToUtf8(g_ErrorLog().GetLastMessage());
}

// UTF-8 to CP932, refusing text that has no CP932 form rather than packing '?'.
std::optional<std::string> ToCp932(const std::string& utf8) {
    std::string cp932 = platform::Utf8ToCp932(utf8);
    if (platform::Cp932ToUtf8(cp932) != utf8)
        return std::nullopt;
    return cp932;
}

struct Options {
    bool packed = false;
    std::optional<std::string> key;
    std::vector<std::string> args;
};

std::optional<Options> ParseOptions(int argc, char** argv, bool allowPacked) {
    Options options;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (allowPacked && arg == "--packed") {
            options.packed = true;
        } else if (arg == "--key" && i + 1 < argc) {
            options.key = argv[++i];
        } else if (arg.starts_with("--")) {
            return std::nullopt;
        } else {
            options.args.push_back(arg);
        }
    }
    return options;
}

std::optional<std::string> KeyOf(const Options& options, const char* builtIn) {
    if (!options.key)
        return std::string(builtIn);
    return ToCp932(*options.key);
}

// --- pack -------------------------------------------------------------------------------------

struct Input {
    fs::path path;
    std::string name;  // CP932
};

// Files as given; a folder stands for the regular files directly in it, by name.
bool CollectInputs(const std::vector<std::string>& args, std::vector<Input>& inputs) {
    std::vector<fs::path> paths;
    for (const std::string& arg : args) {
        std::error_code error;
        if (fs::is_directory(arg, error)) {
            std::vector<fs::path> inFolder;
            for (const auto& item : fs::directory_iterator(arg, error)) {
                if (item.is_regular_file())
                    inFolder.push_back(item.path());
            }
            std::sort(inFolder.begin(), inFolder.end());
            paths.insert(paths.end(), inFolder.begin(), inFolder.end());
        } else {
            paths.emplace_back(arg);
        }
    }
    for (const fs::path& path : paths) {
        const std::string utf8 = path.filename().string();
        std::optional<std::string> name = ToCp932(utf8);
        if (!name || name->empty()) {
            Fail(path.string() + ": file name has no CP932 form");
            return false;
        }
        if (name->size() > ArcEntry::kNameSize - 1) {
            Fail(path.string() + ": name is " + std::to_string(name->size()) +
                 " bytes in CP932, at most 31 fit");
            return false;
        }
        for (const Input& earlier : inputs) {
            // The reader matches names without ASCII case; a second one would hide the first.
            if (platform::EqualsNoCase(earlier.name, *name)) {
                Fail(path.string() + ": same name as " + earlier.path.string());
                return false;
            }
        }
        inputs.push_back(Input{path, *name});
    }
    return true;
}

int Pack(const Options& options) {
    if (options.args.size() < 2)
        return Usage();
    std::optional<std::string> key = KeyOf(options, archive_keys::kArchiveKey);
    if (!key)
        return Fail("key has no CP932 form");
    const fs::path out = options.args[0];
    std::vector<Input> inputs;
    if (!CollectInputs({options.args.begin() + 1, options.args.end()}, inputs))
        return kFailure;

    std::vector<ArcEntry> entries;
    std::vector<std::vector<uint8_t>> stored;
    uint64_t offset = 8 + uint64_t{ArcEntry::kSize} * inputs.size();
    for (const Input& input : inputs) {
        std::vector<uint8_t> data;
        if (!platform::ReadWholeFile(input.path, &data))
            return Fail(input.path.string() + ": cannot read");
        // A stored size of 0 means "absent" to the reader.
        if (data.empty())
            return Fail(input.path.string() + ": empty files cannot be stored");
        if (data.size() > UINT32_MAX)
            return Fail(input.path.string() + ": larger than 4 GB");
        ArcEntry entry;
        platform::CopyBounded(entry.name, input.name);
        entry.unpackedSize = static_cast<uint32_t>(data.size());
        stored.push_back(options.packed ? lzss::Pack(data) : std::move(data));
        entry.storedSize = static_cast<uint32_t>(stored.back().size());
        entry.offset = static_cast<uint32_t>(offset);
        offset += stored.back().size();
        if (offset > UINT32_MAX)
            return Fail(out.string() + ": archive would exceed 4 GB");
        entries.push_back(entry);
    }

    std::vector<uint8_t> bytes;
    ByteWriter writer(bytes);
    writer.WriteU32(static_cast<uint32_t>(entries.size()));
    writer.WriteU32(options.packed ? 1 : 0);
    for (const ArcEntry& entry : entries)
        entry.Write(writer);
    CArchiveFile::ScrambleIndex(*key, std::span<uint8_t>(bytes).subspan(8));
    for (const auto& data : stored)
        writer.WriteBytes(data);
    if (!platform::WriteFileAtomic(out, bytes.data(), bytes.size()))
        return Fail(out.string() + ": cannot write");
    return 0;
}

// --- unpack and list -------------------------------------------------------------------------

bool OpenArchive(const Options& options, CArchiveFile& archive) {
    std::optional<std::string> key = KeyOf(options, archive_keys::kArchiveKey);
    if (!key) {
        Fail("key has no CP932 form");
        return false;
    }
    archive.SetKey(*key);
    archive.GetCache().SetLimit(0);
    if (!archive.Open(options.args[0])) {
        Fail(options.args[0] + ": " + LastLogLine());
        return false;
    }
    return true;
}

// A name that becomes a file stays a plain name inside the target folder.
bool IsPlainFileName(const std::string& utf8) {
    return !utf8.empty() && utf8 != "." && utf8 != ".." &&
           utf8.find_first_of("/\\") == std::string::npos;
}

int Unpack(const Options& options) {
    if (options.args.size() != 2)
        return Usage();
    CArchiveFile archive;
    if (!OpenArchive(options, archive))
        return kFailure;
    const fs::path folder = options.args[1];
    std::error_code error;
    fs::create_directories(folder, error);
    int result = archive.GetLeftOutCount() ? Fail(options.args[0] + ": " + LastLogLine()) : 0;
    for (const auto& [name, entry] : archive.GetNameMap()) {
        if (entry.storedSize == 0)
            continue;
        // The file takes the entry's name as stored, in its own case; the map's key is only
        // the lookup form.
        const std::string utf8 = platform::Cp932ToUtf8(entry.Name());
        if (!IsPlainFileName(utf8)) {
            result = Fail(utf8 + ": not a plain file name, skipped");
            continue;
        }
        std::vector<uint8_t> data(entry.unpackedSize);
        if (!archive.Read(name, data)) {
            result = Fail(utf8 + ": " + LastLogLine());
            continue;
        }
        if (!platform::WriteFileAtomic(folder / fs::path(utf8), data.data(), data.size())) {
            result = Fail((folder / utf8).string() + ": cannot write");
        }
    }
    return result;
}

int List(const Options& options) {
    if (options.args.size() != 1)
        return Usage();
    CArchiveFile archive;
    if (!OpenArchive(options, archive))
        return kFailure;
    std::printf("# %u entries, %s\n# name\toffset\tstored\tunpacked\n", archive.GetCount(),
                archive.IsCompressed() ? "packed" : "plain");
    for (const auto& [name, entry] : archive.GetNameMap()) {
        std::printf("%s\t%u\t%u\t%u\n", platform::Cp932ToUtf8(entry.Name()).c_str(), entry.offset,
                    entry.storedSize, entry.unpackedSize);
    }
    if (archive.GetLeftOutCount())
        return Fail(options.args[0] + ": " + LastLogLine());
    return 0;
}

// --- tables ----------------------------------------------------------------------------------

// UTF-8 text to CP932 with CR LF line ends, as the game's scripts and tables are stored.
int TextToSjis(const Options& options) {
    if (options.args.size() != 2)
        return Usage();
    std::vector<uint8_t> raw;
    if (!platform::ReadWholeFile(options.args[0], &raw))
        return Fail(options.args[0] + ": cannot read");
    std::string text(raw.begin(), raw.end());
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    std::string out;
    size_t start = 0;
    int lineNo = 1;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool hasEnd = end != std::string::npos;
        if (!hasEnd)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::optional<std::string> cp932 = ToCp932(line);
        if (!cp932) {
            return Fail(options.args[0] + ":" + std::to_string(lineNo) + ": no CP932 form");
        }
        out += *cp932;
        if (hasEnd)
            out += "\r\n";
        start = end + 1;
        ++lineNo;
    }
    if (!platform::WriteFileAtomic(options.args[1], out.data(), out.size())) {
        return Fail(options.args[1] + ": cannot write");
    }
    return 0;
}

// Every byte of a ".lib" table is the plain byte plus the key's first byte.
int Scramble(const Options& options, int sign) {
    if (options.args.size() != 2)
        return Usage();
    std::optional<std::string> key = KeyOf(options, archive_keys::kTableKey);
    if (!key || key->empty())
        return Fail("key is empty or has no CP932 form");
    std::vector<uint8_t> data;
    if (!platform::ReadWholeFile(options.args[0], &data))
        return Fail(options.args[0] + ": cannot read");
    const uint8_t k = static_cast<uint8_t>((*key)[0]);
    for (uint8_t& byte : data)
        byte = static_cast<uint8_t>(byte + sign * k);
    if (!platform::WriteFileAtomic(options.args[1], data.data(), data.size())) {
        return Fail(options.args[1] + ": cannot write");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    // The archive reader shows its boxes and reads its clock through the platform layer; the
    // headless backend records the boxes, and the log line says the same on stderr.
    platform::headless::InstallHeadless();
    const std::string command = argv[1];
    std::optional<Options> options = ParseOptions(argc, argv, command == "pack");
    if (!options)
        return Usage();
    if (command == "pack")
        return Pack(*options);
    if (command == "unpack")
        return Unpack(*options);
    if (command == "list")
        return List(*options);
    if (command == "text2sjis" && !options->key)
        return TextToSjis(*options);
    if (command == "scramble")
        return Scramble(*options, +1);
    if (command == "unscramble")
        return Scramble(*options, -1);
    return Usage();
}
