/*
 * Builds the MIDI I/F dialog and keeps its controls in step with a working copy of the device
 * settings. The input and thru combo boxes are filled from a device list fetched through the
 * hooks, and picking an entry writes that entry's name into the working copy. The port list is
 * rebuilt from the working copy after every edit, add or delete, and the row index that MidiIfEdit
 * returns decides which row is selected afterwards. Asking the user, opening the port editor and
 * showing device details all go through the hooks, and button enabling is recomputed after each
 * refill, selection change and combo change.
 */
#include "mididlg/CMidiIfDlg.h"

#include "midi/MidiDeviceText.h"
#include "ui/QTr.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPushButton* MakeButton(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a QDialog, push buttons are auto-default unless told otherwise, so pressing Enter while
    // one of these has focus would click it rather than the dialog's default button.
    b->setAutoDefault(false);
    return b;
}

void FillCombo(QComboBox* combo, const MidiIfEdit::DeviceChoices& choices) {
    // Signals are blocked because the first addItem would emit currentIndexChanged, and
    // OnInputChanged or OnThruChanged would then write the first entry's name into the working
    // copy before the stored selection is restored.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const std::string& item : choices.items)
        combo->addItem(QString::fromStdString(item));
    combo->setCurrentIndex(choices.selected);
}

} // namespace

