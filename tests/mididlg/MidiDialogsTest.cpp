/*
 * Drives the output-device and MIDI interface dialogs against the virtual backend, which has two
 * outputs and two inputs, and finds their widgets by object name. Every message box and the port
 * sub-dialog go through MidiDlgHooks lambdas. These log each request into the fixture's lists and
 * reply from answer and editAnswer, so a test sets those fields, clicks a button, then checks what
 * was asked and what the dialog now holds. In the interface dialog's list, row 0 is the default
 * output and each port follows as its own row.
 */
#include "midi/MidiDeviceText.h"
#include "midi/backend/CVirtualBackend.h"
#include "mididlg/CMidiIfDlg.h"
#include "mididlg/COutDeviceDlg.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The dialogs on the virtual system; every box they would show is recorded
// and answered here, and "出力デバイス変更" under "MIDI I/F 設定" is answered
// by `edit`.
class MidiDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ZAV_MIDI_BACKEND", "virtual", 1);
        // Reset comes before SetDevices so every test starts from the same two outputs and two
        // inputs, whatever an earlier test left behind.
        CVirtualBackend::Instance().Reset();
        CVirtualBackend::Instance().SetDevices({"Out A", "Out B"}, {"In A", "In B"});
        // Each box is logged as caption|text so one comparison checks both; the reply is whatever
        // answer holds at the moment of the click.
        hooks.ask = [this](QWidget*, const QString& text, const QString& caption) {
            questions.push_back(caption + QLatin1Char('|') + text);
            return answer;
        };
        hooks.inform = [this](QWidget*, const QString& text, const QString& caption) {
            infos.push_back(caption + QLatin1Char('|') + text);
        };
        // Logs what the sub-dialog was opened with; an empty editAnswer stands for Cancel and
        // leaves port and name untouched, otherwise both by-reference values are overwritten as if
        // the user had edited them.
        hooks.editPort = [this](QWidget*, bool portEditable, int& port, std::string& name) {
            edits.push_back({portEditable, port, name});
            if (!editAnswer)
                return false;
            port = editAnswer->port;
            name = editAnswer->name;
            return true;
        };
    }
    void TearDown() override { CVirtualBackend::Instance().Reset(); }

    // A missing child fails the test with its object name in the message.
    template <class T> static T* Find(QWidget& w, const char* name) {
        T* child = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static QStringList Items(QComboBox* combo) {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    // Renders each top-level row as column 0, '=', column 1, e.g. "01=Out A".
    static QStringList ListTexts(CMidiIfDlg& dlg) {
        QStringList out;
        auto* list = Find<QTreeWidget>(dlg, "portList");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0) + QLatin1Char('=') +
                       list->topLevelItem(i)->text(1);
        return out;
    }

    struct Edit {
        bool portEditable;
        int port;
        std::string name;
    };
    MidiDlgHooks hooks;
    bool answer = false;
    std::optional<MidiPortRow> editAnswer;
    std::vector<Edit> edits;
    QStringList questions;
    QStringList infos;
};

TEST_F(MidiDialogs, OutDeviceDialogForAPortRow) {
    COutDeviceDlg dlg(nullptr, hooks, true, 5, "Out B");
    auto* combo = Find<QComboBox>(dlg, "deviceCombo");
    auto* port = Find<QSpinBox>(dlg, "portEdit");
    auto* info = Find<QPushButton>(dlg, "infoButton");
    // Index 0 is the none entry, so the outputs start at 1 and Out B lands on 2.
    EXPECT_EQ(Items(combo), (QStringList{"(なし)", "Out A", "Out B"}));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(port->value(), 5);
    EXPECT_TRUE(port->isEnabled());
    EXPECT_EQ(port->maximum(), 127);
    EXPECT_EQ(port->minimum(), 0);
    EXPECT_TRUE(info->isEnabled());
    // The info box has a fixed caption and its text starts with the device name on its own line.
    info->click();
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos[0].startsWith(QStringLiteral("ZAV:装置の情報|Out B\n")));

    // Choosing the none entry yields an empty name and disables the info button.
    combo->setCurrentIndex(0);
    EXPECT_EQ(dlg.GetDeviceName(), "");
    EXPECT_FALSE(info->isEnabled());
    port->setValue(200); // beyond the range: held at 127
    EXPECT_EQ(dlg.GetPort(), 127);
}

