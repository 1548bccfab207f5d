/*
 * Drives CMTrkWnd, the event list of one track, as a user would. The fixture fills a track of the
 * document's song and opens the window through the document. It then sends key and mouse clicks to
 * the window's canvas or runs commands through the application's router. Checks read the window's
 * lines, the track's events, the document's modified flag, menu states and texts, and the
 * fixture's recorded message boxes. Modal dialogs are answered by callbacks that OnModal posts
 * before running the command that opens them.
 */
#include "app/AppFixture.h"

#include "doc/CZAVDoc.h"
#include "eventlist/CEventDataDlg.h"
#include "eventlist/CFilterDlg.h"
#include "eventlist/CMTrkWnd.h"
#include "eventlist/CSysExDlg.h"
#include "eventlist/MTrkCommandIds.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "model/ModelTestUtil.h"
#include "ui/CCmdUI.h"
#include "ui/CCommandRouter.h"
#include "ui/CEnvironment.h"
#include "ui/CommandIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <array>
#include <functional>
#include <vector>

using testutil::Control;
using testutil::Meta;
using testutil::Note;

namespace {

class MTrkWndTest : public AppFixture {
protected:
    CSong& Song() { return m_app->GetDocument()->GetSong(); }
    CZAVDoc& Doc() { return *m_app->GetDocument(); }

    // Track `index` filled with `events`, opened the way the track sheet does.
    CMTrkWnd* Open(int index, std::initializer_list<CMidiEvent> events, uint32_t end = 0) {
        testutil::Fill(Song().GetTrack(static_cast<std::size_t>(index)), events, end);
        return OpenWindow(index);
    }
    CMTrkWnd* OpenWindow(int index) {
        // dynamic_cast yields nullptr when the document returns no window or one of another class,
        // which each test asserts against.
        auto* w = dynamic_cast<CMTrkWnd*>(Doc().OpenWindow(CChildWindow::kTrackWindow, index));
        Flush();
        return w;
    }
    static void Flush() {
        // Three passes let events posted while earlier ones were handled run as well.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    static void Key(CMTrkWnd* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(w->GetCanvas(), Qt::Key(key), mods);
    }
    static void Type(CMTrkWnd* w, const char* text) {
        QTest::keyClicks(w->GetCanvas(), QString::fromUtf8(text));
        // Return commits the typed field.
        Key(w, Qt::Key_Return);
    }
    static void ToSlot(CMTrkWnd* w, int slot) {
        // The slot must be reachable on the current line, or the loop never ends.
        while (w->GetSlot() > slot)
            Key(w, Qt::Key_Left);
        while (w->GetSlot() < slot)
            Key(w, Qt::Key_Right);
    }
    const CMidiEvent& Event(CMTrkWnd* w, int line) { return w->GetList().GetEvent(line); }
    // Runs `answer` on the modal dialog that the next step opens.
    static void OnModal(std::function<void(QWidget*)> answer) {
        // A zero-delay timer runs the answer from inside the modal event loop that the next
        // command starts. If no modal widget is active by then, nothing happens.
        QTimer::singleShot(0, [answer] {
            if (QWidget* dlg = QApplication::activeModalWidget())
                answer(dlg);
        });
    }
    // Asks the router whether the command id is enabled with w as the target window.
    bool Enabled(CMTrkWnd* w, int id) { return m_app->GetRouter().IsEnabled(id, w); }
};

TEST_F(MTrkWndTest, OpensThroughTheDocumentAndEditsReachEveryone) {
    Start();
    // The events end at 1920, so the list shows the note, the controller and an end line: three
    // lines.
    CMTrkWnd* w = Open(1, {Note(0, 60, 480, 100), Control(480, 7, 90)}, 1920);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("MTrk[1]:"));
    EXPECT_EQ(w->GetLineCount(), 3);
    CMTrkWnd* other = Open(2, {Note(0, 1, 1)});
    ASSERT_NE(other, nullptr);
    // A second window shows that an edit in w reaches other windows; w is made active again before
    // editing.
    w->activateWindow();
    Flush();
    EXPECT_FALSE(Doc().IsModified());