CMidiIfDlg::CMidiIfDlg(QWidget* parent, const MidiDeviceSettings& settings,
                       const MidiDlgHooks& hooks)
    : QDialog(parent), m_hooks(hooks), m_work(settings),
      m_devices(std::vector<MidiDeviceInfo>{}, std::vector<MidiDeviceInfo>{}) {
    setObjectName(QStringLiteral("MidiIfDlg"));
    setWindowTitle(QTr("CMidiIfDlg", "MIDI I/F 設定"));

    auto* record = new QGroupBox(QTr("CMidiIfDlg", "録音"), this);
    m_inCombo = new QComboBox(record);
    m_inCombo->setObjectName(QStringLiteral("inCombo"));
    m_inCombo->setMinimumContentsLength(32);
    m_thruCombo = new QComboBox(record);
    m_thruCombo->setObjectName(QStringLiteral("thruCombo"));
    m_thruCombo->setMinimumContentsLength(32);
    m_inInfo = MakeButton(QTr("CMidiIfDlg", "情報..."), "inInfoButton", record);
    m_thruInfo = MakeButton(QTr("CMidiIfDlg", "情報..."), "thruInfoButton", record);
    auto* refresh = MakeButton(QTr("CMidiIfDlg", "最新表示"), "refreshButton", record);
    auto* recordGrid = new QGridLayout(record);
    recordGrid->addWidget(new QLabel(QTr("CMidiIfDlg", "入力"), record), 0, 0);
    recordGrid->addWidget(m_inCombo, 0, 1);
    recordGrid->addWidget(m_inInfo, 0, 2);
    recordGrid->addWidget(new QLabel(QStringLiteral("Thru"), record), 1, 0);
    recordGrid->addWidget(m_thruCombo, 1, 1);
    recordGrid->addWidget(m_thruInfo, 1, 2);
    recordGrid->addWidget(refresh, 2, 2);
    recordGrid->setColumnStretch(1, 1);

    auto* play = new QGroupBox(QTr("CMidiIfDlg", "再生"), this);
    m_list = new QTreeWidget(play);
    m_list->setObjectName(QStringLiteral("portList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({QStringLiteral("PORT"), QTr("CMidiIfDlg", "デバイス")});
    // Widths are counted in average characters: with a 7 px average, the PORT column is 49 px and
    // the list is at least 27 × 7 + 8 = 197 px wide.
    const int w = fontMetrics().averageCharWidth();
    m_list->setColumnWidth(0, 7 * w);
    m_list->header()->setStretchLastSection(true);
    m_list->setMinimumWidth(27 * w + 8);
    m_update = MakeButton(QTr("CMidiIfDlg", "更新..."), "updateButton", play);
    auto* add = MakeButton(QTr("CMidiIfDlg", "追加..."), "addButton", play);
    m_delete = MakeButton(QTr("CMidiIfDlg", "削除"), "deleteButton", play);
    auto* playButtons = new QVBoxLayout;
    playButtons->addWidget(m_update);
    playButtons->addWidget(add);
    playButtons->addWidget(m_delete);
    playButtons->addStretch(1);
    auto* playLayout = new QHBoxLayout(play);
    playLayout->addWidget(m_list, 1);
    playLayout->addLayout(playButtons);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("okButton"));
    buttons->addButton(QTr("CMidiIfDlg", "ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(record);
    layout->addWidget(play, 1);
    layout->addWidget(buttons);

    connect(m_inCombo, &QComboBox::currentIndexChanged, this, &CMidiIfDlg::OnInputChanged);
    connect(m_thruCombo, &QComboBox::currentIndexChanged, this, &CMidiIfDlg::OnThruChanged);
    connect(m_inInfo, &QPushButton::clicked, this, &CMidiIfDlg::OnInputInfo);
    connect(m_thruInfo, &QPushButton::clicked, this, &CMidiIfDlg::OnThruInfo);
    connect(refresh, &QPushButton::clicked, this, &CMidiIfDlg::OnRefresh);
    connect(m_update, &QPushButton::clicked, this, &CMidiIfDlg::OnUpdate);
    connect(add, &QPushButton::clicked, this, &CMidiIfDlg::OnAdd);
    connect(m_delete, &QPushButton::clicked, this, &CMidiIfDlg::OnDelete);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &CMidiIfDlg::UpdateButtons);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CMidiIfDlg::OnUpdate);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // OnRefresh runs first so that m_devices and the combos are ready before FillList selects row
    // 0 and UpdateButtons looks names up in the device list.
    OnRefresh();
    FillList(0);
}

QString CMidiIfDlg::DuplicateCaption() const {
    return QTr("MidiIfEdit", MidiIfEdit::kDuplicateCaption);
}

void CMidiIfDlg::OnRefresh() {
    m_devices = m_hooks.ListDevices();
    FillCombos();
}

void CMidiIfDlg::FillCombos() {
    m_inChoices = MidiIfEdit::MakeDeviceChoices(m_devices.GetInputs(), m_work.nameIn);
    m_thruChoices = MidiIfEdit::MakeDeviceChoices(m_devices.GetOutputs(), m_work.nameThru);
    FillCombo(m_inCombo, m_inChoices);
    FillCombo(m_thruCombo, m_thruChoices);
    UpdateButtons();
}

void CMidiIfDlg::FillList(int select) {
    // Blocked so that clearing and refilling do not call UpdateButtons through currentItemChanged
    // for each change; SelectRow calls it once at the end.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const MidiIfEdit::ListRow& row : MidiIfEdit::MakeListRows(m_work))
        m_list->addTopLevelItem(new QTreeWidgetItem(
            {QString::fromStdString(row.port), QString::fromStdString(row.device)}));
    SelectRow(select);
}

int CMidiIfDlg::GetSelectedRow() const {
    QTreeWidgetItem* item = m_list->currentItem();
    return item ? m_list->indexOfTopLevelItem(item) : -1;
}

void CMidiIfDlg::SelectRow(int row) {
    // topLevelItem gives null for a row out of range (for example -1), so such a request selects
    // nothing and only refreshes the buttons.
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) {
        m_list->setCurrentItem(item);
        m_list->scrollToItem(item);
    }
    UpdateButtons();
}

void CMidiIfDlg::UpdateButtons() {
    const int row = GetSelectedRow();
    m_update->setEnabled(row >= 0);
    // Row 0 is the default output: it can be edited but never deleted, so Delete needs row 1 or
    // higher.
    m_delete->setEnabled(row >= 1);
    // Info is offered only when a name is set and that device is in the current list; the flag
    // picks inputs (true) or outputs (false), as in OnInputInfo and OnThruInfo.
    m_inInfo->setEnabled(!m_work.nameIn.empty() && m_devices.FindByName(m_work.nameIn, true) >= 0);
    m_thruInfo->setEnabled(!m_work.nameThru.empty() &&
                           m_devices.FindByName(m_work.nameThru, false) >= 0);
}

