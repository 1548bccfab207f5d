/*
 * Checks the list-view helpers. These parse hex and decimal input, set or step a byte within 0 to
 * 127, move between groups of lines such as measures, and work out scroll positions clamped so
 * that a page never runs past the end of the list.
 */
#include "text/ListHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ListHelpers;

namespace {

// v starts at 99 to show that it is always written. An empty text gives 0 and succeeds. On
// failure, v holds the value read before the bad character, so "12g4" gives 0x12. A ninth digit
// would overflow 32 bits, so "1FFFFFFFF" fails with the first eight digits kept.
TEST(ListHelpers, ParseHex) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    } cases[] = {{"", true, 0},
                 {"ff", true, 255},
                 {"00FF00", true, 0xFF00},
                 {"12g4", false, 0x12},
                 {"zz", false, 0},
                 {"FFFFFFFF", true, 0xFFFFFFFF},
                 {"1FFFFFFFF", false, 0x1FFFFFFF}};
    for (const auto& c : cases) {
        uint32_t v = 99;
        EXPECT_EQ(ParseHex(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

// Blanks anywhere are skipped. A minus sign is accepted only before the digits, and a plus sign is
// refused. The bounds of int are accepted and one past them fails. v is checked only when parsing
// succeeds.
TEST(ListHelpers, ParseSignedDecimal) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{"", true, 0},
                 {"42", true, 42},
                 {"-42", true, -42},
                 {" 1 2 ", true, 12},
                 {"- 5", true, -5},
                 {"5-", false, 0},
                 {"--5", false, 0},
                 {"1a", false, 0},
                 {"+3", false, 0},
                 {"2147483647", true, 2147483647},
                 {"-2147483648", true, -2147483647 - 1},
                 {"2147483648", false, 0},
                 {"99999999999999999999", false, 0}};
    for (const auto& c : cases) {
        int v = 0;
        EXPECT_EQ(ParseSignedDecimal(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    int v = 0;
    // ParseDecimalInRange clamps out-of-range values into [1, 255] instead of failing.
    EXPECT_TRUE(ParseDecimalInRange("300", 1, 255, v));
    EXPECT_EQ(v, 255);
    EXPECT_TRUE(ParseDecimalInRange("-3", 1, 255, v));
    EXPECT_EQ(v, 1);
}

TEST(ListHelpers, SetOrStepByteClampsAndTells) {
    uint8_t b = 120;
    // Stepping 120 by +10 clamps to 127 and returns false. The result is true only when the value
    // fits without clamping. The last argument chooses between stepping and setting.
    EXPECT_FALSE(SetOrStepByte(b, 10, true));
    EXPECT_EQ(b, 127);
    EXPECT_TRUE(SetOrStepByte(b, -27, true));
    EXPECT_EQ(b, 100);
    EXPECT_FALSE(SetOrStepByte(b, -5, false));
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(SetOrStepByte(b, 64, false));
    EXPECT_EQ(b, 64);
}

TEST(ListHelpers, GroupNavigation) {
    // Lines 0..7 in measures 0 0 1 1 1 3 3 4.
    const std::vector<int64_t> groups{0, 0, 1, 1, 1, 3, 3, 4};
    const GroupOf g = [&](int line) { return groups[static_cast<std::size_t>(line)]; };
    EXPECT_EQ(PreviousGroupLine(0, g), 0);
    EXPECT_EQ(PreviousGroupLine(3, g), 2); // start of the current measure
    EXPECT_EQ(PreviousGroupLine(2, g), 0); // already at the start: the previous measure
    EXPECT_EQ(PreviousGroupLine(5, g), 2);
    EXPECT_EQ(NextGroupLine(0, 8, g), 2);
    EXPECT_EQ(NextGroupLine(2, 8, g), 5);
    EXPECT_EQ(NextGroupLine(5, 8, g), 7);
    EXPECT_EQ(NextGroupLine(6, 8, g), 7); // the line below is the last line
    EXPECT_EQ(FindGroupStart(1, 8, g), 2);
    EXPECT_EQ(FindGroupStart(2, 8, g), 5);
    EXPECT_EQ(FindGroupStart(0, 8, g), 0);
    EXPECT_EQ(FindGroupStart(9, 8, g), 8);
}

TEST(ListHelpers, ScrollStepClamps) {
    EXPECT_EQ(ScrollStep(ScrollCode::LineDown, 0, 10, 100), 1);
    EXPECT_EQ(ScrollStep(ScrollCode::LineUp, 0, 10, 100), 0);
    // With 100 lines and a page of 10, the highest top line is 90. A page down from 85 therefore
    // stops at 90.
    EXPECT_EQ(ScrollStep(ScrollCode::PageDown, 85, 10, 100), 90);
    EXPECT_EQ(ScrollStep(ScrollCode::Bottom, 0, 10, 100), 90);
    EXPECT_EQ(ScrollStep(ScrollCode::Thumb, 0, 10, 100, 40), 40);
    EXPECT_EQ(ScrollStep(ScrollCode::PageDown, 0, 10, 5), 0); // fewer lines than a page
}

TEST(ListHelpers, KeepInViewScrollsOrClamps) {
    // A page of 10 lines from line 20 of 100.
    EXPECT_EQ(ScrollIntoView(25, 20, 10, 100), 20); // on the page: stays
    // A line below the page becomes its last line: 30 − 10 + 1 = 21. Results are kept within 0 to
    // 90.
    EXPECT_EQ(ScrollIntoView(30, 20, 10, 100), 21); // below: becomes the last line
    EXPECT_EQ(ScrollIntoView(5, 20, 10, 100), 5);   // above: becomes the first line
    EXPECT_EQ(ScrollIntoView(500, 20, 10, 100), 90);
    EXPECT_EQ(ScrollIntoView(-3, 20, 10, 100), 0);
    EXPECT_EQ(ClampIntoPage(25, 20, 10, 100), 25);
    // ClampIntoPage keeps a line within top to top + page − 1, here 20 to 29, and below the list's
    // length. With only 4 lines, 50 becomes 3.
    EXPECT_EQ(ClampIntoPage(40, 20, 10, 100), 29);
    EXPECT_EQ(ClampIntoPage(-1, 20, 10, 100), 20);
    EXPECT_EQ(ClampIntoPage(50, 0, 10, 4), 3); // a short list ends inside the page
}

} // namespace