    // Velocity: slot 4 of a NOTE line.
    w->GoToLine(0);
    ToSlot(w, 4);
    Type(w, "33");
    EXPECT_EQ(Event(w, 0).data2, 33);
    EXPECT_TRUE(Doc().IsModified());
    // The other window was told the song changed (it marks its track).
    EXPECT_EQ(Song().GetTrack(2)->GetState(), CTrack::kChanged);
    // The measure summary of the track was rebuilt while the window is open.
    EXPECT_NE(Song().GetTrack(1)->GetSummaryBits(0), 0);

    // Closing writes the events back to the track's store.
    Doc().OpenWindow(CChildWindow::kTrackWindow, 1);
    m_app->GetRouter().Execute(ID_WINDOW_CLOSE, w);
    Flush();
    EXPECT_EQ(Doc().FindWindow(CChildWindow::kTrackWindow, 1), nullptr);
    EXPECT_FALSE(Song().GetTrack(1)->IsOpen());
    // The guard loads the track from its store, and IsLoaded must hold before the event is read.
    CTrackGuard g(Song().GetTrack(1));
    ASSERT_TRUE(g.IsLoaded());
    EXPECT_EQ(g->GetEvent(0).data2, 33);
}

TEST_F(MTrkWndTest, KeysStepAndTypeFieldsAsTheListShows) {
    Start();
    // The own-channel flag is set with channel 0, which the list shows as channel 1.
    CMidiEvent onChannel1 = Note(0, 60, 480);
    onChannel1.flags = CMidiEvent::kOwnChannel;
    CMTrkWnd* w = Open(1, {onChannel1, Note(1920 + 480 + 5, 62, 10), Note(3840, 64, 10)});
    ASSERT_NE(w, nullptr);
    // Channel 1 down (PageDown): no own channel; up (PageUp): channel 1.
    ToSlot(w, 1);
    Key(w, Qt::Key_PageDown);
    EXPECT_FALSE(Event(w, 0).HasOwnChannel());
    Key(w, Qt::Key_PageUp);
    EXPECT_TRUE(Event(w, 0).HasOwnChannel());
    EXPECT_EQ(Event(w, 0).GetChannel(), 0);
    // A left click in the cursor field steps up, a right click down.
    QTest::mouseClick(w->GetCanvas(), Qt::RightButton, {}, w->GetCursorFieldRect().center());
    EXPECT_FALSE(Event(w, 0).HasOwnChannel());

    // '2/' sets the beat and keeps measure and tick.
    w->GoToLine(1);
    ToSlot(w, 0);
    Type(w, "2/");
    EXPECT_EQ(Event(w, 1).time, 1920u + 480 + 5);
    Type(w, "3/");
    EXPECT_EQ(Event(w, 1).time, 1920u + 960 + 5);
    Type(w, "1/2/3/4");
    EXPECT_EQ(Event(w, 1).time, 1920u + 960 + 5);
    // A time past the next event moves the line there; the cursor follows.
    Type(w, "3/1/0");
    // "3/1/0" is 3840, the time of the last note. The moved event sorts after that note, so the
    // two lines swap.
    EXPECT_EQ(w->GetCursorLine(), 2);
    EXPECT_EQ(Event(w, 2).data1, 62);
    EXPECT_EQ(Event(w, 1).data1, 64);

    // Right from the last slot goes to the next line's slot 0; left from
    // slot 0 to the previous line's last field.
    w->GoToLine(0);
    // Slot 5 is the last field of a NOTE line and is shown at column 33.
    ToSlot(w, 5);
    Key(w, Qt::Key_Right);
    EXPECT_EQ(w->GetCursorLine(), 1);
    EXPECT_EQ(w->GetSlot(), 0);
    Key(w, Qt::Key_Left);
    EXPECT_EQ(w->GetCursorLine(), 0);
    EXPECT_EQ(w->GetSlot(), 5);
    EXPECT_EQ(w->GetCursorFieldColumn(), 33);
}

