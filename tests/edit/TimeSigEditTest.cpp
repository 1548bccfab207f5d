/*
 * Tests TimeSigEdit, a line-per-entry editor over a CTimeSigMap. Each entry is rendered as
 * fixed-column text, and a screen column maps to one of its fields. SetField and CommitText change
 * a field and return the entry's new index, or -1 when the change is refused and the map is left
 * unchanged. InsertAfter and Delete add and remove entries, and PreviousField and NextField move a
 * cursor across fields and lines. After each change the ticks follow from the measure lengths
 * before each entry.
 */
#include "edit/TimeSigEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TimeSigEdit;

namespace {

// A map from (measure, numerator, power) triples, ticks derived.
CTimeSigMap MakeMap(std::initializer_list<std::array<int, 3>> entries) {
    // Clocks per click are 96 >> power, so a quarter (power 2) gets 24 and an eighth 12; the tick
    // is left as 0 for Recompute to fill.
    CTimeSigMap map;
    std::vector<TimeSigEntry> list;
    for (const auto& e : entries)
        list.push_back({0, e[0], static_cast<uint8_t>(e[1]), static_cast<uint8_t>(e[2]),
                        static_cast<uint8_t>(96 >> e[2]), 8});
    map.SetEntries(list);
    map.Recompute(false);
    return map;
}

// Prints each entry as measure@tick:numerator/denominator plus c and its clocks per click, with
// the denominator taken as 1 << power.
std::string Describe(const CTimeSigMap& map) {
    std::string out;
    for (const auto& e : map.GetEntries())
        out += std::to_string(e.measure) + "@" + std::to_string(e.tick) + ":" +
               std::to_string(e.numerator) + "/" + std::to_string(1 << e.denominatorPower) + "c" +
               std::to_string(e.clocksPerClick) + " ";
    return out;
}

TEST(TimeSigEdit, LineTextsAndFields) {
    std::string main, grey;
    // An entry of 3/8 at measure 1; comparing the exact main and grey strings pins every column
    // position.
    FormatLine({1920, 1, 3, 3, 12, 8}, main, grey);
    EXPECT_EQ(main, "   1        3     8");
    EXPECT_EQ(grey, "     /0/0     /      12   8");
    EXPECT_LE(grey.size(), static_cast<std::size_t>(kColumns));
    // Columns 0..9 select the measure, 10..15 the numerator, and 16 through at least 26 the
    // denominator.
    EXPECT_EQ(FieldAtColumn(0), kMeasure);
    EXPECT_EQ(FieldAtColumn(9), kMeasure);
    EXPECT_EQ(FieldAtColumn(10), kNumerator);
    EXPECT_EQ(FieldAtColumn(15), kNumerator);
    EXPECT_EQ(FieldAtColumn(16), kDenominator);
    EXPECT_EQ(FieldAtColumn(26), kDenominator);
}

TEST(TimeSigEdit, FieldEdits) {
    struct Case {
        const char* name;
        Field field;
        int value;
        bool step;
        int index;       // expected, -1 refused
        const char* map; // expected (the original when refused)
    } cases[] = {
        {"denominator up halves the note", kDenominator, 1, true, 0, "0@0:4/8c12 2@1920:3/4c24 "},
        {"denominator down doubles it", kDenominator, -1, true, 0, "0@0:4/2c48 2@7680:3/4c24 "},
        {"typed 3 gives a quarter", kDenominator, 3, false, 0, "0@0:4/4c24 2@3840:3/4c24 "},
        {"typed 5 gives an eighth", kDenominator, 5, false, 0, "0@0:4/8c12 2@1920:3/4c24 "},
        {"typed 0 gives a whole", kDenominator, 0, false, 0, "0@0:4/1c96 2@15360:3/4c24 "},
        {"numerator 0 is refused", kNumerator, 0, false, -1, "0@0:4/4c24 2@3840:3/4c24 "},
        {"numerator 128 is refused", kNumerator, 128, false, -1, "0@0:4/4c24 2@3840:3/4c24 "},
        {"numerator steps", kNumerator, 1, true, 0, "0@0:5/4c24 2@4800:3/4c24 "},
        {"measure to where another starts replaces it", kMeasure, 2, false, 0, "2@3840:4/4c24 "},
        {"measure below 0 is refused", kMeasure, -1, true, -1, "0@0:4/4c24 2@3840:3/4c24 "},
        {"measure past the last tick is refused", kMeasure, 9999999, false, -1,
         "0@0:4/4c24 2@3840:3/4c24 "},
    };
    for (const auto& c : cases) {
        CTimeSigMap map = MakeMap({{0, 4, 2}, {2, 3, 2}});
        // With step true the value is added to the field, otherwise it replaces it. For example, a
        // numerator stepped to 5/4 makes 2400-tick measures and moves measure 2 to 4800, while a
        // denominator stepped to 4/2 doubles the measure to 3840, putting measure 2 at 7680.
        EXPECT_EQ(SetField(map, 0, c.field, c.value, c.step), c.index) << c.name;
        EXPECT_EQ(Describe(map), c.map) << c.name;
    }
}

TEST(TimeSigEdit, MovingAnEntryChangesItsPlace) {
    CTimeSigMap map = MakeMap({{0, 4, 2}, {2, 3, 2}, {5, 6, 3}});
    // Moved from measure 5 to 1, the 6/8 becomes index 1; its 1440-tick measure puts measure 2 at
    // 1920 + 1440 = 3360.
    EXPECT_EQ(SetField(map, 2, kMeasure, 1, false), 1);
    EXPECT_EQ(Describe(map), "0@0:4/4c24 1@1920:6/8c12 2@3360:3/4c24 ");
    // The first entry moved away: measure 0 falls back to 4/4.
    EXPECT_EQ(SetField(map, 0, kMeasure, 1, true), -1 + 1); // replaces the 6/8 at 1
    EXPECT_EQ(Describe(map), "1@1920:4/4c24 2@3840:3/4c24 ");
}

TEST(TimeSigEdit, TypedInput) {
    CTimeSigMap map = MakeMap({{0, 4, 2}});
    EXPECT_EQ(CommitText(map, 0, kNumerator, ""), -1);
    EXPECT_EQ(CommitText(map, 0, kNumerator, "0"), -1);
    EXPECT_EQ(CommitText(map, 0, kNumerator, "7"), 0);
    // Empty and zero texts are refused; a typed 16 sets power 4, so clocks become 96 >> 4 = 6.
    EXPECT_EQ(CommitText(map, 0, kDenominator, "16"), 0);
    EXPECT_EQ(Describe(map), "0@0:7/16c6 ");
}

TEST(TimeSigEdit, InsertAndDelete) {
    CTimeSigMap map = MakeMap({{0, 4, 2}, {1, 3, 2}});
    // There is no free measure between the entry at 0 and the next at 1; after entry 1 the copy
    // lands on measure 2, at 1920 + 1440 = 3360.
    EXPECT_FALSE(InsertAfter(map, 0)); // the next entry starts one measure later
    EXPECT_TRUE(InsertAfter(map, 1));
    EXPECT_EQ(Describe(map), "0@0:4/4c24 1@1920:3/4c24 2@3360:3/4c24 ");
    EXPECT_TRUE(Delete(map, 0));
    // The lone entries keep their measures; their ticks follow from the
    // default 4/4 before them.
    EXPECT_EQ(Describe(map), "1@1920:3/4c24 2@3360:3/4c24 ");
    // The entry keeps measure 2, and its tick becomes 2 × 1920 = 3840 under the default 4/4.
    EXPECT_TRUE(Delete(map, 0));
    EXPECT_EQ(Describe(map), "2@3840:3/4c24 ");
    EXPECT_TRUE(Delete(map, 0));
    EXPECT_EQ(Describe(map), "0@0:4/4c24 "); // the default entry
    // Removing the only entry brought back the default; index 3 does not exist, so Delete returns
    // false.
    EXPECT_FALSE(Delete(map, 3));
}

TEST(TimeSigEdit, MovingBetweenFields) {
    struct Case {
        Cursor from;
        Cursor prev, next;
    } cases[] = {
        {{0, kMeasure}, {0, kMeasure}, {0, kNumerator}},
        {{0, kDenominator}, {0, kNumerator}, {1, kMeasure}},
        {{1, kMeasure}, {0, kDenominator}, {1, kNumerator}},
        {{2, kDenominator}, {2, kNumerator}, {2, kDenominator}}, // last line
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PreviousField(c.from), c.prev) << c.from.line << " " << c.from.field;
        EXPECT_EQ(NextField(c.from, 3), c.next) << c.from.line << " " << c.from.field;
    }
}

} // namespace
