#pragma once
// One ".arc" archive: a file of named entries behind an index scrambled with a text key, each
// entry stored plain or LZSS-packed (every entry alike, by the header's flag).
//
//   offset 0   u32 entry count N
//   offset 4   u32 compressed flag (0 plain, anything else packed)
//   offset 8   N x 44-byte ArcEntry, scrambled: index byte n has key byte n % key length added
//   then       entry data at the offsets the index gives
//
// The archive holds no file open between calls: every read and existence test opens and closes
// the file, so the game never keeps six handles on the install folder.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/byte_io.h"
#include "engine/file_cache.h"

struct ArcEntry {
    static constexpr size_t kSize = 44;
    static constexpr size_t kNameSize = 32;

    std::array<char, kNameSize> name{};  // Shift-JIS, NUL-terminated
    uint32_t unpackedSize = 0;           // what a reader gets
    uint32_t storedSize = 0;             // bytes in the file; 0 means absent
    uint32_t offset = 0;                 // from the start of the archive file

    bool Read(ByteReader& in);
    void Write(ByteWriter& out) const;
    // The name up to its NUL, at most 31 bytes even when the field has no NUL.
    std::string_view Name() const;
};

// Lower-cases the ASCII letters of `name` up to its first NUL, never a byte behind a Shift-JIS
// lead byte, so names match without regard to ASCII case while double-byte characters must
// match exactly.
std::string NormalizeArchiveName(std::string_view name);

class CArchiveFile {
public:
    // Normalised name -> entry, in ascending unsigned byte order of the names (a prefix first).
    // The read-flag file stores its records in this order, so it is part of that file's format.
    // std::string compares through char_traits<char>, which orders bytes as unsigned char.
    using NameMap = std::map<std::string, ArcEntry, std::less<>>;

    CArchiveFile() = default;
    virtual ~CArchiveFile() = default;
    CArchiveFile(const CArchiveFile&) = delete;
    CArchiveFile& operator=(const CArchiveFile&) = delete;

    // The index key used by the next Open; empty means a plain index. Returns 0.
    int SetKey(std::string_view key);
    CFileCache& GetCache() { return cache_; }

    // Reads the index of the archive at `path`. 1 on success. 0 when the file is missing (a
    // message box names it and the archive keeps what it held) or damaged (a log line says why
    // and the archive is left empty). Entries whose bytes cannot be in the file are left out.
    int Open(const std::filesystem::path& path);
    // The same for an archive held in memory (tests, fuzzing); `label` stands for its path.
    int OpenMemory(std::vector<uint8_t> bytes, std::string label = "(memory)");

    // The entry of `name`, or nullptr when absent or stored with size 0. Never changes the map.
    const ArcEntry* Find(std::string_view name) const;
    // 1 and the unpacked size when Find succeeds; 0 and size 0 otherwise.
    int GetSize(std::string_view name, uint32_t& size) const;
    // 1 when the entry's whole unpacked content is in `buffer`, which must hold the unpacked
    // size. 0 when the name is absent, the file cannot be opened or the entry's bytes are damaged.
    int Read(std::string_view name, std::span<uint8_t> buffer);
    // 1 when Find succeeds and the archive file can be opened.
    int Exists(std::string_view name) const;

    // Every entry of the index (those of stored size 0 included), smallest name first.
    const NameMap& GetNameMap() const { return map_; }
    uint32_t GetCount() const { return count_; }
    // Entries the last Open left out because their bytes cannot be in the file.
    uint32_t GetLeftOutCount() const { return leftOut_; }
    bool IsCompressed() const { return compressed_ != 0; }
    const std::filesystem::path& GetPath() const { return path_; }

    // Unpacks into `dst` up to `unpackedSize` bytes; returns the number written.
    static size_t DecodeLzss(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t unpackedSize);
    // Adds the key cycle to `count` x 44 index bytes in place; nothing with an empty key.
    void DescrambleIndex(uint32_t count, uint8_t* bytes) const;
    // What a writer of archives does: subtracts the key cycle.
    static void ScrambleIndex(std::string_view key, std::span<uint8_t> bytes);

private:
    class Source;

    int OpenFrom(Source& source, const std::string& name);
    void Reset();

    std::filesystem::path path_;
    std::string key_;
    uint32_t compressed_ = 0;
    uint32_t count_ = 0;
    uint32_t leftOut_ = 0;
    NameMap map_;
    CFileCache cache_;
    // Set by OpenMemory: the archive's bytes, read in place of the file.
    std::vector<uint8_t> memory_;
    bool inMemory_ = false;
};
