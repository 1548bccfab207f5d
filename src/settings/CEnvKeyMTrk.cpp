/*
 * Builds the page's key list, modifier boxes, function combo and buttons, and keeps them in step
 * with the dialog's working copy. The SHIFT and CTRL boxes pick one of four tables (0, 4, 8 or
 * 12). ShowTable refreshes every row's function text for that table, then the editor fields
 * through OnRowSelected. Update writes the combo's code into the working copy for the selected
 * key, and for one of the first eight keys it may also write the opposite code into the partner
 * key. Every change goes through SetModified, which flags the page and then the dialog.
 */
#include "settings/CEnvKeyMTrk.h"

#include "settings/CEnvDlg.h"
#include "ui/KeyFunctions.h"
#include "ui/QTr.h"
#include "util/Tr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The first eight keys pair up: Home/End, PageUp/PageDown, ↑/↓, ←/→.
constexpr int kPairedRows = 8;

} // namespace

CEnvKeyMTrk::CEnvKeyMTrk(CEnvDlg& sheet) : m_sheet(sheet) {
    setObjectName(QStringLiteral("envKeyMTrk"));

    m_keys = new QTreeWidget(this);
    m_keys->setObjectName(QStringLiteral("keyList"));
    m_keys->setRootIsDecorated(false);
    m_keys->setUniformRowHeights(true);
    m_keys->setAllColumnsShowFocus(true);
    m_keys->setSelectionMode(QAbstractItemView::SingleSelection);
    m_keys->setHeaderLabels({QStringLiteral("KEY"), QStringLiteral("FUNC")});
    // Widths scale with the font's average character width: 9 and 25 characters for the two
    // columns, and a minimum of 36 that leaves two characters beyond both.
    const int average = fontMetrics().averageCharWidth();
    m_keys->setColumnWidth(0, average * 9);
    m_keys->setColumnWidth(1, average * 25);
    m_keys->setMinimumWidth(average * 36);
    // Rows are created in key order, so a row index is the key index passed to KeyFunctions and to
    // the working copy.
    for (int key = 0; key < KeyFunctions::kKeyCount; ++key) {
        auto* item = new QTreeWidgetItem(m_keys);
        item->setText(0, QString::fromUtf8(KeyFunctions::GetKeyName(key)));
        item->setData(0, Qt::UserRole, KeyFunctions::GetVirtualKey(key));
    }

    m_shift = new QCheckBox(QStringLiteral("SHIFT"), this);
    m_shift->setObjectName(QStringLiteral("shiftCheck"));
    m_ctrl = new QCheckBox(QStringLiteral("CTRL"), this);
    m_ctrl->setObjectName(QStringLiteral("ctrlCheck"));
    m_keyName = new QLabel(this);
    m_keyName->setObjectName(QStringLiteral("keyLabel"));
    m_keyName->setFrameShape(QFrame::StyledPanel);
    m_keyName->setFrameShadow(QFrame::Sunken);
    m_keyName->setMinimumWidth(average * 10);
    m_functions = new QComboBox(this);
    m_functions->setObjectName(QStringLiteral("functionCombo"));
    // Each item's data is its function code. OnRowSelected finds the item by that code, and
    // OnUpdate reads the code back.
    for (const KeyFunctions::Choice& c : KeyFunctions::GetChoices())
        m_functions->addItem(QString::fromUtf8(Tr("KeyFunctions", c.text)), c.code);
    m_update = new QPushButton(QTr("CEnvKeyMTrk", "更新"), this);
    m_update->setObjectName(QStringLiteral("updateButton"));
    m_paired = new QCheckBox(QTr("CEnvKeyMTrk", "対になるキーに、逆の機能を同時に割当てる"), this);
    m_paired->setObjectName(QStringLiteral("pairedCheck"));
    m_paired->setChecked(true);
    m_default = new QPushButton(QStringLiteral("&Default"), this);
    m_default->setObjectName(QStringLiteral("keyDefaultButton"));

    auto* modifiers = new QHBoxLayout;
    modifiers->addWidget(m_shift);
    modifiers->addWidget(m_ctrl);
    modifiers->addStretch();
    auto* edit = new QGridLayout;
    edit->addWidget(new QLabel(QStringLiteral("KEY"), this), 0, 0);
    edit->addWidget(m_keyName, 0, 1);
    edit->addWidget(new QLabel(QStringLiteral("FUNC"), this), 1, 0);
    edit->addWidget(m_functions, 1, 1);
    edit->addWidget(m_update, 1, 2);
    auto* right = new QVBoxLayout;
    right->addLayout(modifiers);
    right->addLayout(edit);
    right->addWidget(m_paired);
    right->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_default);
    right->addLayout(bottom);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_keys, 1);
    layout->addLayout(right);

    // Either box switches to another table, so every row's text must be shown again.
    connect(m_shift, &QCheckBox::toggled, this, &CEnvKeyMTrk::ShowTable);
    connect(m_ctrl, &QCheckBox::toggled, this, &CEnvKeyMTrk::ShowTable);
    connect(m_keys, &QTreeWidget::currentItemChanged, this, &CEnvKeyMTrk::OnRowSelected);
    connect(m_update, &QPushButton::clicked, this, &CEnvKeyMTrk::OnUpdate);
    connect(m_default, &QPushButton::clicked, this, &CEnvKeyMTrk::OnDefault);

    // All thirteen keys in view.
    m_keys->setMinimumHeight(m_keys->header()->sizeHint().height() +
                             m_keys->sizeHintForRow(0) * KeyFunctions::kKeyCount +
                             2 * m_keys->frameWidth() + 2);

    // No row is current yet, so the OnRowSelected call inside ShowTable returns early.
    // SelectRow(0) then fills the editor through currentItemChanged.
    ShowTable();
    SelectRow(0);
    m_keys->setFocus();
}