TEST_F(MidiDialogs, OutDeviceDialogForTheDefaultOutput) {
    // portEditable false is the default-output case: the spin box is disabled, shows its special
    // text without arrows, and GetPort gives 0.
    COutDeviceDlg dlg(nullptr, hooks, false, 0, "Out A");
    auto* port = Find<QSpinBox>(dlg, "portEdit");
    EXPECT_FALSE(port->isEnabled());
    EXPECT_EQ(port->text(), QStringLiteral("通常"));
    EXPECT_EQ(port->buttonSymbols(), QAbstractSpinBox::NoButtons);
    EXPECT_EQ(dlg.GetPort(), 0);
    EXPECT_EQ(Find<QComboBox>(dlg, "deviceCombo")->currentIndex(), 1);
}

TEST_F(MidiDialogs, RefreshKeepsTheSelectionByName) {
    COutDeviceDlg dlg(nullptr, hooks, true, 1, "Out B");
    // Same names in a new order: the selection follows the name, so Out B is at index 1 after
    // refresh rather than its old index 2.
    CVirtualBackend::Instance().SetDevices({"Out B", "Out C", "Out A"}, {});
    Find<QPushButton>(dlg, "refreshButton")->click();
    auto* combo = Find<QComboBox>(dlg, "deviceCombo");
    EXPECT_EQ(Items(combo), (QStringList{"(なし)", "Out B", "Out C", "Out A"}));
    EXPECT_EQ(combo->currentIndex(), 1);
    // Gone: shown as not connected and kept, never swapped for another.
    CVirtualBackend::Instance().SetDevices({"Out A"}, {});
    Find<QPushButton>(dlg, "refreshButton")->click();
    // The vanished device is appended after the live ones with a suffix, while GetDeviceName still
    // returns the bare name.
    EXPECT_EQ(Items(combo), (QStringList{"(なし)", "Out A", "Out B (未接続)"}));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(dlg.GetDeviceName(), "Out B");
    EXPECT_FALSE(Find<QPushButton>(dlg, "infoButton")->isEnabled());
}

TEST_F(MidiDialogs, InterfaceDialogShowsTheSettings) {
    MidiDeviceSettings s;
    s.nameIn = "In B";
    s.nameThru = "Out A";
    s.nameOut = "Out B";
    s.ports = {{1, "Out A"}, {10, ""}};
    CMidiIfDlg dlg(nullptr, s, hooks);
    auto* in = Find<QComboBox>(dlg, "inCombo");
    auto* thru = Find<QComboBox>(dlg, "thruCombo");
    EXPECT_EQ(Items(in), (QStringList{"(なし)", "In A", "In B"}));
    EXPECT_EQ(in->currentIndex(), 2);
    EXPECT_EQ(Items(thru), (QStringList{"(なし)", "Out A", "Out B"}));
    EXPECT_EQ(thru->currentIndex(), 1);
    // Row 0 is the default output under its own label; port rows show two-digit numbers, and an
    // empty name shows as the none entry.
    EXPECT_EQ(ListTexts(dlg), (QStringList{"通常=Out B", "01=Out A", "10=(なし)"}));
    EXPECT_EQ(dlg.GetSelectedRow(), 0);
    // Row 0 cannot be deleted, so delete starts disabled while update stays available.
    EXPECT_FALSE(Find<QPushButton>(dlg, "deleteButton")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(dlg, "updateButton")->isEnabled());

    Find<QPushButton>(dlg, "inInfoButton")->click();
    ASSERT_EQ(infos.size(), 1);
    // Input index 1 in the device list is In B, which sits at combo index 2 because of the leading
    // none entry.
    EXPECT_EQ(infos[0].toStdString(),
              "ZAV:装置の情報|" + MidiDeviceText::FormatInput(CMidiDevList().GetInput(1)));

    // "(なし)" for thru stores an empty name; the info button goes off.
    thru->setCurrentIndex(0);
    EXPECT_EQ(dlg.GetSettings().nameThru, "");
    EXPECT_FALSE(Find<QPushButton>(dlg, "thruInfoButton")->isEnabled());
    in->setCurrentIndex(1);
    EXPECT_EQ(dlg.GetSettings().nameIn, "In A");
    EXPECT_EQ(s.nameIn, "In B"); // a working copy
}