TEST_F(MTrkWndTest, FirstTrackHasMenu131AndTempoLimits) {
    Start();
    // Track 0 gets no Event menu and a Meta menu of 12 items. Track 1 gets an Event menu and a
    // Meta menu of 7 items.
    CMTrkWnd* w = Open(0, {Meta(0, 0x51)});
    ASSERT_NE(w, nullptr);
    QStringList menus;
    for (QAction* a : w->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Option", "&Meta"}));
    const QList<QAction*> meta = w->menuBar()->actions()[1]->menu()->actions();
    EXPECT_EQ(meta.size(), 12);
    // Slot 2 of this line is the tempo field.
    ToSlot(w, 2);
    // The field takes three digits; a step past 999 stays there.
    Type(w, "999");
    Key(w, Qt::Key_PageUp);
    EXPECT_EQ(Event(w, 0).GetTempo(true), 999u);
    // A typed 3 is raised to 5, the lowest tempo the field takes.
    Type(w, "3");
    EXPECT_EQ(Event(w, 0).GetTempo(true), 5u);
    // "51:Set Tempo" inserts 120 BPM in front of the cursor line.
    m_app->GetRouter().Execute(ID_META_TEMPO, w);
    std::string_view main, grey;
    ASSERT_TRUE(w->GetLineText(0, main, grey));
    const std::string row(main);
    const std::string label(grey);
    EXPECT_NE(label.find("@TEMPO"), std::string::npos) << label;
    EXPECT_NE(row.find("120"), std::string::npos) << row;
    EXPECT_EQ(Event(w, 1).GetTempo(true), 5u);

    CMTrkWnd* w1 = Open(1, {});
    ASSERT_NE(w1, nullptr);
    menus.clear();
    for (QAction* a : w1->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Option", "&Event", "&Meta"}));
    EXPECT_EQ(w1->menuBar()->actions()[2]->menu()->actions().size(), 7);
}

TEST_F(MTrkWndTest, MenuStatesFollowTheFilterAndTheLine) {
    Start();
    CMTrkWnd* w = Open(1, {Note(0, 60, 480), Control(10, 11, 5)}, 960);
    ASSERT_NE(w, nullptr);
    // Delete is enabled on an event line but not on the end line.
    EXPECT_TRUE(Enabled(w, ID_EVENT_DELETE));
    w->GoToLine(w->GetLineCount() - 1);
    EXPECT_FALSE(Enabled(w, ID_EVENT_DELETE));
    struct Case {
        int32_t mask;
        int id;
        bool enabled;
    } cases[] = {
        {EventFilter::kAll, ID_EVENT_NOTE, true},
        {EventFilter::kAll & ~EventFilter::kNote, ID_EVENT_NOTE, false},
        {EventFilter::kCtrlOther, ID_EVENT_CONTROL, true},
        {EventFilter::kCtrlNumber, ID_EVENT_CONTROL, true},
        {EventFilter::kNote, ID_EVENT_CONTROL, false},
        {EventFilter::kBend, ID_EVENT_BEND, true},
        {EventFilter::kBend, ID_EVENT_PROGRAM, false},
        {EventFilter::kKeyPressure, ID_EVENT_KEY_PRESSURE, true},
        {EventFilter::kChPressure, ID_EVENT_CH_PRESSURE, true},
    };
    for (const Case& c : cases) {
        // The filter's second value is controller number 11. Each insert item's state follows
        // whether its event kind is shown.
        w->SetFilter({c.mask, 11});
        EXPECT_EQ(Enabled(w, c.id), c.enabled) << c.mask << " " << c.id;
    }
    // With NOTE hidden the step keys do nothing.
    w->SetFilter({EventFilter::kAll & ~EventFilter::kNote, 11});
    // The last line is the end line, where F1 would otherwise insert a note.
    w->GoToLine(w->GetLineCount() - 1);
    Key(w, Qt::Key_F1);
    EXPECT_EQ(Song().GetTrack(1)->GetCount(), 2u);
    // Changing the number away from the filter's hides the event at once.
    w->SetFilter({EventFilter::kCtrlNumber, 11});
    // Only controller 11 and the end line stay listed. Typing 12 into its number field hides it.
    ASSERT_EQ(w->GetLineCount(), 2);
    w->GoToLine(0);
    ToSlot(w, 2);
    Type(w, "12");
    EXPECT_EQ(w->GetLineCount(), 1);
}

TEST_F(MTrkWndTest, FilterDialogSetsTheWindowAndTheDefault) {
    Start();
    CMTrkWnd* w = Open(1, {Note(0, 60, 480), Control(10, 7, 5)});
    ASSERT_NE(w, nullptr);
    OnModal([](QWidget* dlg) {
        // clearAll unchecks every kind; then the box named after kCtrlOther's value is checked.
        dlg->findChild<QPushButton*>("clearAll")->click();
        dlg->findChild<QCheckBox*>(QStringLiteral("filter%1").arg(EventFilter::kCtrlOther))
            ->setChecked(true);
        static_cast<QDialog*>(dlg)->accept();
    });
    m_app->GetRouter().Execute(ID_EVENT_SHOW, w);
    EXPECT_EQ(w->GetFilter().mask, EventFilter::kCtrlOther);
    // The controller and the end line remain, and the choice also becomes the application's
    // default filter.
    EXPECT_EQ(w->GetLineCount(), 2);
    EXPECT_EQ(m_app->GetDefaultDisplayFilter().mask, EventFilter::kCtrlOther);
}

TEST_F(MTrkWndTest, InsertDeleteAndStepKeys) {
    Start();
    // The record step here gives new notes 120 ticks and moves the end by 240, as the F1 checks
    // below show.
    m_app->GetEnvironment().GetRecord().SetStep(0, 240, 120);
    CMTrkWnd* w = Open(1, {Note(0, 60, 480), Meta(0, 1)}, 480);
    ASSERT_NE(w, nullptr);
    CTrack* t = Song().GetTrack(1);
    // Insert on the note line adds an event, and Delete removes it again.
    Key(w, Qt::Key_Insert);
    EXPECT_EQ(t->GetCount(), 3u);
    Key(w, Qt::Key_Delete);
    EXPECT_EQ(t->GetCount(), 2u);
    w->GoToLine(1);
    Key(w, Qt::Key_Insert); // nothing on a meta line
    EXPECT_EQ(t->GetCount(), 2u);
    // F1 on the end line: a note of the key's duration, the end a step on.
    w->GoToLine(2);
    Key(w, Qt::Key_F1);
    EXPECT_EQ(t->GetCount(), 3u);
    EXPECT_EQ(t->GetEvent(2).value, 120u);
    EXPECT_EQ(t->GetEndTime(), 720u);
    EXPECT_EQ(w->GetCursorLine(), 3);
    // Ctrl+F1 on a note: its duration, and down one line.
    w->GoToLine(0);
    Key(w, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(t->GetEvent(0).value, 120u);
    EXPECT_EQ(w->GetCursorLine(), 1);
    // Chord entry at the end line.
    w->GoToLine(w->GetLineCount() - 1);
    // held is indexed by note number, and a nonzero entry is a held key. The chord goes in at the
    // end line, lower note first.
    std::array<uint8_t, 128> held{}; // as MIDI input hands it over
    held[64] = held[60] = 1;
    w->ChordEntry(held);
    EXPECT_EQ(t->GetCount(), 5u);
    EXPECT_EQ(t->GetEvent(3).data1, 60);
    EXPECT_EQ(t->GetEvent(4).data1, 64);
}

TEST_F(MTrkWndTest, PropertyOfANoteOnlyShowsIt) {
    Start();
    CMTrkWnd* w = Open(1, {Note(0, 60, 480)});
    ASSERT_NE(w, nullptr);
    // Shift+Return asks for the property of the cursor line; a note only gets a message with an Ok
    // button.
    Key(w, Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].caption, QStringLiteral("ZAV:EVENT Property"));
    EXPECT_EQ(m_messages[0].buttons, QMessageBox::Ok);
}

TEST_F(MTrkWndTest, PropertyOfATextAsksAndEditsItsData) {
    Start();
    CMTrkWnd* w = Open(1, {Meta(0, 1)});
    ASSERT_NE(w, nullptr);
    // Yes answers the question asked before the data dialog opens.
    m_answer = QMessageBox::Yes;
    OnModal([](QWidget* dlg) {
        auto* edit = dlg->findChild<QLineEdit*>("dataEdit");
        edit->setText(QStringLiteral("歌詞"));
        static_cast<QDialog*>(dlg)->accept();
    });
    m_app->GetRouter().Execute(ID_EVENT_PROPERTY, w);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].text.endsWith(QStringLiteral("データを修正しますか?")));
    EXPECT_EQ(m_messages[0].defaultButton, QMessageBox::No);
    std::vector<uint8_t> data;
    Event(w, 0).GetData(data, Song());
    EXPECT_EQ(data, (std::vector<uint8_t>{0x89, 0xCC, 0x8E, 0x8C})); // CP932
}

