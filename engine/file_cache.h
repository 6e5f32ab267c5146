#pragma once
// Unpacked archive entries kept in memory under their names, so that an entry read again is
// copied instead of unpacked again. Entries hit often and entries stored recently stay; the
// others are dropped from the end of the cache's order once the byte budget is exceeded.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CFileCache {
public:
    static constexpr uint32_t kDefaultLimit = 20000000;
    // Set in every handle, so that the entry at position 0 has a non-zero handle.
    static constexpr uint32_t kHandleBit = 0x80000000u;

    CFileCache() = default;
    virtual ~CFileCache();
    CFileCache(const CFileCache&) = delete;
    CFileCache& operator=(const CFileCache&) = delete;

    // The budget in bytes; 0 stores nothing. Applied at the next Add or Get.
    void SetLimit(uint32_t bytes) { limit_ = bytes; }

    // Names compare without regard to the case of ASCII letters.
    int Contains(std::string_view name) const;
    // The entry's current position | kHandleBit, or 0 when no entry has the name.
    uint32_t Find(std::string_view name) const;
    // Copies the entry of `handle` (from a Find with no change to the cache since) into `dst`,
    // no more than the entry holds, counts a hit, then re-sorts and trims. Returns the number of
    // bytes copied: 0 when the budget is 0 or the handle names no entry.
    size_t Get(uint32_t handle, std::span<uint8_t> dst);
    // 1 when the name is already stored (nothing changes); 0 otherwise, whether the data was
    // stored or the budget is 0.
    int Add(std::string_view name, std::span<const uint8_t> data);
    void Clear();

    // The sum of the stored entries' lengths; may exceed the budget until the next Add or Get.
    uint64_t GetUsed() const { return used_; }
    // The names in the cache's current order, the first to be dropped last.
    std::vector<std::string> GetNames() const;

private:
    struct Entry {
        std::string name;
        uint32_t hits = 0;
        uint32_t stamp = 0;  // engine clock when added
        std::vector<uint8_t> data;
    };

    void Sort();
    void Trim();

    uint32_t limit_ = kDefaultLimit;
    uint64_t used_ = 0;
    std::vector<std::unique_ptr<Entry>> entries_;
};
