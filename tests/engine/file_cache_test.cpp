#include "engine/file_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::string>;

class FileCacheTest : public testing::Test {
protected:
    void SetUp() override { backend_ = &platform::headless::InstallHeadless(); }

    // Each addition at its own time, so that the time sort has something to order.
    void AddAt(uint32_t advanceMs, const std::string& name, size_t length) {
        backend_->clock().Advance(advanceMs);
        cache_.Add(name, Bytes(length, static_cast<uint8_t>(name[0])));
    }
    size_t Hit(const std::string& name) {
        Bytes out(64);
        return cache_.Get(cache_.Find(name), out);
    }

    platform::headless::HeadlessBackend* backend_ = nullptr;
    CFileCache cache_;
};

TEST_F(FileCacheTest, OrderFollowsTheExchangeSorts) {
    AddAt(1, "A", 4);
    AddAt(1, "B", 4);
    AddAt(1, "C", 4);
    // Each addition sorts what is there (newest first) and appends the new entry last.
    EXPECT_EQ(cache_.GetNames(), (Names{"B", "A", "C"}));
    // One hit on A: by time C, B, A, then by hits A first; C, the newest, is now last.
    EXPECT_EQ(Hit("A"), 4u);
    EXPECT_EQ(cache_.GetNames(), (Names{"A", "B", "C"}));
    // Once every count is equal again, the order is the time order.
    EXPECT_EQ(Hit("B"), 4u);
    EXPECT_EQ(Hit("C"), 4u);
    EXPECT_EQ(cache_.GetNames(), (Names{"C", "B", "A"}));
}

TEST_F(FileCacheTest, HandlesCarryTheTopBit) {
    AddAt(1, "first.bmp", 4);
    AddAt(1, "second.bmp", 4);
    const Names order = cache_.GetNames();
    EXPECT_EQ(cache_.Find(order[0]), 0x80000000u);
    EXPECT_EQ(cache_.Find(order[1]), 0x80000001u);
    EXPECT_EQ(cache_.Find("FIRST.BMP"), cache_.Find("first.bmp"));
    EXPECT_EQ(cache_.Find("third.bmp"), 0u);
    EXPECT_EQ(cache_.Contains("Second.Bmp"), 1);
    EXPECT_EQ(cache_.Contains("third.bmp"), 0);
    // A handle that names no entry copies nothing.
    Bytes out(8, 0xCC);
    EXPECT_EQ(cache_.Get(0, out), 0u);
    EXPECT_EQ(cache_.Get(0x80000005u, out), 0u);
    EXPECT_EQ(out, Bytes(8, 0xCC));
}

TEST_F(FileCacheTest, ZeroBudgetStoresAndCopiesNothing) {
    cache_.SetLimit(0);
    const Bytes data(16, 7);
    EXPECT_EQ(cache_.Add("a.bmp", data), 0);
    EXPECT_EQ(cache_.Find("a.bmp"), 0u);
    EXPECT_EQ(cache_.GetUsed(), 0u);

    // Entries stored under an earlier budget stay findable, but nothing is copied out.
    cache_.SetLimit(100);
    cache_.Add("b.bmp", data);
    cache_.SetLimit(0);
    Bytes out(16, 0xCC);
    EXPECT_EQ(cache_.Get(cache_.Find("b.bmp"), out), 0u);
    EXPECT_EQ(out, Bytes(16, 0xCC));
}

TEST_F(FileCacheTest, SecondAddOfANameInAnotherCaseChangesNothing) {
    cache_.Add("Title.bmp", Bytes(4, 1));
    EXPECT_EQ(cache_.Add("TITLE.BMP", Bytes(9, 2)), 1);
    EXPECT_EQ(cache_.GetNames(), (Names{"Title.bmp"}));
    EXPECT_EQ(cache_.GetUsed(), 4u);
    Bytes out(9, 0xCC);
    EXPECT_EQ(cache_.Get(cache_.Find("title.bmp"), out), 4u);
    EXPECT_EQ(out, (Bytes{1, 1, 1, 1, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC}));
}

TEST_F(FileCacheTest, BudgetDropsFromTheEndOfTheOrder) {
    cache_.SetLimit(10);
    AddAt(1, "A", 4);
    AddAt(1, "B", 4);
    // Room is made before the new entry is stored: 12 > 10 drops the oldest entry, A.
    AddAt(1, "C", 4);
    EXPECT_EQ(cache_.GetNames(), (Names{"B", "C"}));
    EXPECT_EQ(cache_.GetUsed(), 8u);

    // An entry larger than the budget drops every older one and is stored anyway; it stays
    // above the budget until the next hit trims it first.
    AddAt(1, "D", 30);
    EXPECT_EQ(cache_.GetNames(), (Names{"D"}));
    EXPECT_EQ(cache_.GetUsed(), 30u);
    EXPECT_EQ(Hit("D"), 30u);
    EXPECT_EQ(cache_.GetNames(), (Names{}));
    EXPECT_EQ(cache_.GetUsed(), 0u);
}

TEST_F(FileCacheTest, LoweredBudgetTakesEffectAtTheNextGet) {
    AddAt(1, "A", 20);
    AddAt(1, "B", 20);
    cache_.SetLimit(25);
    EXPECT_EQ(cache_.GetNames().size(), 2u);
    EXPECT_EQ(Hit("A"), 20u);
    EXPECT_EQ(cache_.GetNames(), (Names{"A"}));
}

TEST_F(FileCacheTest, ClearEmptiesEverything) {
    AddAt(1, "A", 20);
    cache_.Clear();
    EXPECT_EQ(cache_.GetNames(), (Names{}));
    EXPECT_EQ(cache_.GetUsed(), 0u);
    EXPECT_EQ(cache_.Add("A", Bytes(3, 0)), 0);
}

}  // namespace
