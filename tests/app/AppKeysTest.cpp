// The keys of the main window reach their commands whatever had the keyboard
// focus before: the grid, a menu closed with Escape, nothing at all, or a
// modal dialog that has just closed.
#include "AppFixture.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "sheet/CZAVView.h"
#include "ui/CAccelTable.h"
#include "ui/CCommandRouter.h"
#include "ui/CCommandTarget.h"
#include "ui/CommandIds.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

// Takes every command, so that a key shows only whether its command arrived.
class CommandSpy : public CCommandTarget {
public:
    bool OnCmdMsg(int id) override {
        given.push_back(id);
        return true;
    }
    bool OnUpdateCmdUI(CCmdUI&) override { return false; }
    bool HasHandler(int) const override { return true; }
    std::vector<int> given;
};

class AppKeysTest : public AppFixture {
protected:
    // A key as the system delivers it: to the active window, or to nobody.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        if (QWidget* window = QApplication::activeWindow())
            QTest::keyClick(window->windowHandle(), key, modifiers);
        QApplication::processEvents();
    }
    // Runs `open`, which shows a modal dialog, and closes that dialog as the
    // user would: once it has become the active window.
    static void CloseNextDialog(const std::function<void()>& open) {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && QApplication::activeWindow() == dialog)
                dialog->reject();
        });
        timer.start(10);
        open();
        QApplication::processEvents();
    }
};

TEST_F(AppKeysTest, EveryKeyOfTheMainWindowWorksWhateverHadTheFocus) {
    Start();
    CMainFrame* frame = m_app->GetMainFrame();
    // Real dialogs, answered by the user (the timer) rather than by hooks.
    m_app->SetFileHook(nullptr);
    CommandSpy spy;
    m_app->GetRouter().SetRoute([&spy](QWidget*) { return std::vector<CCommandTarget*>{&spy}; });

    struct Situation {
        const char* name;
        std::function<void()> make;
    } situations[] = {
        {"the grid has the focus", [] {}},
        {"a menu was closed with Escape",
         [] {
             Press(Qt::Key_E, Qt::AltModifier);
             Press(Qt::Key_Escape);
         }},
        {"nothing has the focus",
         [] {
             if (QWidget* focus = QApplication::focusWidget())
                 focus->clearFocus();
         }},
        {"the Open dialog was cancelled",
         [this, frame] {
             CloseNextDialog([this, frame] {
                 m_app->PromptFileName(
                     frame, {CAsker::FileDialog::Open, QStringLiteral("開く"), {}, {}, {}});
             });
         }},
        {"the Save As dialog was cancelled",
         [this, frame] {
             CloseNextDialog([this, frame] {
                 m_app->PromptFileName(
                     frame,
                     {CAsker::FileDialog::Save, QStringLiteral("名前を付けて保存"), {}, {}, {}});
             });
         }},
        {"the about box was closed",
         [frame] {
             CloseNextDialog([frame] {
                 CAboutDlg about(frame);
                 about.exec();
             });
         }},
    };
    for (const Situation& s : situations) {
        for (const CAccelTable::Entry& e : CZAVView::GetKeyTable().GetEntries()) {
            SCOPED_TRACE(testing::Message()
                         << s.name << ", key "
                         << QKeySequence(e.modifiers | e.key).toString().toStdString());
            frame->activateWindow();
            m_app->GetView()->setFocus();
            QApplication::processEvents();
            s.make();
            spy.given.clear();
            Press(Qt::Key(e.key), e.modifiers);
            EXPECT_EQ(spy.given, std::vector<int>{e.command});
        }
    }
}

TEST_F(AppKeysTest, AToolWindowOverTheFrameGetsTheUndoKeysButNotTheSheetsKeys) {
    Start();
    CommandSpy spy;
    m_app->GetRouter().SetRoute([&spy](QWidget*) { return std::vector<CCommandTarget*>{&spy}; });
    // As a bulk tool's dialog is: a tool window of the frame, a button focused.
    QDialog tool(m_app->GetMainFrame(), Qt::Tool);
    auto* button = new QPushButton(QStringLiteral("実行"), &tool);
    tool.show();
    tool.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&tool] { return QApplication::activeWindow() == &tool; }));
    button->setFocus();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> given;
    } cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, {}},
        {Qt::Key_Home, Qt::NoModifier, {}},
        {Qt::Key_V, Qt::ControlModifier, {}},
        {Qt::Key_Z, Qt::ControlModifier, {ID_EDIT_UNDO}},
        {Qt::Key_Y, Qt::ControlModifier, {ID_EDIT_REDO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.modifiers | c.key).toString().toStdString());
        spy.given.clear();
        Press(c.key, c.modifiers);
        EXPECT_EQ(spy.given, c.given);
    }
}

} // namespace
