#include "views/CNoteView.h"

#include "model/CSong.h"
#include "model/CTrack.h"
#include "ui/CEnvironment.h"
#include "ui/SysColors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace ScoreLayout;

namespace {

// Stands in for the event list window: a plain window holding the track open.
class FakeOwner : public QWidget, public CNoteViewOwner {
public:
    explicit FakeOwner(CTrack* track) : m_track(track) {
        setWindowTitle(QStringLiteral("Trk 1"));
        resize(300, 300);
        m_track->Open();
    }
    ~FakeOwner() override {
        delete m_view; // as the owner destroys its view with itself
        m_track->Close();
    }
    QWidget* GetNoteViewOwnerWindow() override { return this; }
    CTrack* GetNoteViewTrack() override { return m_track; }
    void OnNoteViewDestroyed(CScoreView* view) override {
        if (view == m_view)
            m_view = nullptr;
    }

    CTrack* m_track;
    CNoteView* m_view = nullptr;
};

class NoteViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_song.New();
        m_owner = std::make_unique<FakeOwner>(m_song.GetTrack(1));
        m_owner->show();
    }

    CNoteView& Open() {
        m_owner->m_view = new CNoteView(*m_owner, m_env);
        m_owner->m_view->SetPosition(0);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_owner->m_view));
        return *m_owner->m_view;
    }

    void AddNote(uint32_t time, int note, uint32_t duration = 480) {
        CMidiEvent e;
        e.Init(0x90, m_song);
        e.time = time;
        e.data1 = static_cast<uint8_t>(note);
        e.value = duration;
        m_owner->m_track->InsertEventByTime(e);
    }

    static void AddKey(CTrack* track, uint32_t time, int sharps) {
        CMidiEvent e;
        e.Init(0x59, track->GetSong());
        e.time = time;
        const uint8_t data[2] = {static_cast<uint8_t>(sharps), 0};
        e.SetData(data, track->GetSong());
        track->InsertEventByTime(e);
    }

    QImage Render(CNoteView& view) {
        return view.GetCanvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Pixels in a rectangle that differ from the background, off the staff
    // lines of a staff centred at `kClientHeight / 2`.
    static int Inked(const QImage& image, const QRect& rect) {
        const QRgb face = GetSysColor(SysColor::ButtonFace).rgb();
        const auto& lines = StaffLineOffsets();
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (std::find(lines.begin(), lines.end(), y - kClientHeight / 2) == lines.end())
                    n += image.pixel(x, y) != face;
        return n;
    }

    CSong m_song;
    CEnvironment m_env;
    std::unique_ptr<FakeOwner> m_owner;
};

TEST_F(NoteViewTest, OpensBesideItsOwnerWithItsCaptionAndSize) {
    CNoteView& view = Open();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Note View (Trk 1)"));
    EXPECT_EQ(view.width(), kClientWidth);
    EXPECT_EQ(view.height(), kClientHeight);
    EXPECT_EQ(view.maximumHeight(), kClientHeight);
    EXPECT_EQ(view.GetCanvas()->height(), kClientHeight);
    // At full height the page covers the whole range: the staff is centred.
    EXPECT_EQ(view.GetScrollBar()->value(), kScrollMin);
}

TEST_F(NoteViewTest, PaintsStaffGridNotesAndPosition) {
    AddNote(0, 60);       // middle C: one ledger line at the centre
    AddNote(480, 84, 60); // C6: two ledger lines, 6 pixels long, no duration bar
    CNoteView& view = Open();
    view.SetPosition(0);
    const QImage image = Render(view);
    const int c = kClientHeight / 2;
    const QRgb text = GetSysColor(SysColor::ButtonText).rgb();
    const QRgb grey = GetSysColor(SysColor::GrayText).rgb();
    const QRgb bar = m_env.GetColor(CEnvironment::kTimeBar).rgb();
    const QRgb face = GetSysColor(SysColor::ButtonFace).rgb();
    const int G = kGridLeft;

    EXPECT_EQ(image.pixel(kPositionLeft, 2), bar); // play position, 5 right of the first beat
    EXPECT_EQ(image.pixel(300, c - 40), text);     // top staff line
    EXPECT_EQ(image.pixel(300, c + 40), text);     // bottom staff line
    EXPECT_EQ(image.pixel(300, c), face);          // no line through middle C ...
    EXPECT_EQ(image.pixel(G - 1, c), text);        // ... but middle C's ledger line
    EXPECT_EQ(image.pixel(G + 192, c), text);      // bar line between the staves
    EXPECT_EQ(image.pixel(G + 48, c - 38), grey);  // dashed beat line, every second pixel
    EXPECT_EQ(image.pixel(G + 48, c - 39), face);
    EXPECT_EQ(image.pixel(G + 28, c), grey);      // middle C's duration bar (48 px)
    EXPECT_EQ(image.pixel(G + 47, c - 48), text); // C6's first ledger line (x G+46..G+59)
    EXPECT_EQ(image.pixel(G + 47, c - 56), text); // and its second
    EXPECT_EQ(image.pixel(G + 58, c - 56), text);
    EXPECT_EQ(image.pixel(G + 63, c - 56), face);           // C6 has no duration bar
    EXPECT_GT(Inked(image, QRect(G + 1, c - 2, 8, 5)), 10); // middle C's head
}

