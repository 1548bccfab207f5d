/*
 * Drives the key customize sheet inside a started application fixture: each test opens a CEnvDlg
 * over the main frame, environment and asker, then works on its key page and function-key page the
 * way a user would. Widgets are found by object name, and Assign selects a row, picks a function
 * code in the combo and presses the update button. Assign and Work act on the dialog's working
 * copy, so changes can be read before OK or Apply, and the tests compare that copy with the
 * environment's record and the saved file. The tests cover paired keys, the Shift and Ctrl tables,
 * function-key step limits, OK, Cancel and Apply, a failed save, and opening the sheet from the
 * menu command.
 */
#include "TestFiles.h"
#include "app/AppFixture.h"

#include "app/CMainFrame.h"
#include "settings/CEnvDlg.h"
#include "settings/CEnvKeyFn.h"
#include "settings/CEnvKeyMTrk.h"
#include "ui/CCommandRouter.h"
#include "ui/CEnvironment.h"
#include "ui/CommandIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>
#include <iterator>

namespace {

// EXPECT_NE is used rather than ASSERT_NE because gtest's ASSERT macros can only be used in
// functions that return void; a missing widget still fails the test under its name.
template <class T> T* Child(QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class KeyCustomizeTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Start();
        // The dialog is built after Start, because it needs the main frame, the environment and
        // the asker that the running application supplies.
        m_dlg = std::make_unique<CEnvDlg>(m_app->GetMainFrame(), m_app->GetEnvironment(),
                                          m_app->GetAsker());
        m_keys = m_dlg->GetKeyPage();
        m_fn = m_dlg->GetFunctionKeyPage();
    }
    void TearDown() override {
        // The dialog is destroyed first because it was built over the application's main frame and
        // environment.
        m_dlg.reset();
        AppFixture::TearDown();
    }

    // Gives the key in `row` the function `code` with "更新", as a user would.
    void Assign(int row, int code) {
        m_keys->SelectRow(row);
        auto* combo = Child<QComboBox>(m_keys, "functionCombo");
        // Combo items carry function codes as data, so findData turns a code into the item's
        // index, whatever order the items are in.
        combo->setCurrentIndex(combo->findData(code));
        QTest::mouseClick(Child<QPushButton>(m_keys, "updateButton"), Qt::LeftButton);
    }
    // The table argument is the page's modifier value: 0 with no modifier and 12 with Shift and
    // Ctrl both checked.
    int Work(int table, int row) { return m_dlg->GetWorkingCopy().GetKeyFunction(table, row); }
    QCheckBox* Paired() { return Child<QCheckBox>(m_keys, "pairedCheck"); }

    std::unique_ptr<CEnvDlg> m_dlg;
    CEnvKeyMTrk* m_keys = nullptr;
    CEnvKeyFn* m_fn = nullptr;
};

TEST_F(KeyCustomizeTest, OpensOnTheDefaultsWithThePairedKeyBoxChecked) {
    EXPECT_EQ(m_dlg->windowTitle(), QStringLiteral("操作キー カスタマイズ"));
    EXPECT_TRUE(Paired()->isChecked());
    EXPECT_EQ(m_keys->GetSelectedRow(), 0);
    EXPECT_EQ(Child<QLabel>(m_keys, "keyLabel")->text(), QStringLiteral("Home"));
    EXPECT_EQ(m_keys->GetRowText(0), QStringLiteral("次のウインドウへ移動"));
    EXPECT_EQ(m_keys->GetRowText(12), QStringLiteral("NoteView画面表示・非表示切替え"));
    EXPECT_EQ(Child<QComboBox>(m_keys, "functionCombo")->count(), 23);
    EXPECT_EQ(m_fn->GetRowCount(), 12);
    EXPECT_EQ(Child<QLineEdit>(m_fn, "countEdit")->text(), QStringLiteral("12"));
    // Apply stays disabled until the working copy differs from the record.
    EXPECT_FALSE(Child<QPushButton>(m_dlg.get(), "applyButton")->isEnabled());
}

TEST_F(KeyCustomizeTest, PairedKeysGetTheOppositeFunctionOnlyWhereThereIsOne) {
    // ↑ gets "page up": ↓ gets "page down" in the same table.
    Assign(4, 3);
    // Row 4 gets code 3, and its pair, row 5, gets code 4 through the checked paired box.
    EXPECT_EQ(Work(0, 4), 3);
    EXPECT_EQ(Work(0, 5), 4);
    EXPECT_EQ(m_keys->GetRowText(5), QStringLiteral("カーソルを一頁下へ移動"));
    // The pair works from either key: End gets 9, Home the opposite 10.
    Assign(1, 9);
    EXPECT_EQ(Work(0, 0), 10);
    // "イベントを挿入" has no opposite: → keeps its function.
    Assign(6, 15);
    EXPECT_EQ(Work(0, 6), 15);
    EXPECT_EQ(Work(0, 7), 14);
    // INS is not one of a pair: the box is off there and DEL is untouched.
    m_keys->SelectRow(8);
    EXPECT_FALSE(Paired()->isEnabled());
    Assign(8, 17);
    EXPECT_EQ(Work(0, 8), 17);
    EXPECT_EQ(Work(0, 9), 16);
    m_keys->SelectRow(7);
    EXPECT_TRUE(Paired()->isEnabled());
    // Without the box only the selected key changes.
    Paired()->setChecked(false);
    Assign(2, 1);
    EXPECT_EQ(Work(0, 2), 1);
    EXPECT_EQ(Work(0, 3), 18);
    // Any assignment marks the sheet as modified, which enables Apply.
    EXPECT_TRUE(Child<QPushButton>(m_dlg.get(), "applyButton")->isEnabled());
}