TEST_F(MTrkWndTest, ChannelPrefixDataOfTwoBytesIsRefused) {
    Start();
    CMTrkWnd* w = Open(0, {Meta(0, 0x20)}); // one data byte, 00
    ASSERT_NE(w, nullptr);
    // Two bytes bring two messages, the question and then the error, and the data stays 00. A
    // single byte, 05, is taken.
    m_answer = QMessageBox::Yes;
    auto answerWith = [](const char* keys) {
        OnModal([keys](QWidget* dlg) {
            auto* edit = dlg->findChild<QLineEdit*>("dataEdit");
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromUtf8(keys));
            static_cast<QDialog*>(dlg)->accept();
        });
    };
    answerWith("0102");
    m_app->GetRouter().Execute(ID_EVENT_PROPERTY, w);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[1].text, QStringLiteral("入力したデータに誤りがありました"));
    std::vector<uint8_t> data;
    Event(w, 0).GetData(data, Song());
    EXPECT_EQ(data, (std::vector<uint8_t>{0x00}));
    answerWith("05");
    m_app->GetRouter().Execute(ID_EVENT_PROPERTY, w);
    Event(w, 0).GetData(data, Song());
    EXPECT_EQ(data, (std::vector<uint8_t>{0x05}));
}

TEST_F(MTrkWndTest, DataThatIsNoTextOpensInHex) {
    Start();
    CMidiEvent sequence = Meta(0, 0x00);
    // The sequence event's bytes come from value. broken keeps its two bytes inline in value, low
    // byte first.
    sequence.value = 0x0100; // 00 01
    CMidiEvent broken = Meta(0, 0x01);
    broken.data2 = 2;
    broken.flags = CMidiEvent::kInlineData;
    broken.value = 0x0A81; // a lead byte and a line feed: no CP932 text
    CMTrkWnd* w = Open(1, {sequence, broken});
    ASSERT_NE(w, nullptr);
    m_answer = QMessageBox::Yes;
    for (int line = 0; line < 2; ++line) {
        QString shown;
        OnModal([&shown](QWidget* dlg) {
            shown = dlg->findChild<QLineEdit*>("dataEdit")->text();
            static_cast<QDialog*>(dlg)->accept();
        });
        w->GoToLine(line);
        m_app->GetRouter().Execute(ID_EVENT_PROPERTY, w);
        // Neither event is text for the dialog, so both open in hex with the bytes joined by dots.
        EXPECT_EQ(shown, line == 0 ? QStringLiteral("00.01") : QStringLiteral("81.0A"));
    }
    // OK without a change keeps the bytes.
    std::vector<uint8_t> data;
    Event(w, 0).GetData(data, Song());
    EXPECT_EQ(data, (std::vector<uint8_t>{0x00, 0x01}));
    Event(w, 1).GetData(data, Song());
    EXPECT_EQ(data, (std::vector<uint8_t>{0x81, 0x0A}));
}

