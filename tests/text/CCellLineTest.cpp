/*
 * Checks CCellLine, a row with a fixed number of cells. Text is put in at a cell index, and a wide
 * character takes two cells. Writing over either half of a wide character blanks the other half,
 * and a wide character that would run past the end is dropped. Put can stop at a given end cell
 * and returns where it stopped. Overlay lays one line over another, with blanks letting the lower
 * line show through.
 */
#include "text/CCellLine.h"

#include <gtest/gtest.h>

namespace {

// In a line of 6 cells, あい takes cells 0 to 3. A z at cell 1 cuts the first half of あ, which
// becomes a blank. う at cell 1 cuts both あ and い. In "abあ" from cell 4, あ would need cells 6 and
// 7, so it is dropped.
TEST(CCellLine, TextLandsOnItsCellsAndNeverLeavesHalfAWideCharacter) {
    struct Case {
        const char* what;
        bool eastAsian;
        std::vector<std::pair<std::size_t, const char*>> puts; // cell, text
        std::string line;                                      // trailing blanks removed
    };
    const Case cases[] = {
        {"ASCII", false, {{2, "ab"}}, "  ab"},
        {"wide takes two cells", false, {{0, "あx"}}, "あx"},
        {"ambiguous is wide in East Asian songs", true, {{0, "♭x"}}, "♭x"},
        {"over the second half", false, {{0, "あい"}, {1, "z"}}, " zい"},
        {"over the first half", false, {{0, "あい"}, {2, "z"}}, "あz"},
        {"wide over two halves", false, {{0, "あい"}, {1, "う"}}, " う"},
        {"a wide one that does not fit stops", false, {{4, "abあ"}}, "    ab"},
        {"controls are blanks",
         false,
         {{0, "a\tb\xC2\x85"
              "c"}},
         "a b c"},
        {"a mark stays with its character", false, {{0, "e\xCC\x81x"}}, "e\xCC\x81x"},
        {"a mark goes with the character it was on", false, {{0, "e\xCC\x81"}, {0, "f"}}, "f"},
        {"a mark at the start has no character",
         false,
         {{0, "\xCC\x81"
              "a"}},
         "a"},
        {"an invalid byte is a question mark",
         false,
         {{0, "a\xFF"
              "b"}},
         "a?b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCellLine line(6, c.eastAsian);
        for (const auto& [cell, text] : c.puts)
            line.Put(cell, text);
        EXPECT_EQ(line.ToUtf8(true), c.line);
    }
}

TEST(CCellLine, PutStopsAtTheEndCellAndSaysWhereItEnded) {
    CCellLine line(10, false);
    // The end cell is exclusive. Starting at cell 1 with end 4, only "abc" fits, and 4 is
    // returned.
    EXPECT_EQ(line.Put(1, "abcdef", 4), 4u);
    // あ takes cells 5 and 6. い would need cells 7 and 8, which passes the end of 8, so Put stops
    // and returns 7.
    EXPECT_EQ(line.Put(5, "あい", 8), 7u);
    EXPECT_EQ(line.ToUtf8(), " abc あ   ");
}

TEST(CCellLine, OverlayLetsTheLowerLineShowThroughBlanks) {
    CCellLine grey(8, false);
    grey.Put(0, "abあcd");
    CCellLine main(8, false);
    main.Put(1, "X");
    main.Put(3, "Y"); // over the second half of あ
    main.Put(6, "い");
    // Cell 2 stays blank because Y in main covers the second half of あ. い from main fills cells 6
    // and 7, so cell 7 is not blank.
    grey.Overlay(main);
    EXPECT_EQ(grey.ToUtf8(), "aX Ycdい");
    EXPECT_TRUE(grey.IsBlank(2));
    EXPECT_FALSE(grey.IsBlank(7));
}

} // namespace