int CEnvKeyMTrk::GetModifierValue() const {
    // For example, both boxes checked give 12, and neither gives 0, the plain table.
    return (m_shift->isChecked() ? 4 : 0) + (m_ctrl->isChecked() ? 8 : 0);
}

int CEnvKeyMTrk::GetSelectedRow() const {
    QTreeWidgetItem* item = m_keys->currentItem();
    // The result is -1 when no row is current, and every caller then does nothing.
    return item ? m_keys->indexOfTopLevelItem(item) : -1;
}

void CEnvKeyMTrk::SelectRow(int row) {
    if (QTreeWidgetItem* item = m_keys->topLevelItem(row))
        m_keys->setCurrentItem(item);
}

QString CEnvKeyMTrk::GetRowText(int row) const {
    const QTreeWidgetItem* item = m_keys->topLevelItem(row);
    return item ? item->text(1) : QString();
}

void CEnvKeyMTrk::SetModified(bool modified) {
    // Clearing resets only this page's flag; the dialog's flag is only ever raised from here.
    m_modified = modified;
    if (modified)
        m_sheet.SetModified();
}

void CEnvKeyMTrk::ShowRow(int row) {
    if (QTreeWidgetItem* item = m_keys->topLevelItem(row)) {
        // The text comes from the working copy, so edits not yet applied show at once.
        const int code = m_sheet.GetWorkingCopy().GetKeyFunction(GetModifierValue(), row);
        item->setText(1, QString::fromUtf8(KeyFunctions::GetText(code)));
    }
}

void CEnvKeyMTrk::ShowTable() {
    for (int row = 0; row < KeyFunctions::kKeyCount; ++row)
        ShowRow(row);
    OnRowSelected();
}

void CEnvKeyMTrk::OnRowSelected() {
    const int row = GetSelectedRow();
    if (row < 0)
        return;
    m_keyName->setText(QString::fromUtf8(KeyFunctions::GetKeyName(row)));
    const int code = m_sheet.GetWorkingCopy().GetKeyFunction(GetModifierValue(), row);
    // A code that matches no choice makes findData return -1. The index is then clamped to the
    // first item, so the combo is never left empty.
    m_functions->setCurrentIndex(std::max(0, m_functions->findData(code)));
    // Only the first eight rows have partners, so the paired box is disabled for the other rows.
    m_paired->setEnabled(row < kPairedRows);
}

void CEnvKeyMTrk::OnUpdate() {
    const int row = GetSelectedRow();
    if (row < 0)
        return;
    const int table = GetModifierValue();
    const int code = m_functions->currentData().toInt();
    CEnvRecord& work = m_sheet.GetWorkingCopy();
    work.SetKeyFunction(table, row, code);
    ShowRow(row);
    SetModified(true);
    const int opposite = KeyFunctions::GetOpposite(code);
    // A zero opposite means the function has none, and the partner is left as it was.
    if (row < kPairedRows && m_paired->isChecked() && opposite != 0) {
        // XOR with 1 flips the lowest bit, which pairs row 0 with 1, row 2 with 3, and so on; for
        // example, row 5 gives partner 4.
        const int partner = row ^ 1;
        work.SetKeyFunction(table, partner, opposite);
        ShowRow(partner);
    }
}

void CEnvKeyMTrk::OnDefault() {
    // The dialog resets the keys. The whole table is then shown again for the current modifiers,
    // which also refreshes the editor fields.
    m_sheet.SetDefaultKeys();
    SetModified(true);
    ShowTable();
}
