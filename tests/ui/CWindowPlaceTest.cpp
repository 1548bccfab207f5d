/*
 * Checks CWindowPlace, the main window placement kept as six integer keys in the MainWindowPlace
 * section of an ini profile. Load gives nothing unless every key is present, numeric and not -1,
 * and Save writes them back in a fixed order; ClampToScreen pulls the left and top corner back so
 * an icon-sized area stays on screen.
 */
#include "ui/CWindowPlace.h"
#include "util/CIniProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CIniProfile PlaceProfile() {
    CIniProfile p;
    p.Parse("[MainWindowPlace]\nflags=0\nshowCmd=1\nx1=10\ny1=20\nx2=410\ny2=320\n");
    return p;
}

TEST(CWindowPlaceTest, AllSixKeysGiveThePlacement) {
    const auto place = CWindowPlace::Load(PlaceProfile());
    ASSERT_TRUE(place);
    EXPECT_EQ(place->showCmd, 1);
    EXPECT_EQ(place->x1, 10);
    EXPECT_EQ(place->y2, 320);
}

// Each key in turn is deleted, set to -1 or set to text, and that single change is enough for Load
// to give nothing.
TEST(CWindowPlaceTest, AnyKeyMissingOrMinusOneDropsThePlacement) {
    for (const char* key : {"flags", "showCmd", "x1", "y1", "x2", "y2"}) {
        CIniProfile missing = PlaceProfile();
        missing.DeleteKey("MainWindowPlace", key);
        EXPECT_FALSE(CWindowPlace::Load(missing)) << key;
        CIniProfile minusOne = PlaceProfile();
        minusOne.WriteInt("MainWindowPlace", key, -1);
        EXPECT_FALSE(CWindowPlace::Load(minusOne)) << key;
        CIniProfile garbage = PlaceProfile();
        garbage.WriteString("MainWindowPlace", key, "abc");
        EXPECT_FALSE(CWindowPlace::Load(garbage)) << key;
    }
}

// Screen 1280 by 1024 with a 32 by 32 icon: x1 is held at 1280 - 32 = 1248 and y1 at 1024 - 32 =
// 992, while smaller or negative corners pass unchanged.
TEST(CWindowPlaceTest, LeftAndTopStayOneIconInsideTheScreen) {
    struct Case {
        int x1, y1, wantX1, wantY1;
    } cases[] = {
        {1280, 1024, 1248, 992}, // at the screen edge
        {5000, 10, 1248, 10},    // far beyond
        {1247, 991, 1247, 991},  // just inside stays
        {-50, -50, -50, -50},    // left and top are not clamped
    };
    for (const Case& c : cases) {
        CWindowPlace place{0, 1, c.x1, c.y1, c.x1 + 100, c.y1 + 100};
        place.ClampToScreen(1280, 1024, 32, 32);
        EXPECT_EQ(place.x1, c.wantX1) << c.x1;
        EXPECT_EQ(place.y1, c.wantY1) << c.y1;
    }
}

TEST(CWindowPlaceTest, SaveWritesTheSixKeysInOrder) {
    CIniProfile p;
    // The brace values fill flags, showCmd, x1, y1, x2 and y2 in that order, so showCmd reads back
    // as 3.
    CWindowPlace{2, 3, 1, 2, 3, 4}.Save(p);
    EXPECT_EQ(p.GetKeys("MainWindowPlace"),
              (std::vector<std::string>{"flags", "showCmd", "x1", "y1", "x2", "y2"}));
    EXPECT_EQ(p.GetInt("MainWindowPlace", "showCmd", 0), 3);
}

} // namespace
