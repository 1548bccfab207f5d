#include "text/SheetText.h"
#include "model/CSong.h"
#include "sheet/SheetFixture.h"
#include "smf/SmfFile.h"
#include "text/MeasureCell.h"

#include <gtest/gtest.h>

namespace {

using MS = MeasureCellState;

class SheetTextTest : public testing::Test {
protected:
    void SetUp() override {
        const auto bytes = sheettest::SheetSong();
        ASSERT_TRUE(SmfFile::Read(bytes, song).ok);
        ASSERT_EQ(song.GetTrackCount(), 4u);
    }
    std::vector<MS> Cells(int track, int32_t from, int32_t to) const {
        std::vector<MS> out;
        for (int32_t m = from; m <= to; ++m)
            out.push_back(GetMeasureCellState(*song.GetTrack(track), m));
        return out;
    }
    CSong song;
};

TEST_F(SheetTextTest, MeasureCellsFollowTheSummary) {
    EXPECT_EQ(song.GetLastMeasure(), 5);
    // Note + controller (0x05) are notes; a controller alone (0x04) is other.
    EXPECT_EQ(Cells(1, -1, 6), (std::vector<MS>{MS::Blank, MS::Empty, MS::Notes, MS::Empty,
                                                MS::Other, MS::End, MS::Blank, MS::Blank}));
    // No events at all: the end at measure 0, blanks after it.
    EXPECT_EQ(Cells(2, 0, 2), (std::vector<MS>{MS::End, MS::Blank, MS::Blank}));
    // Ends inside measure 5, which holds an event: the end shows in measure 6.
    EXPECT_EQ(Cells(3, 0, 7), (std::vector<MS>{MS::Notes, MS::Empty, MS::Empty, MS::Empty,
                                               MS::Empty, MS::Other, MS::End, MS::Blank}));
    std::string chars;
    for (MS s : {MS::Notes, MS::Other, MS::Empty, MS::End, MS::Blank})
        chars += MeasureCellChar(s);
    EXPECT_EQ(chars, "#+.| ");
}

TEST_F(SheetTextTest, TrackCellsAsTheSheetShowsThem) {
    const CTrack& t1 = *song.GetTrack(1);
    const CTrack& t3 = *song.GetTrack(3);
    EXPECT_EQ(SheetText::TrackNumber(1), "001");
    EXPECT_EQ(SheetText::Port(t1), "  -");
    EXPECT_EQ(SheetText::Port(t3), "002");
    EXPECT_EQ(SheetText::Channel(t3), "10");
    EXPECT_EQ(SheetText::PlayMode(CTrack::kPlay), " \u25cb ");
    EXPECT_EQ(SheetText::PlayMode(CTrack::kSolo), "SOLO");
    EXPECT_EQ(SheetText::PlayMode(CTrack::kMute), "MUTE");
    EXPECT_EQ(SheetText::KeyShift(0), " +0");
    EXPECT_EQ(SheetText::KeyShift(-36), "-36");
    EXPECT_EQ(SheetText::KeyShift(7), " +7");

    const SheetText::Name placeholder = SheetText::TrackName(song, t1, 1);
    EXPECT_EQ(placeholder.text, "(Trk1)");
    EXPECT_TRUE(placeholder.placeholder);
    EXPECT_EQ(SheetText::TrackName(song, t3, 3).text, "ピアノ");
    EXPECT_FALSE(SheetText::TrackName(song, t3, 3).placeholder);
    // Cut by cells, never inside a full-width character.
    EXPECT_EQ(SheetText::TrackName(song, t3, 3, 5).text, "ピア");
    EXPECT_EQ(SheetText::Cut("abc", 2, true), "ab");
}

TEST_F(SheetTextTest, StripsListMarkersWithTextAndTimeSignatures) {
    const auto markers = SheetText::Markers(song);
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[0].measure, 0);
    EXPECT_EQ(markers[0].text, "Intro");
    EXPECT_EQ(markers[1].measure, 2);
    EXPECT_EQ(markers[2].measure, 2);
    EXPECT_EQ(markers[2].text, "B");