TEST_F(MTrkWndTest, TextThatCp932CannotHoldIsRefused) {
    Start();
    CMTrkWnd* w = Open(1, {Note(0, 60, 480)});
    ASSERT_NE(w, nullptr);
    // The emoji has no CP932 form, so one message follows and the lyric command adds no event.
    OnModal([](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("dataEdit")->setText(QStringLiteral("ok \U0001F600"));
        static_cast<QDialog*>(dlg)->accept(); // refused: the dialog stays
        if (dlg->isVisible())
            static_cast<QDialog*>(dlg)->reject();
    });
    m_app->GetRouter().Execute(ID_META_LYRIC, w);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(Song().GetTrack(1)->GetCount(), 1u);
}

TEST_F(MTrkWndTest, TextsFollowTheSongsEncodingInTheLinesAndTheDataDialog) {
    Start();
    // With UTF-8 as the song's encoding, the grey text shows the lyric decoded.
    Song().SetTextEncoding(TextEncoding::kUtf8);
    CMidiEvent lyric = Meta(0, 0x05);
    const std::string flat = "B\xE2\x99\xAD";
    ASSERT_TRUE(lyric.SetData(std::vector<uint8_t>(flat.begin(), flat.end()), Song()));
    CMTrkWnd* w = Open(1, {lyric});
    ASSERT_NE(w, nullptr);
    std::string_view main, grey;
    ASSERT_TRUE(w->GetLineText(0, main, grey));
    EXPECT_NE(grey.find("@LYR B♭ "), std::string_view::npos) << grey;

    // The dialog shows the text and stores what is typed in UTF-8.
    m_answer = QMessageBox::Yes;
    QString shown;
    OnModal([&shown](QWidget* dlg) {
        auto* edit = dlg->findChild<QLineEdit*>("dataEdit");
        shown = edit->text();
        // The new text holds a character outside the Basic Multilingual Plane, which UTF-8 can
        // store.
        edit->setText(QStringLiteral("B♭ \U0001F3B5"));
        static_cast<QDialog*>(dlg)->accept();
    });
    m_app->GetRouter().Execute(ID_EVENT_PROPERTY, w);
    EXPECT_EQ(shown, QStringLiteral("B♭"));
    std::vector<uint8_t> data;
    Event(w, 0).GetData(data, Song());
    EXPECT_EQ(std::string(data.begin(), data.end()), "B\xE2\x99\xAD \xF0\x9F\x8E\xB5");

    // Latin-1 holds no kana: refused, and nothing is inserted.
    Song().SetTextEncoding(TextEncoding::kLatin1);
    m_messages.clear();
    OnModal([](QWidget* dlg) {
        // The message names the first character that Latin-1 cannot hold.
        dlg->findChild<QLineEdit*>("dataEdit")->setText(QStringLiteral("Café ピアノ"));
        static_cast<QDialog*>(dlg)->accept();
        if (dlg->isVisible())
            static_cast<QDialog*>(dlg)->reject();
    });
    m_app->GetRouter().Execute(ID_META_LYRIC, w);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].text, QStringLiteral("「ピ」はSMFのテキストに使えない文字です。"));
    EXPECT_EQ(w->GetLineCount(), 2); // the lyric and the end
}

