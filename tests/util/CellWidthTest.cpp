#include "util/CellWidth.h"
#include "util/Cp932.h"
#include "util/TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CellWidth, WideTakesTwoAndAmbiguousTwoOnlyInAnEastAsianSong) {
    struct Case {
        const char* text;
        std::size_t eastAsian; // cells in a CP932 song
        std::size_t other;     // cells in a UTF-8 or Latin-1 song
    };
    const Case cases[] = {
        {"Piano", 5, 5},
        {"ピアノ", 6, 6},
        {"ｶﾅ", 2, 2},            // half-width kana
        {"Ｗ", 2, 2},            // full-width form
        {"B♭ Clarinet", 12, 11}, // ♭ is ambiguous
        {"①○×", 6, 3},           // ambiguous symbols CP932 holds in two bytes
        {"Café", 5, 4},          // é is ambiguous too (no CP932 song has it)
        {"e\xCC\x81", 1, 1},     // e + combining acute
        {"😀", 2, 2},
        {"\xF0\xA0\x80\x80", 2, 2}, // an ideograph of plane 2
        {"a\xFF"
         "b",
         3, 3}, // an invalid byte shows as "?"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CellWidth::Count(c.text, true), c.eastAsian);
        EXPECT_EQ(CellWidth::Count(c.text, false), c.other);
    }
}

TEST(CellWidth, FitNeverSplitsACharacterAndKeepsItsMarks) {
    const std::string s = "aあb";
    EXPECT_EQ(CellWidth::Fit(s, 0, false), 0u);
    EXPECT_EQ(CellWidth::Fit(s, 2, false), 1u);
    EXPECT_EQ(CellWidth::Fit(s, 3, false), 4u);
    EXPECT_EQ(CellWidth::Fit(s, 100, false), s.size());
    EXPECT_EQ(CellWidth::Fit("e\xCC\x81x", 1, false), 3u);
    EXPECT_EQ(CellWidth::Fit("♭x", 1, true), 0u);
    EXPECT_EQ(CellWidth::Fit("♭x", 1, false), 3u);
}

// CP932 songs keep the widths they always had: one cell per byte, so that
// columns of texts written for the full-width grid still line up.
TEST(CellWidth, EveryCp932CharacterTakesOneCellPerByte) {
    std::vector<std::string> wrong;
    for (int lead = 0x20; lead <= 0xFC; ++lead) {
        if (lead == 0x7F)
            continue;
        const auto l = static_cast<unsigned char>(lead);
        for (int trail = Cp932::IsLeadByte(l) ? 0x40 : 0x100; trail <= 0x100; ++trail) {
            std::string bytes(1, static_cast<char>(lead));
            if (trail < 0x100)
                bytes += static_cast<char>(trail);
            if (!Cp932::IsValid(bytes))
                continue;
            const std::string text = TextCodec::Decode(TextEncoding::kCp932, bytes);
            if (CellWidth::Count(text, true) != bytes.size())
                wrong.push_back(text);
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " characters, the first "
                               << (wrong.empty() ? "" : wrong[0]);
}

} // namespace
