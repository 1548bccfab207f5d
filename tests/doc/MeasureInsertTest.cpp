/*
 * Tests measure insert and delete through CZAVDoc, and the dialog that gathers the insert values.
 * The fixture makes a new song with at least two tracks, puts notes in track 1 at ticks 0, 9600
 * and 9700, and clears the modified flag. This lets each test see whether its edit took. A refused
 * or failed edit must leave the note times, the time-signature map and the flag as they were.
 */
#include "../model/ModelTestUtil.h"
#include "doc/CDocHost.h"
#include "doc/CMeasureInsDlg.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "ui/CAsker.h"
#include "doc/DocTestHost.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>

#include <filesystem>

namespace {

class MeasureInsertTest : public ::testing::Test {
protected:
    MeasureInsertTest() {
        m_doc.OnNewDocument();
        CSong& song = m_doc.GetSong();
        while (song.GetTrackCount() < 2)
            song.InsertTrack(static_cast<int>(song.GetTrackCount()));
        // 4/4 at 480: measure 5 starts at tick 9600.
        testutil::Fill(song.GetTrack(1), {testutil::Note(0, 60, 100), testutil::Note(9600, 62, 100),
                                          testutil::Note(9700, 64, 100)});
        m_doc.SetModifiedFlag(false);
    }

    StatusHost m_host;
    CAsker m_asker;
    CZAVDoc m_doc{m_host, m_asker};
};

TEST_F(MeasureInsertTest, TheDialogStartsAtTheCurrentMeasureWithOneBarOfFourFour) {
    CMeasureInsDlg dlg(nullptr, 12);
    const MeasureInsertValues v = dlg.GetValues();
    EXPECT_EQ(v.position, 12);
    EXPECT_EQ(v.count, 1);
    EXPECT_EQ(v.numerator, 4);
    // The denominator is held as an index into the combo box, whose first item reads 1 and eighth
    // reads 128.
    EXPECT_EQ(v.denominatorIndex, 2);
    auto* unit = dlg.findChild<QComboBox*>(QStringLiteral("denominator"));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->itemText(0), QStringLiteral("  1"));
    EXPECT_EQ(unit->itemText(7), QStringLiteral("128"));
    auto* numerator = dlg.findChild<QSpinBox*>(QStringLiteral("numerator"));
    ASSERT_NE(numerator, nullptr);
    // The numerator box caps a typed 500 at 127.
    numerator->setValue(500);
    EXPECT_EQ(dlg.GetValues().numerator, 127);
}

TEST_F(MeasureInsertTest, TwoBarsOfThreeFourAtFiveMoveTheRestAndFourFourResumes) {
    QString why;
    // Position 5, two measures, numerator 3, denominator index 2: two 3/4 measures of 1440 ticks
    // add 2880, so the notes at 9600 and 9700 move to 12480 and 12580 while the note at 0 stays.
    ASSERT_TRUE(m_doc.InsertMeasures({5, 2, 3, 2}, why)) << why.toStdString();
    CSong& song = m_doc.GetSong();
    EXPECT_EQ(testutil::Times(song.GetTrack(1)), (std::vector<uint32_t>{0, 12480, 12580}));
    const CTimeSigMap& map = song.GetTimeSigMap();
    // Measure 7 is the first after the inserted pair and starts 2880 ticks after the old measure
    // 5; it lasts 1920 ticks, a 4/4 measure.
    EXPECT_EQ(map.MeasureToTick(7), 9600u + 2880u);
    EXPECT_EQ(map.MeasureToTick(8) - map.MeasureToTick(7), 1920u);
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(MeasureInsertTest, ACountOrNumeratorOfZeroChangesNothingAndSaysWhy) {
    const MeasureInsertValues refused[] = {{5, 0, 3, 2}, {5, 2, 0, 2}};
    for (const MeasureInsertValues& v : refused) {
        QString why;
        EXPECT_FALSE(m_doc.InsertMeasures(v, why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(testutil::Times(m_doc.GetSong().GetTrack(1)),
                  (std::vector<uint32_t>{0, 9600, 9700}));
        EXPECT_EQ(m_doc.GetSong().GetTimeSigMap().GetEntries().size(), 1u);
        EXPECT_FALSE(m_doc.IsModified());
    }
}

TEST_F(MeasureInsertTest, AnUnreadableTrackLeavesTheSongAsItWas) {
    CSong& song = m_doc.GetSong();
    // The track is not open, so the insert has to load it from the file replaced below.
    ASSERT_FALSE(song.GetTrack(1)->IsOpen());
    const std::filesystem::path file = song.GetTrack(1)->GetFilePath();
    std::filesystem::remove(file);
    std::filesystem::create_directory(file); // opens, cannot be read
    QString why;
    EXPECT_FALSE(m_doc.InsertMeasures({5, 2, 3, 2}, why));
    // The reason names the track, and the time-signature map still has its single entry.
    EXPECT_TRUE(why.contains(QStringLiteral("Track 1")));
    EXPECT_EQ(song.GetTimeSigMap().GetEntries().size(), 1u);
    EXPECT_FALSE(m_doc.IsModified());
    std::filesystem::remove(file);
}

TEST_F(MeasureInsertTest, MeasureDeleteWithAnUnreadableTrackLeavesTheSongAsItWas) {
    CSong& song = m_doc.GetSong();
    QString why;
    // Gives the song a second time signature to delete, then clears the flag so only the failed
    // delete could set it.
    ASSERT_TRUE(m_doc.InsertMeasures({2, 2, 3, 2}, why)); // 3/4 in measures 2 and 3
    m_doc.SetModifiedFlag(false);
    const auto before = song.GetTimeSigMap().GetEntries().size();
    const std::filesystem::path file = song.GetTrack(1)->GetFilePath();
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    // With track 1 unreadable the delete is refused and the entry count stays as it was before.
    EXPECT_FALSE(m_doc.DeleteMeasures(3, 2, why));
    EXPECT_TRUE(why.contains(QStringLiteral("Track 1")));
    EXPECT_EQ(song.GetTimeSigMap().GetEntries().size(), before);
    EXPECT_FALSE(m_doc.IsModified());
    std::filesystem::remove(file);
}

} // namespace
