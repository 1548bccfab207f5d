/*
 * Drives CZAVDoc with fakes in place of the application: the host stores what the document hands
 * it, the view stores each update with its sender and hint, and the window stores each settings
 * flag it is told of before deferring to CChildWindow. Each test starts from a new song. It then
 * checks how change notices reach views and windows, how tracks open through guards, how windows
 * come from factories registered per kind, and how open and save go through the host and the
 * asker.
 */
#include "doc/CChildWindow.h"
#include "doc/CDocHost.h"
#include "doc/CDocView.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "ui/CAsker.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <fstream>
#include <vector>

// The document on its own: no application, a host and an asker that record
// what the document asks of them.
namespace {

// PromptFileName returns whatever answer holds, so leaving it empty lets a test play a cancelled
// Save As dialog, as the save test does.
class FakeHost : public CDocHost {
public:
    void AddToRecentFileList(const QString& path) override { recent.push_back(path); }
    QString PromptFileName(QWidget*, const CAsker::FileRequest& request) override {
        prompts.push_back(request.caption);
        return answer;
    }
    void ShowStatusMessage(const QString& text) override { status.push_back(text); }
    CChildWindow* GetStepEntryTarget() const override { return target; }
    void SetStepEntryTarget(CChildWindow* window) override { target = window; }

    std::vector<QString> recent;
    std::vector<QString> prompts;
    std::vector<QString> status;
    QString answer;
    CChildWindow* target = nullptr;
};

class FakeView : public CDocView {
public:
    void OnUpdate(CDocView* sender, int hint) override { updates.push_back({sender, hint}); }
    std::vector<std::pair<CDocView*, int>> updates;
};

// Passes itself as the widget to CChildWindow; constructing one registers it with the document and
// deleting it takes it off the list again, as the first test shows at its end.
class FakeWindow : public QWidget, public CChildWindow {
public:
    FakeWindow(CZAVDoc& doc, int kind, CTrack* track)
        : QWidget(nullptr, Qt::Window), CChildWindow(this, doc, kind, track) {}
    bool OnSettingsChanged(int flags) override {
        flags_.push_back(flags);
        return CChildWindow::OnSettingsChanged(flags);
    }
    std::vector<int> flags_;
};

class DocTest : public ::testing::Test {
protected:
    DocTest() {
        // Every message box request is recorded and answered with Ok, so no box is shown and a
        // test can count the requests.
        m_asker.SetMessageHook([this](const CAsker::MessageRequest& r) {
            m_messages.push_back(r);
            return QMessageBox::Ok;
        });
        m_doc.OnNewDocument();
    }

