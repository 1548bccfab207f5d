/*
 * Checks that the recent-file list keeps the four latest paths with the newest first, moves a
 * re-added path to the front, and that Save, Remove and Load round-trip through the profile's
 * Recent File List section.
 */
#include "app/CRecentFileList.h"
#include "util/CIniProfile.h"

#include <gtest/gtest.h>

namespace {

TEST(CRecentFileListTest, KeepsFourLatestFirstAndRoundTrips) {
    CRecentFileList list;
    for (const char* f : {"/a.mid", "/b.mid", "/c.mid", "/d.mid", "/e.mid", "/c.mid"})
        list.Add(f);
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.Get(0), "/c.mid");
    EXPECT_EQ(list.Get(1), "/e.mid");
    EXPECT_EQ(list.Get(3), "/b.mid");

    CIniProfile p;
    list.Save(p);
    EXPECT_EQ(p.GetString("Recent File List", "File1"), "/c.mid");
    list.Remove(0);
    list.Remove(0);
    list.Save(p);
    EXPECT_FALSE(p.Find("Recent File List", "File3"));

    CRecentFileList back;
    back.Load(p);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.Get(0), "/d.mid");
}

} // namespace
