/*
 * Lets the user choose the output device for one port row, or for the default output when the port
 * cannot be edited. The constructor builds the widgets and ends with Refresh, which takes a device
 * snapshot through the hooks. Fill then rebuilds the combo from the choices MidiIfEdit makes for
 * the current name. Picking an entry copies the matching name from the choice list into m_name,
 * and the info button stays enabled only while that name is found in the snapshot. The caller
 * reads GetPort and GetDeviceName after the dialog is accepted.
 */
#include "mididlg/COutDeviceDlg.h"

#include "midi/MidiDeviceText.h"
#include "ui/QTr.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

COutDeviceDlg::COutDeviceDlg(QWidget* parent, const MidiDlgHooks& hooks, bool portEditable,
                             int port, const std::string& deviceName)
    : QDialog(parent), m_hooks(hooks), m_portEditable(portEditable), m_name(deviceName),
      m_devices(std::vector<MidiDeviceInfo>{}, std::vector<MidiDeviceInfo>{}) {
    setObjectName(QStringLiteral("OutDeviceDlg"));
    setWindowTitle(QTr("COutDeviceDlg", "出力デバイス変更"));

    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("portEdit"));
    m_port->setRange(0, MidiIfEdit::kMaxPort);
    if (m_portEditable) {
        m_port->setValue(port);
    } else {
        // The default output has no port number: the edit only says so.
        m_port->setSpecialValueText(QTr("MidiIfEdit", MidiIfEdit::kDefaultPort));
        // 0 is the range minimum, so the spin box shows the special value text instead of a
        // number.
        m_port->setValue(0);
        m_port->setButtonSymbols(QAbstractSpinBox::NoButtons);
        m_port->setEnabled(false);
    }

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("deviceCombo"));
    m_combo->setMinimumContentsLength(32);
    m_info = new QPushButton(QTr("COutDeviceDlg", "情報..."), this);
    m_info->setObjectName(QStringLiteral("infoButton"));
    auto* refresh = new QPushButton(QTr("COutDeviceDlg", "最新表示"), this);
    refresh->setObjectName(QStringLiteral("refreshButton"));

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("okButton"));
    buttons->addButton(QTr("COutDeviceDlg", "ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("PORT"), this), 0, 0);
    grid->addWidget(m_port, 0, 1);
    grid->addWidget(new QLabel(QTr("COutDeviceDlg", "デバイス"), this), 1, 0);
    grid->addWidget(m_combo, 1, 1, 1, 2);
    grid->addWidget(m_info, 2, 1, Qt::AlignLeft);
    grid->addWidget(refresh, 2, 2, Qt::AlignRight);
    grid->addWidget(buttons, 3, 0, 1, 3);

    connect(m_combo, &QComboBox::currentIndexChanged, this, &COutDeviceDlg::OnDeviceChanged);
    connect(m_info, &QPushButton::clicked, this, &COutDeviceDlg::OnInfo);
    connect(refresh, &QPushButton::clicked, this, &COutDeviceDlg::Refresh);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Runs last because Fill and UpdateInfoButton use m_combo and m_info, which are created above.
    Refresh();
}

int COutDeviceDlg::GetPort() const {
    // A non-editable dialog always reports port 0, whatever the spin box holds.
    return m_portEditable ? m_port->value() : 0;
}

void COutDeviceDlg::Refresh() {
    m_devices = m_hooks.ListDevices();
    Fill();
}

void COutDeviceDlg::Fill() {
    m_choices = MidiIfEdit::MakeDeviceChoices(m_devices.GetOutputs(), m_name);
    // Without the blocker, the first addItem on the emptied combo would make index 0 current and
    // call OnDeviceChanged, overwriting m_name with the first choice before the saved selection is
    // restored.
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    for (const std::string& item : m_choices.items)
        m_combo->addItem(QString::fromStdString(item));
    m_combo->setCurrentIndex(m_choices.selected);
    UpdateInfoButton();
}

void COutDeviceDlg::OnDeviceChanged(int index) {
    // An index of -1 (an empty combo) or one past the names leaves m_name as it was.
    if (index < 0 || static_cast<std::size_t>(index) >= m_choices.names.size())
        return;
    m_name = m_choices.names[static_cast<std::size_t>(index)];
    UpdateInfoButton();
}

void COutDeviceDlg::UpdateInfoButton() {
    // An empty name, or a name missing from the current snapshot, disables the button.
    m_info->setEnabled(!m_name.empty() && m_devices.FindByName(m_name, false) >= 0);
}

void COutDeviceDlg::OnInfo() {
    // OnInfo does its own lookup; when it fails, no box is shown.
    const int i = m_devices.FindByName(m_name, false);
    if (i < 0)
        return;
    // The box goes through the hooks, so tests can capture the text instead of getting a modal
    // box.
    m_hooks.Inform(this,
                   QString::fromStdString(MidiDeviceText::FormatOutput(
                       m_devices.GetOutput(static_cast<std::size_t>(i)))),
                   QTr("MidiDeviceText", MidiDeviceText::kCaption));
}