TEST_F(MTrkWndTest, SysExTemplateInsertsItsBytesAndComment) {
    Start();
    CMTrkWnd* w = Open(1, {Note(0, 60, 480)});
    ASSERT_NE(w, nullptr);
    // select stays disabled until a row is chosen. After select is clicked, the named button ends
    // the dialog.
    auto choose = [](int row, const char* button) {
        OnModal([row, button](QWidget* dlg) {
            auto* list = dlg->findChild<QTreeWidget*>("templates");
            auto* select = dlg->findChild<QPushButton*>("select");
            EXPECT_FALSE(select->isEnabled());
            list->setCurrentItem(list->topLevelItem(row));
            EXPECT_TRUE(select->isEnabled());
            select->click();
            dlg->findChild<QPushButton*>(button)->click();
        });
    };
    // Without a comment only the SysEx is inserted, in front of the note, and GetData returns its
    // bytes.
    choose(3, "withoutComment");
    m_app->GetRouter().Execute(ID_META_SYSEX_F0, w);
    CTrack* t = Song().GetTrack(1);
    ASSERT_EQ(t->GetCount(), 2u);
    std::vector<uint8_t> data;
    t->GetEvent(0).GetData(data, Song());
    EXPECT_EQ(t->GetEvent(0).status, 0xF0);
    EXPECT_EQ(data,
              (std::vector<uint8_t>{0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}));
    // With the comment: a Text event in front of the SysEx, at its time.
    choose(0, "withComment");
    m_app->GetRouter().Execute(ID_META_SYSEX_F0, w);
    ASSERT_EQ(t->GetCount(), 4u);
    EXPECT_TRUE(t->GetEvent(0).IsMeta(0x01));
    t->GetEvent(0).GetData(data, Song());
    EXPECT_EQ(std::string(data.begin(), data.end()), "GM System On");
    EXPECT_EQ(t->GetEvent(1).status, 0xF0);
    // With the comment, both events go in at the cursor line, which stays 0.
    EXPECT_EQ(w->GetCursorLine(), 0);
    // Typed bytes with an empty comment still bring a Text event, without data.
    OnModal([](QWidget* dlg) {
        // Typed hex with spaces is parsed into bytes.
        QTest::keyClicks(dlg->findChild<QLineEdit*>("sysEx"), QStringLiteral("7e f7"));
        dlg->findChild<QPushButton*>("withComment")->click();
    });
    m_app->GetRouter().Execute(ID_META_SYSEX_F0, w);
    ASSERT_EQ(t->GetCount(), 6u);
    EXPECT_TRUE(t->GetEvent(0).IsMeta(0x01));
    EXPECT_EQ(t->GetEvent(0).data2, 0);
    t->GetEvent(1).GetData(data, Song());
    EXPECT_EQ(data, (std::vector<uint8_t>{0x7E, 0xF7}));
}

