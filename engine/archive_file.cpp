/*
 * Opens an archive by reading and unscrambling its index into a map of normalised names, then
 * serves entries from it by name. Open and OpenMemory both wrap their bytes in a Source and share
 * OpenFrom, which builds the new map aside and stores it once the whole index has been read. Read
 * looks the entry up, then copies it straight from the Source or, in a compressed archive, takes
 * it from the cache or unpacks it and adds it there. SetKey must come before the open whose index
 * needs the key.
 */
#include "engine/archive_file.h"

#include <cinttypes>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/error_log.h"
#include "engine/lzss.h"
#include "platform/backend.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "velmora_engine/archive_texts.h"

// The field order is the stored layout, 32 + 4 + 4 + 4 = 44 bytes, and Write must keep the same
// order. A short input stops at the first field that fails and leaves the later ones as they were.
bool ArcEntry::Read(ByteReader& in) {
    return in.ReadBytes(name.data(), name.size()) && in.ReadU32(unpackedSize) &&
           in.ReadU32(storedSize) && in.ReadU32(offset);
}

void ArcEntry::Write(ByteWriter& out) const {
    out.WriteBytes(name.data(), name.size());
    out.WriteU32(unpackedSize);
    out.WriteU32(storedSize);
    out.WriteU32(offset);
}

std::string_view ArcEntry::Name() const {
    return platform::FieldText(name.data(), kNameSize - 1);
}

std::string NormalizeArchiveName(std::string_view name) {
    // Without a NUL, find answers npos and substr keeps the whole name.
    return platform::FoldCase(name.substr(0, name.find('\0')));
}

// The archive's bytes for the length of one call: the file, opened and closed again, or the
// bytes an in-memory archive holds.
class CArchiveFile::Source {
public:
    explicit Source(const std::filesystem::path& path) {
        std::error_code error;
        // The error_code form reports a bad path as false instead of throwing. Directories and
        // other non-regular files also leave the Source closed.
        if (!std::filesystem::is_regular_file(path, error))
            return;
        file_.open(path, std::ios::binary);
        if (!file_)
            return;
        file_.seekg(0, std::ios::end);
        const std::streamoff end = file_.tellg();
        if (end < 0)
            return;
        size_ = static_cast<uint64_t>(end);
        open_ = true;
    }
    explicit Source(std::span<const uint8_t> bytes)
        : memory_(bytes), inMemory_(true), open_(true), size_(bytes.size()) {}

    bool IsOpen() const { return open_; }
    uint64_t Size() const { return size_; }

    // Fills all of `out` from `offset`, or answers false.
    bool ReadAt(uint64_t offset, std::span<uint8_t> out) {
        // Comparing with size_ - offset, after offset is known to be no larger than size_, avoids
        // a sum that could wrap. With 100 bytes, offset 90 and 20 wanted, 20 > 10 refuses the
        // read.
        if (offset > size_ || out.size() > size_ - offset)
            return false;
        if (out.empty())
            return true;
        if (inMemory_) {
            std::memcpy(out.data(), memory_.data() + offset, out.size());
            return true;
        }
        // A failed read leaves its error flags set, and the seek would fail on them.
        file_.clear();
        file_.seekg(static_cast<std::streamoff>(offset));
        file_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
        return file_.gcount() == static_cast<std::streamsize>(out.size());
    }

private:
    std::ifstream file_;
    std::span<const uint8_t> memory_;
    bool inMemory_ = false;
    bool open_ = false;
    uint64_t size_ = 0;
};

namespace {

constexpr size_t kHeaderSize = 8;

// Paths and names as the log and the boxes take them: CP932.
std::string HostText(const std::filesystem::path& path) {
    return platform::Utf8ToCp932(path.string());
}

void ShowFileMissing(const std::filesystem::path& path) {
    std::string text = archive_texts::kFileMissing;
    const size_t at = text.find("%s");
    // The message text must contain %s: with npos as position, replace throws.
    text.replace(at, 2, HostText(path));
    g_ErrorLog().Print("CArchiveFile: %s: archive file missing", HostText(path).c_str());
    platform::Active().GetDialogs().MessageBox(text, archive_texts::kDefaultCaption,
                                               platform::MB_OK);
}

// Adds (+1) or subtracts (-1) the repeating key, modulo 256, so the two signs undo each other.
// With key byte 65, 250 becomes 315 - 256 = 59, and 59 - 65 wraps back to 250. The cycle starts at
// the first byte of the span, so the index has to be passed whole.
void ApplyKeyCycle(std::string_view key, std::span<uint8_t> bytes, int sign) {
    if (key.empty())
        return;
    size_t k = 0;
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(byte + sign * static_cast<uint8_t>(key[k]));
        if (++k == key.size())
            k = 0;
    }
}

