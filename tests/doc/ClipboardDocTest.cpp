/*
 * Tests the document's clipboard commands, which copy or cut a tick range of tracks to the system
 * clipboard and paste it back by insert or replace. The fixture makes three tracks, with track 1
 * holding notes at ticks 0 and 1920. It then clears the modified flag and status messages so that
 * each test sees only its own. Broken payloads and payloads of another resolution are checked for
 * what they change and what they report.
 */
#include "../model/ModelTestUtil.h"
#include "doc/CDocHost.h"
#include "doc/CZAVDoc.h"
#include "doc/ZavClipboard.h"
#include "model/CSong.h"
#include "smf/CClipPayload.h"
#include "smf/CClipRange.h"
#include "ui/CAsker.h"
#include "doc/DocTestHost.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

class ClipboardDocTest : public ::testing::Test {
protected:
    ClipboardDocTest() {
        m_doc.OnNewDocument();
        CSong& song = m_doc.GetSong();
        // Tracks are appended until at least three exist, so track index 2 is valid.
        while (song.GetTrackCount() < 3)
            song.InsertTrack(static_cast<int>(song.GetTrackCount()));
        testutil::Fill(song.GetTrack(1),
                       {testutil::Note(0, 60, 100), testutil::Note(1920, 62, 100)});
        m_doc.SetModifiedFlag(false);
        m_host.status.clear(); // New cleared the message pane
    }

    StatusHost m_host;
    CAsker m_asker;
    CZAVDoc m_doc{m_host, m_asker};
};

TEST_F(ClipboardDocTest, CutThenInsertGoesThroughTheClipboardWithItsText) {
    QString why;
    // Cut measure 0 of track 1, closing the gap.
    ASSERT_TRUE(m_doc.CopyRange({1, 1, 0, 1920}, CClipRange::kDelete | CClipRange::kCloseGap, why))
        << why.toStdString();
    // The cut deletes the note at 0, and closing the gap moves the note at 1920 back to 0.
    EXPECT_EQ(testutil::Times(m_doc.GetSong().GetTrack(1)), std::vector<uint32_t>{0});
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(ZavClipboard::HasData());
    EXPECT_TRUE(data->text().contains(QStringLiteral("ZAV Data (Ver 0.00)")));

    // Insert it into track 2 at measure 1.
    ASSERT_TRUE(m_doc.PasteRange({2, 2, 1920, 3840}, CClipRange::kInsert, why));
    // Inserting at 1920 puts the cut note, first at 0, at 1920.
    EXPECT_EQ(testutil::Times(m_doc.GetSong().GetTrack(2)), std::vector<uint32_t>{1920});
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_TRUE(m_host.status.empty());
}

TEST_F(ClipboardDocTest, ABrokenPayloadChangesNothingAndIsToldInTheStatusBar) {
    QString why;
    // A plain copy with flags 0 returns false, yet it still fills the clipboard, as the Get below
    // shows.
    ASSERT_FALSE(m_doc.CopyRange({1, 1, 0, 3840}, 0, why));
    std::vector<uint8_t> bytes;
    uint16_t ticks = 0;
    ASSERT_TRUE(ZavClipboard::Get(bytes, ticks));
    EXPECT_EQ(ticks, 480);
    bytes[8] = 0xFF; // a count that does not fit the data
    bytes[9] = 0xFF;
    // The resolution is put back unchanged at 480, so only the count is wrong.
    ZavClipboard::Put(bytes, 480);
    EXPECT_FALSE(m_doc.PasteRange({2, 2, 0, 1920}, CClipRange::kReplace, why));
    // Track 2 stays empty and the document stays unmodified.
    EXPECT_EQ(testutil::Times(m_doc.GetSong().GetTrack(2)), std::vector<uint32_t>{});
    ASSERT_EQ(m_host.status.size(), 1u);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(ClipboardDocTest, APayloadOfAnotherResolutionKeepsItsTicksAndSaysSo) {
    QString why;
    ASSERT_FALSE(m_doc.CopyRange({1, 1, 0, 3840}, 0, why));
    std::vector<uint8_t> bytes;
    uint16_t ticks = 0;
    ASSERT_TRUE(ZavClipboard::Get(bytes, ticks));
    // The same payload is now marked as 96 ticks, while the song uses 480.
    ZavClipboard::Put(bytes, 96);
    ASSERT_TRUE(m_doc.PasteRange({2, 2, 0, 1920}, 0, why));
    // Ticks are pasted as they stand, with no scaling for the other resolution.
    EXPECT_EQ(testutil::Times(m_doc.GetSong().GetTrack(2)), (std::vector<uint32_t>{0, 1920}));
    ASSERT_EQ(m_host.status.size(), 1u);
    // A single status message reports the resolution difference.
    EXPECT_TRUE(m_host.status[0].contains(QStringLiteral("分解能")));
}

} // namespace