void CMidiIfDlg::OnInputChanged(int index) {
    // The index is checked against the names parallel to the combo items, so an index of -1 from
    // an emptied combo leaves the working copy unchanged.
    if (index >= 0 && static_cast<std::size_t>(index) < m_inChoices.names.size())
        m_work.nameIn = m_inChoices.names[static_cast<std::size_t>(index)];
    UpdateButtons();
}

void CMidiIfDlg::OnThruChanged(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < m_thruChoices.names.size())
        m_work.nameThru = m_thruChoices.names[static_cast<std::size_t>(index)];
    UpdateButtons();
}

void CMidiIfDlg::OnInputInfo() {
    const int i = m_devices.FindByName(m_work.nameIn, true);
    if (i >= 0)
        m_hooks.Inform(this,
                       QString::fromStdString(MidiDeviceText::FormatInput(
                           m_devices.GetInput(static_cast<std::size_t>(i)))),
                       QTr("MidiDeviceText", MidiDeviceText::kCaption));
}

void CMidiIfDlg::OnThruInfo() {
    const int i = m_devices.FindByName(m_work.nameThru, false);
    if (i >= 0)
        m_hooks.Inform(this,
                       QString::fromStdString(MidiDeviceText::FormatOutput(
                           m_devices.GetOutput(static_cast<std::size_t>(i)))),
                       QTr("MidiDeviceText", MidiDeviceText::kCaption));
}

void CMidiIfDlg::OnUpdate() {
    const int row = GetSelectedRow();
    if (row < 0)
        return;
    // Given to UpdatePort, which calls it to ask the user about a duplicate; true from Ask lets
    // the change go ahead.
    const auto ask = [this] {
        return m_hooks.Ask(this, QTr("MidiIfEdit", MidiIfEdit::kDuplicateQuestion),
                           DuplicateCaption());
    };
    // Row 0 edits only the default output's name: the port passed is a placeholder 0, and the
    // false flag tells EditPort that there is no port number to edit.
    if (row == 0) {
        int port = 0;
        std::string name = m_work.nameOut;
        if (!m_hooks.EditPort(this, false, port, name))
            return;
        m_work.nameOut = name;
        FillList(0);
        return;
    }
    const std::size_t index = static_cast<std::size_t>(row - 1);
    // Guards against a list row with no matching entry in the working copy's ports.
    if (index >= m_work.ports.size())
        return;
    int port = m_work.ports[index].port;
    std::string name = m_work.ports[index].name;
    if (!m_hooks.EditPort(this, true, port, name))
        return;
    // A negative result leaves the list as it is; otherwise it is the row to select once the list
    // has been rebuilt.
    const int select = MidiIfEdit::UpdatePort(m_work.ports, index, port, name, ask);
    if (select >= 0)
        FillList(select);
}

void CMidiIfDlg::OnAdd() {
    // ProposePort supplies the port number the editor starts with for the new row; the name starts
    // empty.
    int port = MidiIfEdit::ProposePort(m_work.ports);
    std::string name;
    if (!m_hooks.EditPort(this, true, port, name))
        return;
    const int select = MidiIfEdit::AddPort(m_work.ports, port, name, [this] {
        return m_hooks.Ask(this, QTr("MidiIfEdit", MidiIfEdit::kDuplicateQuestion),
                           DuplicateCaption());
    });
    if (select >= 0)
        FillList(select);
}

void CMidiIfDlg::OnDelete() {
    const int row = GetSelectedRow();
    if (row < 1)
        return;
    // List row r is port index r − 1, so row 3 deletes ports[2]; DeletePort returns the row to
    // select in the rebuilt list.
    FillList(MidiIfEdit::DeletePort(m_work.ports, static_cast<std::size_t>(row - 1)));
}