TEST_F(MidiDialogs, AddUpdateAndDeleteRows) {
    MidiDeviceSettings s;
    s.nameOut = "Out A";
    s.ports = {{1, "Out A"}, {5, "Out B"}};
    CMidiIfDlg dlg(nullptr, s, hooks);

    editAnswer = MidiPortRow{3, "Out B"};
    Find<QPushButton>(dlg, "addButton")->click();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_TRUE(edits[0].portEditable);
    // 2 is not among the existing ports 1 and 5; the new port-3 row goes in by port number between
    // 01 and 05 and becomes selected.
    EXPECT_EQ(edits[0].port, 2); // the proposal
    EXPECT_EQ(edits[0].name, "");
    EXPECT_EQ(ListTexts(dlg), (QStringList{"通常=Out A", "01=Out A", "03=Out B", "05=Out B"}));
    EXPECT_EQ(dlg.GetSelectedRow(), 2);

    // A duplicate port, answered No: unchanged, and the question was asked.
    editAnswer = MidiPortRow{5, ""};
    // Port 5 already has a row, so the overwrite question is asked; with answer false the add is
    // dropped and three ports remain.
    Find<QPushButton>(dlg, "addButton")->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
              QStringLiteral("ZAV:出力デバイス変更|PORT番号が重複しました。\n上書きしますか？"));
    EXPECT_EQ(dlg.GetSettings().ports.size(), 3u);

    // The row of port 3 moved onto port 5, answered Yes: one row for port 5.
    answer = true;
    dlg.SelectRow(2);
    Find<QPushButton>(dlg, "updateButton")->click();
    // The sub-dialog opens with the selected row's values; after Yes, the port-3 row replaces the
    // old port-5 row instead of making a fourth.
    EXPECT_EQ(edits.back().port, 3);
    EXPECT_EQ(edits.back().name, "Out B");
    EXPECT_EQ(ListTexts(dlg), (QStringList{"通常=Out A", "01=Out A", "05=(なし)"}));
    EXPECT_EQ(dlg.GetSelectedRow(), 2);

    // Row 0 edits the default output, without a port.
    dlg.SelectRow(0);
    editAnswer = MidiPortRow{0, ""};
    Find<QPushButton>(dlg, "updateButton")->click();
    // For row 0 the port is not editable and the sub-dialog starts from nameOut; the returned
    // empty name clears the default output.
    EXPECT_FALSE(edits.back().portEditable);
    EXPECT_EQ(edits.back().name, "Out A");
    EXPECT_EQ(dlg.GetSettings().nameOut, "");
    EXPECT_EQ(ListTexts(dlg).front(), QStringLiteral("通常=(なし)"));

    // Cancelling the sub-dialog changes nothing.
    dlg.SelectRow(1);
    editAnswer.reset();
    Find<QPushButton>(dlg, "updateButton")->click();
    EXPECT_EQ(ListTexts(dlg), (QStringList{"通常=(なし)", "01=Out A", "05=(なし)"}));

    auto* del = Find<QPushButton>(dlg, "deleteButton");
    dlg.SelectRow(2);
    ASSERT_TRUE(del->isEnabled());
    // Deleting row 2 moves the selection up to row 1; deleting that leaves only row 0, which turns
    // delete off and empties ports.
    del->click();
    EXPECT_EQ(ListTexts(dlg), (QStringList{"通常=(なし)", "01=Out A"}));
    EXPECT_EQ(dlg.GetSelectedRow(), 1);
    del->click();
    EXPECT_EQ(dlg.GetSelectedRow(), 0);
    EXPECT_FALSE(del->isEnabled());
    EXPECT_TRUE(dlg.GetSettings().ports.empty());
}

} // namespace