// Why an entry cannot be read as its index says, or nullptr when it can.
const char* EntryFault(const ArcEntry& entry, bool compressed, uint64_t fileSize) {
    if (entry.storedSize == 0)
        return nullptr;  // absent; never read
    // The sum needs 64 bits: offset 4294967000 plus 500 stored bytes would wrap to 204 in 32 bits
    // and seem to fit.
    if (uint64_t{entry.offset} + entry.storedSize > fileSize)
        return "reaches past the end";
    const uint64_t most = compressed ? lzss::MaxUnpackedSize(entry.storedSize) : entry.storedSize;
    // Callers size their buffers from unpackedSize, so a tiny entry must not claim a huge one. For
    // plain entries the limit also keeps Read, which fetches unpackedSize bytes, within the stored
    // bytes.
    if (entry.unpackedSize > most)
        return "unpacked size cannot come from its stored bytes";
    return nullptr;
}

}  // namespace

// Copies the key and leaves an index that is already loaded as it is.
int CArchiveFile::SetKey(std::string_view key) {
    key_ = std::string(key);
    return 0;
}

int CArchiveFile::Open(const std::filesystem::path& path) {
    Source source(path);
    if (!source.IsOpen()) {
        // Nothing has been changed yet, so the archive opened before stays usable.
        ShowFileMissing(path);
        return 0;
    }
    if (!OpenFrom(source, HostText(path)))
        return 0;
    // Set after OpenFrom has succeeded, because its failure paths clear the path through Reset.
    path_ = path;
    memory_.clear();
    inMemory_ = false;
    return 1;
}

int CArchiveFile::OpenMemory(std::vector<uint8_t> bytes, std::string label) {
    // The bytes must be in memory_ before the Source is made, since the Source holds a view of
    // them and not a copy.
    memory_ = std::move(bytes);
    inMemory_ = true;
    Source source(memory_);
    if (!OpenFrom(source, label))
        return 0;
    path_ = label;
    return 1;
}

int CArchiveFile::OpenFrom(Source& source, const std::string& name) {
    uint8_t header[kHeaderSize];
    if (!source.ReadAt(0, header)) {
        g_ErrorLog().Print("CArchiveFile::Open %s: %" PRIu64 " bytes hold no header", name.c_str(),
                           source.Size());
        // Reset also clears memory_, which an in-memory Source views, so the source must not be
        // read after this call.
        Reset();
        return 0;
    }
    ByteReader headerReader(header);
    uint32_t count = 0, compressed = 0;
    headerReader.ReadU32(count);
    headerReader.ReadU32(compressed);

    // The count sizes the index buffer, so it must fit the file before anything is allocated.
    const uint64_t indexSize = uint64_t{count} * ArcEntry::kSize;
    // A file of 100 bytes has room for (100 - 8) / 44 = 2 entries; a count of 3 needs 140 bytes
    // and is refused.
    if (kHeaderSize + indexSize > source.Size()) {
        g_ErrorLog().Print("CArchiveFile::Open %s: %" PRIu32 " entries do not fit %" PRIu64
                           " bytes",
                           name.c_str(), count, source.Size());
        Reset();
        return 0;
    }
    std::vector<uint8_t> index(indexSize);
    if (!source.ReadAt(kHeaderSize, index)) {
        g_ErrorLog().Print("CArchiveFile::Open %s: index cannot be read", name.c_str());
        Reset();
        return 0;
    }
    DescrambleIndex(count, index.data());

    NameMap map;
    uint32_t refused = 0;
    std::string firstRefused;
    ByteReader reader(index);
    for (uint32_t i = 0; i < count; ++i) {
        ArcEntry entry;
        // The result needs no test: the index holds exactly count x 44 bytes.
        entry.Read(reader);
        const std::string key = NormalizeArchiveName(entry.Name());
        // A refused entry is skipped before the insert, so it does not displace an earlier good
        // entry of the same name.
        if (const char* fault = EntryFault(entry, compressed != 0, source.Size())) {
            if (refused++ == 0)
                firstRefused = key + ": " + fault;
            continue;
        }
        // The key is the lookup form; the entry keeps the name as stored, case and all, for
        // whoever shows or writes it.
        map.insert_or_assign(key, entry);  // a later entry of the same name wins
    }
    if (refused > 0) {
        g_ErrorLog().Print("CArchiveFile::Open %s: %" PRIu32 " entries left out, first %s",
                           name.c_str(), refused, firstRefused.c_str());
    }

    map_ = std::move(map);
    // This is the header's count; the map can be smaller, through refused entries and repeated
    // names.
    count_ = count;
    compressed_ = compressed;
    leftOut_ = refused;
    // Entries of the archive read before would otherwise answer under their old names.
    cache_.Clear();
    return 1;
}

