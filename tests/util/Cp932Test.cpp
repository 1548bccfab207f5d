/*
 * Tests Cp932's conversion between UTF-8 and CP932 bytes and its fitting of text to cells.
 * FromUtf8 returns an empty optional for text CP932 cannot hold and for broken UTF-8. ToUtf8 gives
 * one '?' per byte it cannot decode.
 */
#include "util/Cp932.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp932, RoundTripsJapanese) {
    const std::string utf8 = "ピアノ ｶﾅ ABC";
    const auto sjis = Cp932::FromUtf8(utf8);
    ASSERT_TRUE(sjis);
    EXPECT_EQ(sjis->size(), 6u + 1 + 2 + 1 + 3); // full-width 2 bytes, half-width kana 1
    EXPECT_EQ(Cp932::ToUtf8(*sjis), utf8);
}

TEST(Cp932, RefusesWhatItCannotHold) {
    EXPECT_FALSE(Cp932::FromUtf8("😀"));
    EXPECT_FALSE(Cp932::FromUtf8("\xE3\x81")); // truncated UTF-8
}

TEST(Cp932, BrokenBytesShowAsQuestionMarksKeepingWidth) {
    EXPECT_EQ(Cp932::ToUtf8(std::string("a\x81", 2)), "a?");    // lead byte at the end
    EXPECT_EQ(Cp932::ToUtf8(std::string("\x81\x20", 2)), "??"); // invalid trail byte
    EXPECT_EQ(Cp932::ToUtf8(std::string("\xA0", 1)), "?");
}

TEST(Cp932, FitCellsNeverSplitsACharacter) {
    // Cells equal bytes here: a 1, あ 2, い 2, b 1. Two cells fit only a, since あ would need cells 2
    // and 3. Four cells still give 3, because い would end at cell 5.
    const std::string s = *Cp932::FromUtf8("aあいb");
    EXPECT_EQ(Cp932::FitCells(s, 0), 0u);
    EXPECT_EQ(Cp932::FitCells(s, 2), 1u);
    EXPECT_EQ(Cp932::FitCells(s, 3), 3u);
    EXPECT_EQ(Cp932::FitCells(s, 4), 3u);
    EXPECT_EQ(Cp932::FitCells(s, 100), s.size());
}

} // namespace