TEST_F(NoteViewTest, AccidentalsAndKeyFromTrackOrConductor) {
    AddNote(0, 66, 60);   // F#: a sharp
    AddNote(480, 66, 60); // again: nothing
    AddNote(960, 65, 60); // F: a natural
    CNoteView& view = Open();
    const int c = kClientHeight / 2;
    const int f = c - 4 * 3;
    const int G = kGridLeft;
    QImage image = Render(view);
    EXPECT_GT(Inked(image, QRect(G - 10, f - 8, 10, 16)), 10);
    EXPECT_EQ(Inked(image, QRect(G + 48 - 10, f - 8, 8, 16)), 0);
    EXPECT_GT(Inked(image, QRect(G + 96 - 10, f - 8, 10, 16)), 10);

    // The conductor's key of one sharp: the F# needs nothing.
    CTrack* conductor = m_song.GetTrack(0);
    conductor->Open();
    AddKey(conductor, 0, 1);
    conductor->Save();
    conductor->Close();
    view.SetPosition(0);
    EXPECT_EQ(view.GetKey(), 1);
    image = Render(view);
    EXPECT_EQ(Inked(image, QRect(G - 10, f - 8, 8, 16)), 0);

    // The track's own key wins; its key shift moves it.
    AddKey(m_owner->m_track, 0, -2);
    view.SetPosition(10);
    EXPECT_EQ(view.GetKey(), -2);
    m_owner->m_track->SetKeyShift(1);
    view.SetPosition(10);
    EXPECT_EQ(view.GetKey(), -7);
}

TEST_F(NoteViewTest, ClefsAndKeyAtTheLeftEdge) {
    CNoteView& view = Open();
    const int c = kClientHeight / 2;
    // Both clefs, key 0: nothing between the clefs and the first beat.
    QImage image = Render(view);
    EXPECT_GT(Inked(image, QRect(kClefLeft, c - 56, kClefWidth, 56)), 60); // treble
    EXPECT_GT(Inked(image, QRect(kClefLeft, c + 4, kClefWidth, 40)), 40);  // bass
    EXPECT_EQ(Inked(image, QRect(kKeyLeft, 0, kGridLeft - 2 - kKeyLeft, kClientHeight)), 0);

    // The key in effect at the left edge, not at the cursor: a change in the
    // middle of the measure shows from the next measure on.
    CTrack* conductor = m_song.GetTrack(0);
    conductor->Open();
    AddKey(conductor, 960, 2);
    conductor->Save();
    conductor->Close();
    view.SetPosition(1000);
    EXPECT_EQ(view.GetKey(), 0);
    view.SetPosition(1920);
    EXPECT_EQ(view.GetKey(), 2);
    image = Render(view);
    EXPECT_GT(Inked(image, QRect(kKeyLeft, c - 48, kKeyRight - kKeyLeft, 96)), 20);
}

TEST_F(NoteViewTest, FollowsTheCursorMeasure) {
    CNoteView& view = Open();
    view.SetPosition(1920 * 3 + 500);
    EXPECT_EQ(view.GetFirstMeasure(), 3);
    EXPECT_EQ(view.GetFirstTick(), 1920u * 3);
    const QImage image = Render(view);
    EXPECT_EQ(image.pixel(kPositionLeft + 50, 2), m_env.GetColor(CEnvironment::kTimeBar).rgb());
}

TEST_F(NoteViewTest, ScrollsByStaffStepsWhenLowerThanTheStaff) {
    CNoteView& view = Open();
    view.resize(kClientWidth, 200);
    QApplication::processEvents();
    ASSERT_EQ(view.GetCanvas()->height(), 200);
    EXPECT_EQ(view.GetScrollBar()->pageStep(), 50);
    EXPECT_EQ(view.GetScrollBar()->maximum(), -14);
    view.GetScrollBar()->setValue(-30);
    const QImage image = Render(view);
    const int c = StaffCentre(0, 200, -30); // 60
    EXPECT_EQ(image.pixel(300, c - 40), GetSysColor(SysColor::ButtonText).rgb());
}

TEST_F(NoteViewTest, KeysAndClicksGoBackToTheOwner) {
    CNoteView& view = Open();
    view.activateWindow();
    QApplication::processEvents();
    QTest::keyClick(&view, Qt::Key_A);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), m_owner.get());
    view.activateWindow();
    QApplication::processEvents();
    QTest::mouseClick(view.GetCanvas(), Qt::RightButton, {}, QPoint(100, 100));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), m_owner.get());
}

TEST_F(NoteViewTest, ClosingTheViewClearsTheOwnersReference) {
    CNoteView& view = Open();
    view.close(); // deletes itself
    QApplication::processEvents();
    EXPECT_EQ(m_owner->m_view, nullptr);
}

} // namespace