TEST_F(MTrkWndTest, HexEntryControlDotsBytesAndDropsPastedJunk) {
    Start();
    // In hex mode the edit uppercases digits, adds a dot after each byte and drops other
    // characters, in pasted text too.
    CEventDataDlg dlg(nullptr, m_app->GetAsker(), CEditDataDlg::kHex,
                      QStringLiteral("ZAV:EVENT編集"));
    QLineEdit* edit = dlg.GetEdit();
    QTest::keyClicks(edit, QStringLiteral("f04"));
    EXPECT_EQ(edit->text(), QStringLiteral("F0.4"));
    QTest::keyClicks(edit, QStringLiteral("1"));
    EXPECT_EQ(edit->text(), QStringLiteral("F0.41."));
    QTest::keyClicks(edit, QStringLiteral("xg"));
    EXPECT_EQ(edit->text(), QStringLiteral("F0.41."));
    QApplication::clipboard()->setText(QStringLiteral("1z0 7f"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("F0.41.10.7F."));
    // Backspace removes the trailing dot and the digit before it. GetBytes leaves out the half
    // byte 7.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("F0.41.10.7"));
    EXPECT_EQ(dlg.GetBytes(), (std::vector<uint8_t>{0xF0, 0x41, 0x10}));
}

TEST_F(MTrkWndTest, OpeningAtAMeasureShowsItsFirstLineOnTop) {
    Start();
    std::vector<CMidiEvent> events;
    CTrack* t = Song().GetTrack(1);
    {
        CTrackGuard g(t);
        for (uint32_t i = 0; i < 400; ++i)
            g->InsertEvent(Note(i * 480, 60, 10), -1);
        g->SetEndTime(400 * 480);
        g.SetChanged();
    }
    CMTrkWnd* w = OpenWindow(1);
    ASSERT_NE(w, nullptr);
    // As the track sheet does it, knowing only the child window.
    CChildWindow* child = Doc().OpenWindow(CChildWindow::kTrackWindow, 1);
    // GoToMeasure called through the CChildWindow that the document returns moves w's cursor and
    // its top line.
    child->GoToMeasure(10);
    EXPECT_EQ(w->GetCursorLine(), 40);
    EXPECT_EQ(w->GetFirstVisibleLine(), 40);
    w->GoToMeasure(99);
    EXPECT_EQ(w->GetCursorLine(), 396);
    EXPECT_EQ(w->GetFirstVisibleLine(), w->GetLineCount() - w->GetPageSize());
}

} // namespace

TEST_F(MTrkWndTest, CtrlZUndoesAnEditAndTheMenuNamesIt) {
    Start();
    CMTrkWnd* w = Open(1, {Note(0, 60, 480, 100), Control(480, 7, 90)}, 1920);
    ASSERT_NE(w, nullptr);
    // The modified flag is cleared first so that undo can be seen to restore it.
    m_app->GetDocument()->SetModifiedFlag(false);
    CTrack* t = Song().GetTrack(1);
    w->GoToLine(1);
    Key(w, Qt::Key_Delete);
    Flush();
    ASSERT_EQ(t->GetCount(), 1u);
    const CCmdUI undo = m_app->GetRouter().Query(ID_EDIT_UNDO, w);
    EXPECT_TRUE(undo.IsEnabled());
    // The undo item names the last edit and keeps its shortcut.
    EXPECT_EQ(undo.GetText().value_or(QString()),
              QStringLiteral("元に戻す: イベントの削除(&U)\tCtrl+Z"));
    EXPECT_FALSE(m_app->GetRouter().IsEnabled(ID_EDIT_REDO, w));

    Key(w, Qt::Key_Z, Qt::ControlModifier);
    Flush();
    ASSERT_EQ(t->GetCount(), 2u);
    EXPECT_EQ(Event(w, 1).data1, 7);
    // The cursor stays inside the list after the list changes under it.
    EXPECT_LT(w->GetCursorLine(), w->GetLineCount());
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(m_app->GetRouter().Query(ID_EDIT_REDO, w).GetText().value_or(QString()),
              QStringLiteral("やり直し: イベントの削除(&R)\tCtrl+Y"));

    // Redo applies the deletion again and marks the document modified.
    Key(w, Qt::Key_Y, Qt::ControlModifier);
    Flush();
    EXPECT_EQ(t->GetCount(), 1u);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_LT(w->GetCursorLine(), w->GetLineCount());
}