TEST_F(KeyCustomizeTest, ShiftAndCtrlChooseTheTableEdited) {
    Child<QCheckBox>(m_keys, "shiftCheck")->setChecked(true);
    EXPECT_EQ(m_keys->GetRowText(4), QStringLiteral("カーソルを一頁上へ移動"));
    Child<QCheckBox>(m_keys, "ctrlCheck")->setChecked(true);
    // Shift and Ctrl together select table 12, whose rows start with no function.
    EXPECT_EQ(m_keys->GetModifierValue(), 12);
    for (int row = 0; row < 13; ++row)
        EXPECT_EQ(m_keys->GetRowText(row), QStringLiteral("(なし)")) << row;
    Assign(10, 22); // Enter: the second "イベントプロパティ" entry would do the same
    EXPECT_EQ(Work(12, 10), 22);
    // The plain table keeps its value for row 10, which shows that only the table being edited
    // changes.
    EXPECT_EQ(Work(0, 10), 11);
    EXPECT_EQ(Work(4, 10), 22);
    EXPECT_EQ(Work(8, 10), 0);

    // A code that no choice has (a damaged file) shows as "(なし)".
    m_dlg->GetWorkingCopy().SetKeyFunction(8, 12, 99);
    Child<QCheckBox>(m_keys, "shiftCheck")->setChecked(false);
    m_keys->SelectRow(12);
    EXPECT_EQ(m_keys->GetRowText(12), QStringLiteral("(なし)"));
    EXPECT_EQ(Child<QComboBox>(m_keys, "functionCombo")->currentIndex(), 0);

    // The key page's default button resets every table, clearing table 12 and the stray 99 while
    // restoring table 8's defaults.
    QTest::mouseClick(Child<QPushButton>(m_keys, "keyDefaultButton"), Qt::LeftButton);
    EXPECT_EQ(Work(12, 10), 0);
    EXPECT_EQ(Work(8, 12), 0);
    EXPECT_EQ(Work(8, 4), 1);
}

TEST_F(KeyCustomizeTest, FunctionKeyPageEditsStepsWithinTheirRange) {
    m_fn->SelectRow(2);
    EXPECT_EQ(Child<QLabel>(m_fn, "fnKeyLabel")->text(), QStringLiteral("F3"));
    auto* step = Child<QSpinBox>(m_fn, "stepTimeEdit");
    auto* duration = Child<QSpinBox>(m_fn, "durTimeEdit");
    EXPECT_EQ(step->value(), 960);
    EXPECT_EQ(duration->value(), 940);

    step->findChild<QLineEdit*>()->selectAll();
    // The fifth digit would go past the 0 to 9999 range, so 1234 is kept and one message is shown.
    QTest::keyClicks(step, QStringLiteral("12345"));
    QApplication::processEvents();
    EXPECT_EQ(m_dlg->GetWorkingCopy().GetStepTime(2), 1234);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].caption, QStringLiteral("ZAV:キー カスタマイズ"));
    EXPECT_EQ(m_messages[0].text, QStringLiteral("0 から 9999 までの整数を入力してください。"));

    duration->setValue(0);
    EXPECT_EQ(m_dlg->GetWorkingCopy().GetStepDuration(2), 0);
    // Column 1 of the list shows the step time, which keeps 1234 after the duration is set to 0.
    EXPECT_EQ(m_fn->findChild<QTreeWidget*>(QStringLiteral("fnKeyList"))->topLevelItem(2)->text(1),
              QStringLiteral("1234"));

    // The count: 30 is taken as 24, 0 as 1.
    auto* count = Child<QLineEdit>(m_fn, "countEdit");
    count->selectAll();
    // The count is clamped to 1 to 24 as it is typed, and the list is rebuilt to match the new
    // count.
    QTest::keyClicks(count, QStringLiteral("30"));
    EXPECT_EQ(count->text(), QStringLiteral("24"));
    EXPECT_EQ(m_fn->GetRowCount(), 24);
    EXPECT_EQ(m_dlg->GetWorkingCopy().GetFunctionKeyCount(), 24);
    auto* list = m_fn->findChild<QTreeWidget*>(QStringLiteral("fnKeyList"));
    EXPECT_EQ(list->topLevelItem(23)->text(0), QStringLiteral("F24"));
    count->selectAll();
    QTest::keyClicks(count, QStringLiteral("0"));
    EXPECT_EQ(count->text(), QStringLiteral("1"));
    EXPECT_EQ(m_fn->GetRowCount(), 1);

    // Default: every pair and the count as they came; F13 to F24 cleared.
    m_dlg->GetWorkingCopy().SetStep(20, 5, 6);
    QTest::mouseClick(Child<QPushButton>(m_fn, "fnDefaultButton"), Qt::LeftButton);
    EXPECT_EQ(m_dlg->GetWorkingCopy().GetStepTime(2), 960);
    EXPECT_EQ(m_dlg->GetWorkingCopy().GetStepTime(20), 0);
    EXPECT_EQ(m_dlg->GetWorkingCopy().GetStepDuration(20), 0);
    EXPECT_EQ(count->text(), QStringLiteral("12"));
    EXPECT_EQ(m_fn->GetRowCount(), 12);
}

