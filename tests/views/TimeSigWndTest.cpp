/*
 * Drives the time signature window of the running app with keys and checks both its lines and the
 * song's time signature map. Open asks the document for the window and processes events so it is
 * ready for keys. Key and Type send keys to its canvas, and Type ends with Return to commit a
 * typed value. Line merges a line's main and grey text into the one string a user sees. Map reads
 * the model, so each test can check that edits reach the song and not only the screen.
 */
#include "app/AppFixture.h"

#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "views/CTimeSigWnd.h"

#include <QApplication>
#include <QTest>

#include <string>

namespace {

class TimeSigWndTest : public AppFixture {
protected:
    // OpenWindow hands back the window already open for this kind, which the first test checks by
    // opening twice.
    CTimeSigWnd* Open() {
        CZAVDoc& doc = *m_app->GetDocument();
        auto* w = dynamic_cast<CTimeSigWnd*>(doc.OpenWindow(CChildWindow::kTimeSigWindow, 0));
        QApplication::processEvents();
        return w;
    }
    void Key(CTimeSigWnd* w, int key) { QTest::keyClick(w->GetCanvas(), Qt::Key(key)); }
    void Type(CTimeSigWnd* w, const char* digits) {
        QTest::keyClicks(w->GetCanvas(), QString::fromLatin1(digits));
        Key(w, Qt::Key_Return);
    }
    CTimeSigMap& Map() { return m_app->GetDocument()->GetSong().GetTimeSigMap(); }
    // The grey text is laid over the main text: each non-space grey character replaces the main
    // character in its column, and the result is cut or padded to the grey text's length. A
    // missing line gives "-".
    std::string Line(CTimeSigWnd* w, int line) {
        std::string_view main, grey;
        if (!w->GetLineText(line, main, grey))
            return "-";
        std::string out(main);
        out.resize(grey.size(), ' ');
        for (std::size_t i = 0; i < grey.size(); ++i)
            if (grey[i] != ' ')
                out[i] = grey[i];
        return out;
    }
};

TEST_F(TimeSigWndTest, OpensOnceWithTheMapsEntries) {
    Start();
    CTimeSigWnd* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("拍子設定"));
    EXPECT_EQ(w->GetColumns(), 27);
    EXPECT_EQ(w->GetLineCount(), 1);
    // A new song has one entry: measure 0, 4/4, 24 clocks.
    EXPECT_EQ(Line(w, 0), "   0 /0/0   4 /   4  24   8");
    EXPECT_EQ(Open(), w);
}

TEST_F(TimeSigWndTest, FieldsStepAndTypedValuesByKeys) {
    Start();
    CTimeSigWnd* w = Open();
    CZAVDoc& doc = *m_app->GetDocument();
    ASSERT_FALSE(doc.IsModified());

    // The cursor starts on the measure field; two moves right reach the denominator at column 16.
    Key(w, Qt::Key_Right); // numerator
    Key(w, Qt::Key_Right); // denominator
    EXPECT_EQ(w->GetField(), TimeSigEdit::kDenominator);
    EXPECT_EQ(w->GetCursorFieldColumn(), 16);
    // PageUp and PageDown step the denominator by powers of two, and the clocks follow. Going from
    // 4 to 8 halves 24 to 12, and two steps down from 8 reach 2 with 48. The first change marks
    // the document modified.
    Key(w, Qt::Key_PageUp); // step +1: 4/8, 12 clocks
    EXPECT_EQ(Line(w, 0), "   0 /0/0   4 /   8  12   8");
    EXPECT_TRUE(doc.IsModified());
    Key(w, Qt::Key_PageDown);
    Key(w, Qt::Key_PageDown); // 4/2, 48 clocks
    EXPECT_EQ(Line(w, 0), "   0 /0/0   4 /   2  48   8");
    // A typed denominator rounds up to a power of two: 3 becomes 4, stored as the power 2.
    Type(w, "3"); // the next power of two: 4
    EXPECT_EQ(Map().GetEntry(0).denominatorPower, 2);

    Key(w, Qt::Key_Left); // numerator
    // A numerator of 0 is refused, so the map keeps 4.
    Type(w, "0");         // refused
    EXPECT_EQ(Map().GetEntry(0).numerator, 4);
    Type(w, "3");
    EXPECT_EQ(Map().GetEntry(0).numerator, 3);
    Key(w, Qt::Key_Left);
    Key(w, Qt::Key_Left); // stays at the first field of the first line
    EXPECT_EQ(w->GetField(), TimeSigEdit::kMeasure);
}

TEST_F(TimeSigWndTest, InsertMoveAndDeleteEntries) {
    Start();
    CTimeSigWnd* w = Open();
    // Insert copies the cursor's entry one measure later: measure 1 starts at tick 1920, one 4/4
    // measure in.
    Key(w, Qt::Key_Insert); // a copy at measure 1
    ASSERT_EQ(w->GetLineCount(), 2);
    EXPECT_EQ(Map().GetEntry(1).measure, 1);
    EXPECT_EQ(Map().GetEntry(1).tick, 1920u);
    Key(w, Qt::Key_Insert); // the next entry starts one measure later: nothing
    EXPECT_EQ(w->GetLineCount(), 2);

    Key(w, Qt::Key_Down);
    // Typing a measure moves the entry, and the cursor stays on the moved line.
    Type(w, "5"); // move measure 1 to 5
    EXPECT_EQ(Map().GetEntry(1).measure, 5);
    EXPECT_EQ(w->GetCursorLine(), 1);
    Type(w, "0"); // onto measure 0: replaces that entry
    EXPECT_EQ(w->GetLineCount(), 1);
    EXPECT_EQ(w->GetCursorLine(), 0);

    Key(w, Qt::Key_Delete); // the only entry: the default 4/4 stays
    EXPECT_EQ(w->GetLineCount(), 1);
    EXPECT_EQ(Map().GetEntry(0), CTimeSigMap::kDefaultEntry);
}

TEST_F(TimeSigWndTest, ChangesReachTheMeasureSummaries) {
    Start();
    CSong& song = m_app->GetDocument()->GetSong();
    CTrack* track = song.GetTrack(1);
    {
        // The note is written through an open track, and its end time, cache and save are done
        // before the window opens. That way the starting summary of three measures (0 to 2) is
        // known.
        track->Open();
        CMidiEvent e;
        e.Init(0x90, song);
        e.time = 1920 * 2; // measure 2 in 4/4
        e.data1 = 60;
        e.value = 10;
        track->InsertEventByTime(e);
        track->SetEndTime(e.time + 10);
        track->RebuildCache(false);
        track->Save();
        track->Close();
    }
    ASSERT_EQ(track->GetSummaryLength(), 3);
    CTimeSigWnd* w = Open();
    Key(w, Qt::Key_Right);
    // In 2/4 a measure is 960 ticks, so the note at tick 3840 falls in measure 4. The summary
    // grows to five measures and marks measure 4's bits.
    Type(w, "2"); // 2/4: the note is in measure 4
    EXPECT_EQ(track->GetSummaryLength(), 5);
    EXPECT_EQ(track->GetSummaryBits(4), 0x01);
}

} // namespace
