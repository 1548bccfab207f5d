/*
 * Builds a dialog with two edits (a comment and the SysEx bytes in hex) and a template list read
 * from the profile. Buttons copy the edits into the list, copy the current row back into the
 * edits, or remove that row. The template list and the tree rows are kept in step by index, so
 * every add or erase touches both at the same position. Finish reads the edits into the result
 * fields and accepts, and done saves the templates however the dialog closes.
 */
#include "eventlist/CSysExDlg.h"

#include "eventlist/CHexEntry.h"
#include "ui/QTr.h"
#include "util/CIniProfile.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CSysExDlg::CSysExDlg(QWidget* parent, CIniProfile& profile) : QDialog(parent), m_profile(profile) {
    setObjectName(QStringLiteral("SysExDlg"));
    setWindowTitle(QTr("CSysExDlg", "SysEx登録画面"));
    m_templates.Load(profile);

    m_commentEdit = new QLineEdit(this);
    m_commentEdit->setObjectName(QStringLiteral("comment"));
    m_sysExEdit = new QLineEdit(this);
    m_sysExEdit->setObjectName(QStringLiteral("sysEx"));
    CHexEntry::Attach(m_sysExEdit);
    // Sizes are counted in average character widths of the dialog font, so the layout scales with
    // it: the SysEx edit is at least 40 characters wide and the list 44.
    const int w = QFontMetrics(font()).averageCharWidth();
    m_sysExEdit->setMinimumWidth(w * 40);

    auto* edits = new QGridLayout;
    edits->addWidget(new QLabel(QTr("CSysExDlg", "コメント"), this), 0, 0);
    edits->addWidget(m_commentEdit, 0, 1);
    edits->addWidget(new QLabel(QStringLiteral("SysEx"), this), 1, 0);
    edits->addWidget(m_sysExEdit, 1, 1);

    auto* group = new QGroupBox(QTr("CSysExDlg", "テンプレート"), this);
    auto* reg = new QPushButton(QTr("CSysExDlg", "↓登録"), group);
    reg->setObjectName(QStringLiteral("register"));
    m_select = new QPushButton(QTr("CSysExDlg", "↑選択"), group);
    m_select->setObjectName(QStringLiteral("select"));
    m_delete = new QPushButton(QTr("CSysExDlg", "削除"), group);
    m_delete->setObjectName(QStringLiteral("delete"));
    // With auto-default off, pressing Enter in an edit reaches only the default "with comment"
    // button, not the template buttons.
    for (QPushButton* b : {reg, m_select, m_delete})
        b->setAutoDefault(false);
    m_list = new QTreeWidget(group);
    m_list->setObjectName(QStringLiteral("templates"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({QTr("CSysExDlg", "コメント"), QStringLiteral("SysEx")});
    m_list->setColumnWidth(0, w * 12);
    m_list->setColumnWidth(1, w * 30);
    m_list->setMinimumWidth(w * 44);
    // Rows are added in list order, so row i shows template i; OnSelect and OnDelete rely on this.
    for (const auto& t : m_templates.GetList())
        AddItem(t);
    auto* groupButtons = new QHBoxLayout;
    groupButtons->addWidget(reg);
    groupButtons->addWidget(m_select);
    groupButtons->addStretch();
    groupButtons->addWidget(m_delete);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(groupButtons);
    groupLayout->addWidget(m_list);

    auto* with = new QPushButton(QTr("CSysExDlg", "コメントあり"), this);
    with->setObjectName(QStringLiteral("withComment"));
    with->setDefault(true);
    auto* without = new QPushButton(QTr("CSysExDlg", "コメントなし"), this);
    without->setObjectName(QStringLiteral("withoutComment"));
    without->setAutoDefault(false);
    auto* close = new QPushButton(QTr("CSysExDlg", "閉じる"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(with);
    buttons->addWidget(without);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(edits);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(reg, &QPushButton::clicked, this, &CSysExDlg::OnRegister);
    connect(m_select, &QPushButton::clicked, this, &CSysExDlg::OnSelect);
    connect(m_delete, &QPushButton::clicked, this, &CSysExDlg::OnDelete);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CSysExDlg::UpdateButtons);
    // A double-click on a row does the same as the select button.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CSysExDlg::OnSelect);
    connect(with, &QPushButton::clicked, this, [this] { Finish(true); });
    connect(without, &QPushButton::clicked, this, [this] { Finish(false); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // No item is current yet, so select and delete start disabled.
    UpdateButtons();
}

void CSysExDlg::AddItem(const CSysExTemplates::Template& t) {
    new QTreeWidgetItem(m_list,
                        {QString::fromStdString(t.comment), QString::fromStdString(t.sysEx)});
}

void CSysExDlg::UpdateButtons() {
    // Both a current item and a non-empty selection are required, because a current item can
    // outlive a cleared selection.
    const bool current = m_list->currentItem() && !m_list->selectedItems().isEmpty();
    m_select->setEnabled(current);
    m_delete->setEnabled(current);
}

void CSysExDlg::OnRegister() {
    CSysExTemplates::Template t{m_commentEdit->text().toStdString(),
                                m_sysExEdit->text().toStdString()};
    // Entries are stored exactly as typed: duplicates and unparsed hex text are accepted, and the
    // list is written to the profile only when the dialog closes.
    m_templates.GetList().push_back(t);
    AddItem(t);
}

void CSysExDlg::OnSelect() {
    // indexOfTopLevelItem gives -1 when there is no current item, and the guard below turns that
    // into a no-op.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0 || row >= static_cast<int>(m_templates.GetList().size()))
        return;
    const auto& t = m_templates.GetList()[static_cast<std::size_t>(row)];
    m_commentEdit->setText(QString::fromStdString(t.comment));
    m_sysExEdit->setText(QString::fromStdString(t.sysEx));
}

void CSysExDlg::OnDelete() {
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0 || row >= static_cast<int>(m_templates.GetList().size()))
        return;
    // The template and its row are removed at the same index, which keeps the later rows matched.
    m_templates.GetList().erase(m_templates.GetList().begin() + row);
    delete m_list->takeTopLevelItem(row);
    m_list->clearSelection();
    // Clearing the current item as well makes UpdateButtons disable both buttons until a row is
    // chosen again.
    m_list->setCurrentItem(nullptr);
    UpdateButtons();
}

void CSysExDlg::Finish(bool withComment) {
    m_withComment = withComment;
    m_comment = m_commentEdit->text();
    // The bytes come from the hex edit through CHexEntry, not from the raw text.
    m_bytes = CHexEntry::GetBytes(m_sysExEdit);
    accept();
}

void CSysExDlg::done(int result) {
    // The list is kept whichever way the dialog is left; a profile that
    // cannot be written keeps it for this run only.
    m_templates.Save(m_profile);
    QDialog::done(result);
}
