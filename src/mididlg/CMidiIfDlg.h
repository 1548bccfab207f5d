#pragma once

#include "midi/CMidiDevList.h"
#include "midi/MidiDeviceSettings.h"
#include "midi/MidiIfEdit.h"
#include "mididlg/MidiDlgHooks.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTreeWidget;

// "MIDI I/F 設定": the recording input and thru devices and the output port
// list, edited on a working copy of the settings. Nothing reaches the
// application's settings unless the caller takes GetSettings() after OK.
class CMidiIfDlg : public QDialog {
    Q_OBJECT
public:
    CMidiIfDlg(QWidget* parent, const MidiDeviceSettings& settings, const MidiDlgHooks& hooks);

    const MidiDeviceSettings& GetSettings() const { return m_work; }

    // The selected list row: 0 the default output, 1 + i port row i.
    int GetSelectedRow() const;
    void SelectRow(int row);

    // The buttons' actions (public for tests).
    void OnUpdate();
    void OnAdd();
    void OnDelete();
    void OnRefresh();

private:
    void FillCombos();
    void FillList(int select);
    void OnInputChanged(int index);
    void OnThruChanged(int index);
    void OnInputInfo();
    void OnThruInfo();
    void UpdateButtons();
    QString DuplicateCaption() const;

    MidiDlgHooks m_hooks;
    MidiDeviceSettings m_work;
    CMidiDevList m_devices;
    MidiIfEdit::DeviceChoices m_inChoices;
    MidiIfEdit::DeviceChoices m_thruChoices;
    QComboBox* m_inCombo = nullptr;
    QComboBox* m_thruCombo = nullptr;
    QPushButton* m_inInfo = nullptr;
    QPushButton* m_thruInfo = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_update = nullptr;
    QPushButton* m_delete = nullptr;
};