    const auto sigs = SheetText::TimeSignatures(song);
    ASSERT_EQ(sigs.size(), 2u);
    EXPECT_EQ(sigs[0].measure, 0);
    EXPECT_EQ(sigs[0].text, "4/4");
    EXPECT_EQ(sigs[1].measure, 4);
    EXPECT_EQ(sigs[1].text, "3/4");

    // Control characters of file texts become blanks.
    EXPECT_EQ(SheetText::PoolText(song, song.GetTrack(0)->GetNameIndex()), "Song Title");
}

} // namespace

namespace {

using SheetText::LayOutStrip;
using SheetText::StripEntry;
using SheetText::StripKind;
using SheetText::StripLabel;

// {column, text} of each label, for a sheet with W = 8 (measure columns 20
// pixels wide).
std::vector<std::pair<int64_t, std::string>> Labels(const std::vector<StripEntry>& entries,
                                                    StripKind kind, int64_t first = 0,
                                                    int64_t columns = 30, bool eastAsian = true) {
    std::vector<std::pair<int64_t, std::string>> out;
    for (const StripLabel& l : LayOutStrip(entries, kind, first, columns, 20, 8, eastAsian))
        out.push_back({l.column, l.text});
    return out;
}

TEST(SheetStrip, NoLabelRunsIntoTheNextTick) {
    struct Case {
        const char* name;
        std::vector<StripEntry> entries;
        StripKind kind;
        std::vector<std::pair<int64_t, std::string>> expected;
        bool eastAsian = true; // a CP932 song's width rule
    };
    const auto ts = StripKind::kTimeSignatures;
    const auto mk = StripKind::kMarkers;
    const Case cases[] = {
        // Two cells between neighbouring measures: the numerator and "/".
        {"neighbours",
         {{0, "4/4"}, {1, "2/4"}, {2, "3/8"}, {3, "12/8"}, {5, "4/4"}, {7, "6/8"}, {8, "5/4"}},
         ts,
         {{0, "4/"}, {1, "2/"}, {2, "3/"}, {3, "12/8"}, {5, "4/4"}, {7, "6/"}, {8, "5/4"}}},
        {"no room for the numerator", {{3, "12/8"}, {4, "4/4"}}, ts, {{3, ""}, {4, "4/4"}}},
        {"room for the whole signature", {{0, "12/8"}, {2, "3/4"}}, ts, {{0, "12/8"}, {2, "3/4"}}},
        {"markers are cut",
         {{0, "Intro"}, {1, "Verse"}, {9, "End"}},
         mk,
         {{0, "In"}, {1, "Verse"}, {9, "End"}}},
        {"the last of a measure shows", {{2, "A"}, {2, "B"}}, mk, {{2, ""}, {2, "B"}}},
        // Two cells hold one full-width character, never half of one.
        {"full-width text", {{0, "あい"}, {1, "x"}}, mk, {{0, "あ"}, {1, "x"}}},
        {"half a full-width character", {{0, "aあ"}, {1, "x"}}, mk, {{0, "a"}, {1, "x"}}},
        {"full-width text with room", {{0, "あい"}, {2, "x"}}, mk, {{0, "あい"}, {2, "x"}}},
        // An ambiguous character is wide in a CP932 song only.
        {"ambiguous, CP932 song", {{0, "♭♭"}, {1, "x"}}, mk, {{0, "♭"}, {1, "x"}}},
        {"ambiguous, UTF-8 song", {{0, "♭♭"}, {1, "x"}}, mk, {{0, "♭♭"}, {1, "x"}}, false},
        {"wide in any song", {{0, "あい"}, {1, "x"}}, mk, {{0, "あ"}, {1, "x"}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Labels(c.entries, c.kind, 0, 30, c.eastAsian), c.expected) << c.name;
}

TEST(SheetStrip, OnlyVisibleMeasuresAndCutAsIfNothingScrolled) {
    const std::vector<StripEntry> entries{{0, "4/4"}, {3, "12/8"}, {4, "2/4"}, {40, "3/4"}};
    // Measures 3 .. 33: columns from the first visible measure; the label
    // before an entry beyond the view keeps its room.
    EXPECT_EQ(Labels(entries, StripKind::kTimeSignatures, 3),
              (std::vector<std::pair<int64_t, std::string>>{{0, ""}, {1, "2/4"}}));
}

} // namespace
