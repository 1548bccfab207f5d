/*
 * Checks the text and cell states the sheet draws from a song, using the shared sheet song read by
 * SmfFile::Read into a CSong with no window involved. Measure cells come from GetMeasureCellState
 * for each track and measure. The SheetText helpers turn track settings, names, markers and time
 * signatures into the fixed-width strings and lists the sheet shows.
 */
#include "sheet/SheetText.h"
#include "SheetFixture.h"
#include "model/CSong.h"
#include "sheet/MeasureCell.h"
#include "smf/SmfFile.h"

#include <gtest/gtest.h>

namespace {

using MS = MeasureCellState;

class SheetTextTest : public testing::Test {
protected:
    void SetUp() override {
        const auto bytes = sheettest::SheetSong();
        // A failed read, or a track count other than four, stops the test before any cell is read.
        ASSERT_TRUE(SmfFile::Read(bytes, song).ok);
        ASSERT_EQ(song.GetTrackCount(), 4u);
    }
    // Returns one state for each measure from `from` to `to`, both included; measures before 0 or
    // past the end give Blank.
    std::vector<MS> Cells(int track, int32_t from, int32_t to) const {
        std::vector<MS> out;
        for (int32_t m = from; m <= to; ++m)
            out.push_back(GetMeasureCellState(*song.GetTrack(track), m));
        return out;
    }
    CSong song;
};

TEST_F(SheetTextTest, MeasureCellsFollowTheSummary) {
    // Track 3 ends inside measure 5, the song's last.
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
    // Status byte 0x99 carries channel 9, shown as 10.
    EXPECT_EQ(SheetText::Channel(t3), "10");
    EXPECT_EQ(SheetText::PlayMode(CTrack::kPlay), " \u25cb ");
    EXPECT_EQ(SheetText::PlayMode(CTrack::kSolo), "SOLO");
    EXPECT_EQ(SheetText::PlayMode(CTrack::kMute), "MUTE");
    EXPECT_EQ(SheetText::KeyShift(0), " +0");
    EXPECT_EQ(SheetText::KeyShift(-36), "-36");
    EXPECT_EQ(SheetText::KeyShift(7), " +7");

    const SheetText::Name placeholder = SheetText::TrackName(t1, 1);
    EXPECT_EQ(placeholder.cp932, "(Trk1)");
    EXPECT_TRUE(placeholder.placeholder);
    EXPECT_EQ(SheetText::TrackName(t3, 3).cp932, "\x83\x73\x83\x41\x83\x6D");
    EXPECT_FALSE(SheetText::TrackName(t3, 3).placeholder);
    // Cut by cells, never inside a two-byte character.
    EXPECT_EQ(SheetText::TrackName(t3, 3, 5).cp932, "\x83\x73\x83\x41");
    EXPECT_EQ(SheetText::Cut("abc", 2), "ab");
}

TEST_F(SheetTextTest, StripsListMarkersWithTextAndTimeSignatures) {
    const auto markers = SheetText::Markers(song);
    // Four marker events give three entries; the marker without text is left out.
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[0].measure, 0);
    EXPECT_EQ(markers[0].cp932, "Intro");
    EXPECT_EQ(markers[1].measure, 2);
    EXPECT_EQ(markers[2].measure, 2);
    EXPECT_EQ(markers[2].cp932, "B");

    const auto sigs = SheetText::TimeSignatures(song);
    ASSERT_EQ(sigs.size(), 2u);
    // The 4/4 at measure 0 is listed although the file has no time signature event there.
    EXPECT_EQ(sigs[0].measure, 0);
    EXPECT_EQ(sigs[0].cp932, "4/4");
    EXPECT_EQ(sigs[1].measure, 4);
    EXPECT_EQ(sigs[1].cp932, "3/4");

    // Control characters of file texts become blanks.
    EXPECT_EQ(SheetText::PoolText(song, song.GetTrack(0)->GetNameIndex()), "Song Title");
}

} // namespace