// The key is kept, so the next open still uses it.
void CArchiveFile::Reset() {
    map_.clear();
    count_ = 0;
    compressed_ = 0;
    leftOut_ = 0;
    path_.clear();
    memory_.clear();
    inMemory_ = false;
    cache_.Clear();
}

// The pointer leads into map_ and holds until the next open replaces or clears the map. Entries of
// stored size 0 are in the map but count as absent here.
const ArcEntry* CArchiveFile::Find(std::string_view name) const {
    auto it = map_.find(NormalizeArchiveName(name));
    if (it == map_.end() || it->second.storedSize == 0)
        return nullptr;
    return &it->second;
}

int CArchiveFile::GetSize(std::string_view name, uint32_t& size) const {
    const ArcEntry* entry = Find(name);
    size = entry ? entry->unpackedSize : 0;
    return entry ? 1 : 0;
}

int CArchiveFile::Exists(std::string_view name) const {
    if (!Find(name))
        return 0;
    if (inMemory_)
        return 1;
    // The file is opened anew for the test, so an archive removed since Open answers 0.
    return Source(path_).IsOpen() ? 1 : 0;
}

int CArchiveFile::Read(std::string_view name, std::span<uint8_t> buffer) {
    const ArcEntry* entry = Find(name);
    if (!entry)
        return 0;
    const std::string entryName(entry->Name());
    // The path is converted for the log only when something goes wrong: reads are frequent.
    auto logPath = [this] { return HostText(path_); };
    if (buffer.size() < entry->unpackedSize) {
        g_ErrorLog().Print("CArchiveFile::Read %s %s: buffer of %zu bytes for %" PRIu32,
                           logPath().c_str(), entryName.c_str(), buffer.size(),
                           entry->unpackedSize);
        return 0;
    }
    // This comes before the cache lookup, so a missing file fails the read even when the entry is
    // cached.
    Source source = inMemory_ ? Source(memory_) : Source(path_);
    if (!source.IsOpen()) {
        ShowFileMissing(path_);
        return 0;
    }
    // A larger buffer is allowed; bytes behind the unpacked size are left untouched.
    const std::span<uint8_t> out = buffer.first(entry->unpackedSize);

    if (compressed_ == 0) {
        // A stored size above the unpacked size is not copied: the buffer holds no more.
        if (!source.ReadAt(entry->offset, out)) {
            g_ErrorLog().Print("CArchiveFile::Read %s %s: entry cut short", logPath().c_str(),
                               entryName.c_str());
            return 0;
        }
        return 1;
    }

    // The cache holds an entry under its lookup form, whatever case it was asked in.
    const std::string cacheKey = NormalizeArchiveName(entryName);
    if (uint32_t handle = cache_.Find(cacheKey)) {
        // A cached copy that does not deliver the full size is passed over, and the entry is read
        // and unpacked again.
        if (cache_.Get(handle, out) == out.size())
            return 1;
    }
    std::vector<uint8_t> stored(entry->storedSize);
    if (!source.ReadAt(entry->offset, stored)) {
        g_ErrorLog().Print("CArchiveFile::Read %s %s: entry cut short", logPath().c_str(),
                           entryName.c_str());
        return 0;
    }
    const size_t unpacked = DecodeLzss(stored.data(), stored.size(), out.data(), out.size());
    // A short result is reported as failure, though the buffer may already hold part of the data.
    // Only complete entries reach the cache.
    if (unpacked != out.size()) {
        g_ErrorLog().Print("CArchiveFile::Read %s %s: packed data ends after %zu of %zu bytes",
                           logPath().c_str(), entryName.c_str(), unpacked, out.size());
        return 0;
    }
    cache_.Add(cacheKey, out);
    return 1;
}

size_t CArchiveFile::DecodeLzss(const uint8_t* src, size_t srcSize, uint8_t* dst,
                                size_t unpackedSize) {
    return lzss::Unpack(std::span<const uint8_t>(src, srcSize),
                        std::span<uint8_t>(dst, unpackedSize));
}

void CArchiveFile::DescrambleIndex(uint32_t count, uint8_t* bytes) const {
    // The key runs on across entry borders: with a 5-byte key, the second entry starts at index
    // byte 44 and so at key byte 44 % 5 = 4.
    ApplyKeyCycle(key_, std::span<uint8_t>(bytes, size_t{count} * ArcEntry::kSize), +1);
}

void CArchiveFile::ScrambleIndex(std::string_view key, std::span<uint8_t> bytes) {
    // DescrambleIndex restores these bytes when its key is the same and the span covers the index
    // from its first byte.
    ApplyKeyCycle(key, bytes, -1);
}
