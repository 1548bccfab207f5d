/*
 * Tests CDataPool, a byte-string store addressed by indices starting at 1, where 0 and
 * out-of-range indices read as empty and are ignored on removal. Removing an entry moves later
 * bytes down so the store holds exactly the live bytes, and the lowest free entry is handed out
 * next. Past the initial entry count the table grows by one entry per add. A random round checks
 * all of this against a map kept alongside.
 */
#include "model/CDataPool.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

TEST(CDataPool, RemovingAMiddleEntryMovesLaterBytesDown) {
    CDataPool pool;
    const uint32_t a = pool.Add("first");
    const uint32_t b = pool.Add("second");
    const uint32_t c = pool.Add("third");
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 3u);
    pool.Remove(b);
    // first and third are 5 bytes each, so the store is 10 once the 6 bytes of second are gone.
    EXPECT_EQ(pool.GetStoreSize(), 10u);
    EXPECT_EQ(pool.GetString(a), "first");
    EXPECT_EQ(pool.GetString(c), "third");
    EXPECT_EQ(pool.GetLength(b), 0u);
    // The freed entry is the first free one and is reused.
    EXPECT_EQ(pool.Add("x"), b);
    pool.Remove(b);
    pool.Remove(b); // removing a free entry changes nothing
    EXPECT_EQ(pool.GetString(c), "third");
}

TEST(CDataPool, IndexZeroAndBadIndicesAreNothing) {
    CDataPool pool;
    pool.Add("abc");
    EXPECT_EQ(pool.GetLength(0), 0u);
    EXPECT_EQ(pool.GetLength(1000000), 0u);
    // Offset 2 of abc is c; offset 3 is past the end and gives the supplied default.
    EXPECT_EQ(pool.GetByte(1, 2, 0xEE), 'c');
    EXPECT_EQ(pool.GetByte(1, 3, 0xEE), 0xEE);
    EXPECT_EQ(pool.GetByte(77, 0, 0xEE), 0xEE);
    EXPECT_EQ(pool.Add(std::string_view{}), 0u);
    pool.Remove(0);
    pool.Remove(1000000);
    uint8_t buf[2] = {0, 0};
    // GetData copies only what fits, 'a' and 'b' into two bytes, yet returns the full length 3; a
    // null buffer of size 0 just asks for the length.
    EXPECT_EQ(pool.GetData(1, buf, 2), 3u);
    EXPECT_EQ(buf[1], 'b');
    EXPECT_EQ(pool.GetData(1, nullptr, 0), 3u);
}

TEST(CDataPool, GrowsOneEntryAtATimeAfterTheInitialEntries) {
    // Entries 1 to 256 come from the initial table; the 257th add grows it to 257.
    CDataPool pool(4096, 256);
    EXPECT_EQ(pool.GetEntryCount(), 256u);
    for (int i = 0; i < 256; ++i)
        pool.Add("z");
    EXPECT_EQ(pool.GetEntryCount(), 256u);
    EXPECT_EQ(pool.Add("y"), 257u);
    EXPECT_EQ(pool.GetEntryCount(), 257u);
    EXPECT_EQ(pool.Add("y"), 258u);
    EXPECT_EQ(pool.GetEntryCount(), 258u);
}

TEST(CDataPool, SetStringReleasesAndStores) {
    CDataPool pool;
    uint32_t name = 0;
    ASSERT_TRUE(pool.SetString(name, "Piano"));
    EXPECT_EQ(pool.GetString(name), "Piano");
    const uint32_t old = name;
    // An empty string frees the entry and sets the index to 0, leaving the store empty.
    ASSERT_TRUE(pool.SetString(name, ""));
    EXPECT_EQ(name, 0u);
    EXPECT_EQ(pool.GetLength(old), 0u);
    EXPECT_EQ(pool.GetStoreSize(), 0u);
}

// Random add/remove sequences keep every live entry's bytes and a gap-free store.
TEST(CDataPool, RandomOperationsKeepEntriesIntactAndStoreGapFree) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 20; ++round) {
        CDataPool pool(64, 8);
        std::map<uint32_t, std::string> live;
        for (int op = 0; op < 400; ++op) {
            const int what = static_cast<int>(rng() % 10);
            if (what < 5 || live.empty()) {
                std::string s(1 + rng() % 40, '\0');
                for (auto& ch : s)
                    ch = static_cast<char>(rng());
                // The loop below requires every index under the new one to be live, meaning the
                // lowest free entry was taken.
                const uint32_t i = pool.Add(s);
                ASSERT_NE(i, 0u);
                ASSERT_EQ(live.count(i), 0u) << "index handed out twice";
                // The first free entry is taken.
                for (uint32_t j = 1; j < i; ++j)
                    ASSERT_TRUE(live.count(j)) << "entry " << j << " was free before " << i;
                live[i] = s;
            } else if (what < 9) {
                auto it = live.begin();
                std::advance(it, static_cast<long>(rng() % live.size()));
                pool.Remove(it->first);
                live.erase(it);
            } else {
                // Several at once.
                std::vector<uint32_t> batch;
                for (auto it = live.begin(); it != live.end();) {
                    if (rng() % 3 == 0) {
                        batch.push_back(it->first);
                        it = live.erase(it);
                    } else {
                        ++it;
                    }
                }
                batch.push_back(0); // ignored
                pool.RemoveMany(batch);
            }
            std::size_t total = 0;
            for (const auto& [i, s] : live) {
                ASSERT_EQ(pool.GetString(i), s);
                total += s.size();
            }
            // Store size equals the sum of live lengths, so removals leave no gap.
            ASSERT_EQ(pool.GetStoreSize(), total);
            ASSERT_EQ(pool.GetLiveCount(), live.size());
        }
    }
}

} // namespace
