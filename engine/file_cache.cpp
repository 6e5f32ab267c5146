#include "engine/file_cache.h"

#include <algorithm>
#include <cstring>

#include "engine/timer_resolution.h"
#include "platform/text.h"

CFileCache::~CFileCache() {
    Clear();
}

int CFileCache::Contains(std::string_view name) const {
    return Find(name) != 0 ? 1 : 0;
}

uint32_t CFileCache::Find(std::string_view name) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (platform::EqualsNoCase(entries_[i]->name, name)) {
            return static_cast<uint32_t>(i) | kHandleBit;
        }
    }
    return 0;
}

size_t CFileCache::Get(uint32_t handle, std::span<uint8_t> dst) {
    if (limit_ == 0 || (handle & kHandleBit) == 0)
        return 0;
    const size_t index = handle & ~kHandleBit;
    if (index >= entries_.size())
        return 0;
    Entry& entry = *entries_[index];
    const size_t n = std::min(dst.size(), entry.data.size());
    if (n > 0)
        std::memcpy(dst.data(), entry.data.data(), n);
    ++entry.hits;
    Sort();
    Trim();
    return n;
}

int CFileCache::Add(std::string_view name, std::span<const uint8_t> data) {
    if (Contains(name))
        return 1;
    if (limit_ == 0)
        return 0;
    // The room for the new entry is made before it is stored.
    used_ += data.size();
    Sort();
    Trim();
    auto entry = std::make_unique<Entry>();
    entry->name = std::string(name);
    entry->stamp = GetTime();
    entry->data.assign(data.begin(), data.end());
    entries_.push_back(std::move(entry));
    return 0;
}

void CFileCache::Clear() {
    entries_.clear();
    used_ = 0;
}

std::vector<std::string> CFileCache::GetNames() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& entry : entries_)
        names.push_back(entry->name);
    return names;
}

// Two exchange sorts, newest first and then most hits first. The second is not stable, so the
// order among equal hit counts is whatever these exact swaps leave; the steps are kept as they
// are so that the same history always gives the same order.
void CFileCache::Sort() {
    const size_t n = entries_.size();
    if (n < 2)
        return;
    auto exchangeSort = [&](auto key) {
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i; j < n; ++j) {
                if (key(*entries_[i]) < key(*entries_[j]))
                    std::swap(entries_[i], entries_[j]);
            }
        }
    };
    exchangeSort([](const Entry& e) { return e.stamp; });
    exchangeSort([](const Entry& e) { return e.hits; });
}

void CFileCache::Trim() {
    while (used_ > limit_ && !entries_.empty()) {
        used_ -= entries_.back()->data.size();
        entries_.pop_back();
    }
}