    FakeHost m_host;
    CAsker m_asker;
    std::vector<CAsker::MessageRequest> m_messages;
    // Declared after the host and asker it is built with, so they are constructed before it and
    // destroyed after it.
    CZAVDoc m_doc{m_host, m_asker};
};

TEST_F(DocTest, SongChangedMarksModifiedAndTellsTheOtherViewsAndTheWindows) {
    FakeView sender, other;
    m_doc.AddView(&sender);
    m_doc.AddView(&other);
    auto* window = new FakeWindow(m_doc, CChildWindow::kTimeSigWindow, nullptr);
    QSignalSpy title(&m_doc, &CZAVDoc::TitleChanged);

    // Marks the document modified, emits TitleChanged once, passes sender and hint unchanged to
    // each view except the sender, and the window gets OnSettingsChanged with kSongChanged.
    m_doc.SongChanged(&sender, CZAVDoc::kTrackHint | 3);

    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(title.count(), 1);
    EXPECT_TRUE(sender.updates.empty());
    ASSERT_EQ(other.updates.size(), 1u);
    EXPECT_EQ(other.updates[0].first, &sender);
    EXPECT_EQ(other.updates[0].second, CZAVDoc::kTrackHint | 3);
    EXPECT_EQ(window->flags_, std::vector<int>{CZAVDoc::kSongChanged});

    m_doc.RemoveView(&other);
    // With a null sender every view still registered, here only the former sender, gets the
    // update, and the removed view gets none.
    m_doc.SongChanged(nullptr, 0);
    EXPECT_EQ(other.updates.size(), 1u);
    EXPECT_EQ(sender.updates.size(), 1u);
    delete window;
    EXPECT_TRUE(m_doc.GetWindows().empty());
}

TEST_F(DocTest, OpenTrackGuardsOnlyATrackThatExists) {
    const int count = static_cast<int>(m_doc.GetSong().GetTrackCount());
    ASSERT_GT(count, 0);
    for (int index : {-1, count, count + 100})
        EXPECT_EQ(m_doc.OpenTrack(index).Get(), nullptr) << index;
    {
        // The guard loads the track while it lives; opening without SetChanged leaves the document
        // unmodified.
        CTrackGuard guard = m_doc.OpenTrack(count - 1);
        EXPECT_EQ(guard.Get(), m_doc.GetSong().GetTrack(std::size_t(count - 1)));
        EXPECT_TRUE(guard.IsLoaded());
    }
    EXPECT_FALSE(m_doc.IsModified()) << "opening is not an edit";
}

TEST_F(DocTest, WindowsAreMadeByTheRegisteredFactoryAndLeaveTheStepEntryTarget) {
    EXPECT_EQ(m_doc.OpenWindow(CChildWindow::kTrackWindow, 0), nullptr) << "no factory yet";
    int made = 0;
    m_doc.SetWindowFactory(CChildWindow::kTrackWindow, [&made](CZAVDoc& doc, int index) {
        ++made;
        return new FakeWindow(doc, CChildWindow::kTrackWindow,
                              doc.GetSong().GetTrack(std::size_t(index)));
    });
    CChildWindow* window = m_doc.OpenWindow(CChildWindow::kTrackWindow, 0);
    ASSERT_NE(window, nullptr);
    // A second request for the same kind and index hands back the open window without calling the
    // factory again, so made stays 1.
    EXPECT_EQ(m_doc.OpenWindow(CChildWindow::kTrackWindow, 0), window);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(m_doc.OpenWindow(CChildWindow::kTrackWindow, -1), nullptr);

    // DestroyWindow on the window the host names as target makes the document clear the target and
    // drop the window.
    m_host.target = window;
    window->DestroyWindow();
    EXPECT_EQ(m_host.target, nullptr);
    EXPECT_TRUE(m_doc.GetWindows().empty());
}

TEST_F(DocTest, OpenAndSaveTalkThroughTheHostAndTheAsker) {
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.mid"));
    // A file that is plain text fails to open, and the asker gets exactly one message, whose
    // caption is checked below.
    std::ofstream(bad.toStdString()) << "not a midi file";
    EXPECT_FALSE(m_doc.OnOpenDocument(bad));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].caption, QStringLiteral("ZAV:開く"));

    // Save As with the dialog cancelled writes nothing; with a name it saves,
    // takes the name and tells the recent file list.
    m_doc.SetModifiedFlag();
    // An empty path makes DoSave ask the host for a name; with no answer it returns false and the
    // document stays modified.
    EXPECT_FALSE(m_doc.DoSave(QString()));
    EXPECT_EQ(m_host.prompts, std::vector<QString>{QStringLiteral("名前を付けて保存")});
    EXPECT_TRUE(m_doc.IsModified());
    m_host.answer = dir.filePath(QStringLiteral("song.mid"));
    // With an answer the document saves there, clears the modified flag, takes the path as its
    // name and adds it to the recent file list.
    EXPECT_TRUE(m_doc.DoSave(QString()));
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_doc.GetPathName(), m_host.answer);
    EXPECT_EQ(m_host.recent, std::vector<QString>{m_host.answer});

    EXPECT_TRUE(m_doc.OnOpenDocument(m_host.answer));
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(DocTest, SaveTellsTheStatusBarOfNotesWrittenShorter) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("song.mid"));
    m_host.status.clear(); // New cleared the message pane
    ASSERT_TRUE(m_doc.OnSaveDocument(path));
    EXPECT_TRUE(m_host.status.empty()) << "nothing to tell";

    {
        // Insert's copy of a note at the same tick, and a note struck again.
        CTrackGuard g = m_doc.OpenTrack(1);
        // Three note-ons on key 60, two at tick 0 and one at 240, each with value 480; the message
        // checked below counts two notes.
        for (uint32_t time : {0u, 0u, 240u}) {
            CMidiEvent note;
            note.time = time;
            note.status = 0x90;
            note.data1 = 60;
            note.data2 = 100;
            note.value = 480;
            g->InsertEventByTime(note);
        }
        g.SetChanged();
    }
    ASSERT_TRUE(m_doc.OnSaveDocument(path));
    ASSERT_EQ(m_host.status.size(), 1u);
    EXPECT_TRUE(m_host.status[0].startsWith(QStringLiteral("同じ音が鳴っている間に")))
        << m_host.status[0].toStdString();
    EXPECT_TRUE(m_host.status[0].contains(QStringLiteral("2 個のノート")))
        << m_host.status[0].toStdString();
}

} // namespace