TEST_F(KeyCustomizeTest, OkSavesTheRecordAndCancelLeavesItAlone) {
    const auto envFile = ConfigPath("zav.env");
    const std::string before = testutil::ReadWholeFile(envFile);

    Assign(4, 3);
    m_dlg->reject();
    // Cancel leaves the file byte-identical and the record at its default code 7.
    EXPECT_EQ(testutil::ReadWholeFile(envFile), before);
    EXPECT_EQ(m_app->GetEnvironment().GetRecord().GetKeyFunction(0, 4), 7);

    // A new dialog is opened because reject closed the first one and threw away its working copy.
    m_dlg = std::make_unique<CEnvDlg>(m_app->GetMainFrame(), m_app->GetEnvironment(),
                                      m_app->GetAsker());
    m_keys = m_dlg->GetKeyPage();
    Assign(4, 3);
    QTest::mouseClick(Child<QPushButton>(m_dlg.get(), "okButton"), Qt::LeftButton);
    EXPECT_EQ(m_app->GetEnvironment().GetRecord().GetKeyFunction(0, 5), 4);
    CEnvRecord saved;
    ASSERT_TRUE(saved.Load(envFile));
    EXPECT_EQ(saved.GetKeyFunction(0, 4), 3);
    EXPECT_EQ(saved.GetKeyFunction(0, 5), 4);
    // The saved file and the record in memory must match byte for byte.
    EXPECT_EQ(saved.ToBytes(), m_app->GetEnvironment().GetRecord().ToBytes());
}

TEST_F(KeyCustomizeTest, ApplySavesAndKeepsTheSheetOpen) {
    const auto envFile = ConfigPath("zav.env");
    auto* apply = Child<QPushButton>(m_dlg.get(), "applyButton");
    Assign(12, 23);
    ASSERT_TRUE(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    // Apply saves at once and then disables itself, since the working copy and the record match
    // again.
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(m_dlg->IsModified());
    CEnvRecord saved;
    ASSERT_TRUE(saved.Load(envFile));
    EXPECT_EQ(saved.GetKeyFunction(0, 12), 23);
    // Cancel after Apply keeps what was applied.
    Assign(12, 0);
    m_dlg->reject();
    // Cancel after Apply throws away only the later edit; the applied 23 stays.
    EXPECT_EQ(m_app->GetEnvironment().GetRecord().GetKeyFunction(0, 12), 23);
}

TEST_F(KeyCustomizeTest, ASaveThatFailsIsReportedAndTheKeysHoldForTheRun) {
    // Removing the config directory makes the save fail.
    std::filesystem::remove_all(m_configDir);
    Assign(4, 3);
    QTest::mouseClick(Child<QPushButton>(m_dlg.get(), "okButton"), Qt::LeftButton);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].caption, QStringLiteral("ZAV:キー カスタマイズ"));
    // The failed save is reported, but the new key function stays in the record for the rest of
    // the run.
    EXPECT_EQ(m_app->GetEnvironment().GetRecord().GetKeyFunction(0, 4), 3);
}

TEST_F(KeyCustomizeTest, TheMainMenuCommandOpensTheSheet) {
    bool seen = false;
    // The single-shot timer fires inside the modal dialog's event loop, finds the dialog as the
    // active modal widget and rejects it, which lets Execute return.
    QTimer::singleShot(0, [&seen] {
        if (auto* dlg = qobject_cast<CEnvDlg*>(QApplication::activeModalWidget())) {
            seen = true;
            dlg->reject();
        }
    });
    EXPECT_TRUE(m_app->GetRouter().Execute(ID_SET_KEY_CUSTOMIZE, m_app->GetMainFrame()));
    EXPECT_TRUE(seen);
}

} // namespace
