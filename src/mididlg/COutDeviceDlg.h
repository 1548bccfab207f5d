#pragma once

#include "midi/CMidiDevList.h"
#include "midi/MidiIfEdit.h"
#include "mididlg/MidiDlgHooks.h"

#include <QDialog>

#include <string>

class QComboBox;
class QPushButton;
class QSpinBox;

// "出力デバイス変更": one port row (port 0..127 and an output device), or the
// default output, whose port is shown as "通常" and cannot be changed. The
// device list is taken fresh when the dialog opens and on "最新表示".
class COutDeviceDlg : public QDialog {
    Q_OBJECT
public:
    COutDeviceDlg(QWidget* parent, const MidiDlgHooks& hooks, bool portEditable, int port,
                  const std::string& deviceName);

    int GetPort() const;
    const std::string& GetDeviceName() const { return m_name; }

    QComboBox* GetDeviceCombo() const { return m_combo; }
    QSpinBox* GetPortEdit() const { return m_port; }

private:
    void Refresh();
    void Fill();
    void OnDeviceChanged(int index);
    void OnInfo();
    void UpdateInfoButton();

    MidiDlgHooks m_hooks;
    bool m_portEditable;
    std::string m_name;
    CMidiDevList m_devices;
    MidiIfEdit::DeviceChoices m_choices;
    QSpinBox* m_port = nullptr;
    QComboBox* m_combo = nullptr;
    QPushButton* m_info = nullptr;
};
