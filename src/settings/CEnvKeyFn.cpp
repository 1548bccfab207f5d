/*
 * Runs the "Fn KEY" page: a list of F1 up to the current function-key count, with the step and
 * duration of each. Selecting a row loads its values into two spin boxes. Each change in a spin
 * box is written into the sheet's working copy, shown in the row's text, and marks the page
 * modified. Editing the count field resizes the list through Rebuild, and Default resets both
 * tables. Typing a number outside 0 to kMaxTicks produces one warning through the sheet's asker.
 */
#include "settings/CEnvKeyFn.h"

#include "settings/CEnvDlg.h"
#include "ui/CAsker.h"
#include "ui/CEnvRecord.h"
#include "ui/QTr.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// This is the upper limit of both spin boxes, and stored values are clamped to it for display.
constexpr int kMaxTicks = 9999;

// A spin box that tells when typing was refused for being out of range
// (a plain one drops the keystroke without a word).
class RangeSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    std::function<void()> onRefused;

    // Only a refused text that reads as a number outside the range triggers a warning. Example:
    // typing a fifth digit to make 12345. Letters are refused silently. The warning is posted with
    // a zero timer, so the message box opens after validation returns and not inside it.
    QValidator::State validate(QString& text, int& pos) const override {
        const QValidator::State state = QSpinBox::validate(text, pos);
        if (state == QValidator::Invalid && onRefused) {
            bool number = false;
            const qlonglong value = text.trimmed().toLongLong(&number);
            if (number && (value < minimum() || value > maximum()))
                QTimer::singleShot(0, this, onRefused);
        }
        return state;
    }
};

} // namespace

CEnvKeyFn::CEnvKeyFn(CEnvDlg& sheet) : m_sheet(sheet) {
    setObjectName(QStringLiteral("envKeyFn"));

    m_keys = new QTreeWidget(this);
    m_keys->setObjectName(QStringLiteral("fnKeyList"));
    m_keys->setRootIsDecorated(false);
    m_keys->setUniformRowHeights(true);
    m_keys->setAllColumnsShowFocus(true);
    m_keys->setSelectionMode(QAbstractItemView::SingleSelection);
    m_keys->setHeaderLabels(
        {QStringLiteral("KEY"), QStringLiteral("STEP"), QStringLiteral("DUR.")});
    m_keys->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    m_keys->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    const int average = fontMetrics().averageCharWidth();
    for (int c = 0; c < 3; ++c)
        m_keys->setColumnWidth(c, average * 6);
    m_keys->header()->setStretchLastSection(false);
    // The list's width is three columns of six average characters, plus the scrollbar, both frame
    // edges and a little slack.
    m_keys->setFixedWidth(average * 18 + m_keys->verticalScrollBar()->sizeHint().width() +
                          2 * m_keys->frameWidth() + 4);

    m_keyName = new QLabel(QStringLiteral("Func.Key"), this);
    m_keyName->setObjectName(QStringLiteral("fnKeyLabel"));
    const auto makeSpin = [this](const char* name) {
        auto* spin = new RangeSpinBox(this);
        spin->setObjectName(QString::fromLatin1(name));
        spin->setRange(0, kMaxTicks);
        // With keyboard tracking, valueChanged fires on every accepted keystroke, so each digit
        // updates the record and the row at once.
        spin->setKeyboardTracking(true);
        spin->onRefused = [this] { RefuseRange(); };
        spin->setMaximumWidth(fontMetrics().averageCharWidth() * 12);
        return spin;
    };
    m_step = makeSpin("stepTimeEdit");
    m_duration = makeSpin("durTimeEdit");
    m_count = new QLineEdit(this);
    m_count->setObjectName(QStringLiteral("countEdit"));
    // The validator allows up to three digits. OnCountEdited clamps the value into range.
    m_count->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this));
    m_count->setMaximumWidth(average * 6);
    m_default = new QPushButton(QStringLiteral("&Default"), this);
    m_default->setObjectName(QStringLiteral("fnDefaultButton"));

    auto* edit = new QGridLayout;
    edit->addWidget(m_keyName, 0, 0, 1, 2);
    edit->addWidget(new QLabel(QStringLiteral("StepTime"), this), 1, 0);
    edit->addWidget(m_step, 1, 1);
    edit->addWidget(new QLabel(QStringLiteral("Dur.Time"), this), 2, 0);
    edit->addWidget(m_duration, 2, 1);
    edit->setColumnStretch(2, 1);
    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(QTr("CEnvKeyFn", "ﾌｧﾝｸｼｮﾝｷｰの数(1～24)"), this));
    count->addWidget(m_count);
    count->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(edit);
    right->addStretch();
    right->addLayout(count);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_default);
    right->addLayout(bottom);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_keys);
    layout->addLayout(right, 1);

    connect(m_keys, &QTreeWidget::currentItemChanged, this, &CEnvKeyFn::OnRowSelected);
    connect(m_step, &QSpinBox::valueChanged, this, &CEnvKeyFn::OnStepChanged);
    connect(m_duration, &QSpinBox::valueChanged, this, &CEnvKeyFn::OnDurationChanged);
    connect(m_count, &QLineEdit::textEdited, this, &CEnvKeyFn::OnCountEdited);
    connect(m_default, &QPushButton::clicked, this, &CEnvKeyFn::OnDefault);

    Rebuild();
    // Rebuild comes first because sizeHintForRow(0) needs a row. The minimum height fits the
    // header plus twelve rows.
    if (m_keys->topLevelItemCount() > 0)
        m_keys->setMinimumHeight(m_keys->header()->sizeHint().height() +
                                 m_keys->sizeHintForRow(0) * 12 + 2 * m_keys->frameWidth() + 2);
    // setText does not emit textEdited, so filling in the count does not mark the page modified.
    m_count->setText(QString::number(m_sheet.GetWorkingCopy().GetFunctionKeyCount()));
    SelectRow(0);
    m_keys->setFocus();
}

int CEnvKeyFn::GetSelectedRow() const {
    QTreeWidgetItem* item = m_keys->currentItem();
    return item ? m_keys->indexOfTopLevelItem(item) : -1;
}

void CEnvKeyFn::SelectRow(int row) {
    // topLevelItem returns null for a row out of range, so -1, or any row of an empty list, leaves
    // the selection as it is.
    if (QTreeWidgetItem* item = m_keys->topLevelItem(row))
        m_keys->setCurrentItem(item);
}

int CEnvKeyFn::GetRowCount() const {
    return m_keys->topLevelItemCount();
}

void CEnvKeyFn::SetModified(bool modified) {
    // Clearing the mark touches only this page. Setting it also tells the sheet, which turns on
    // Apply.
    m_modified = modified;
    if (modified)
        m_sheet.SetModified();
}

void CEnvKeyFn::Rebuild() {
    // The row is recorded before clear() drops the items, and then reselected within the new
    // count. Example: F10 selected and the count cut to 8 selects row 7 (F8).
    const int selected = GetSelectedRow();
    const CEnvRecord& work = m_sheet.GetWorkingCopy();
    m_keys->clear();
    const int count = work.GetFunctionKeyCount();
    for (int key = 0; key < count; ++key) {
        auto* item = new QTreeWidgetItem(m_keys);
        item->setText(0, QStringLiteral("F%1").arg(key + 1));
        item->setText(1, QString::number(work.GetStepTime(key)));
        item->setText(2, QString::number(work.GetStepDuration(key)));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    SelectRow(std::clamp(selected, 0, std::max(0, count - 1)));
    // This is called directly, so the fields reload from the new rows even when reselecting fires
    // no currentItemChanged signal.
    OnRowSelected();
}

void CEnvKeyFn::OnRowSelected() {
    const int row = GetSelectedRow();
    m_step->setEnabled(row >= 0);
    m_duration->setEnabled(row >= 0);
    if (row < 0)
        return;
    const CEnvRecord& work = m_sheet.GetWorkingCopy();
    m_keyName->setText(m_keys->topLevelItem(row)->text(0));
    // Blocking signals keeps the loaded values from reaching OnStepChanged and OnDurationChanged,
    // which would write them back and mark the page modified.
    const QSignalBlocker blockStep(m_step);
    const QSignalBlocker blockDuration(m_duration);
    m_step->setValue(std::clamp(work.GetStepTime(row), 0, kMaxTicks));
    m_duration->setValue(std::clamp(work.GetStepDuration(row), 0, kMaxTicks));
}

void CEnvKeyFn::OnStepChanged(int value) {
    const int row = GetSelectedRow();
    if (row < 0)
        return;
    CEnvRecord& work = m_sheet.GetWorkingCopy();
    // SetStep takes both values, so the row's current duration is passed back unchanged.
    // OnDurationChanged does the same with the step time.
    work.SetStep(row, value, work.GetStepDuration(row));
    m_keys->topLevelItem(row)->setText(1, QString::number(value));
    SetModified(true);
}

void CEnvKeyFn::OnDurationChanged(int value) {
    const int row = GetSelectedRow();
    if (row < 0)
        return;
    CEnvRecord& work = m_sheet.GetWorkingCopy();
    work.SetStep(row, work.GetStepTime(row), value);
    m_keys->topLevelItem(row)->setText(2, QString::number(value));
    SetModified(true);
}

void CEnvKeyFn::OnCountEdited(const QString& text) {
    bool number = false;
    const int typed = text.toInt(&number);
    // An empty field, for example after deleting every digit, is ignored until a number is typed.
    if (!number)
        return; // nothing typed yet
    const int count = std::clamp(typed, 1, CEnvRecord::kFunctionKeys);
    // The text is rewritten when clamping changed the value or the digits were not written the
    // usual way. Example: "030" becomes "30", and "0" becomes "1". setText does not emit
    // textEdited, so this does not call back into this slot.
    if (count != typed || text != QString::number(count))
        m_count->setText(QString::number(count));
    m_sheet.GetWorkingCopy().SetFunctionKeyCount(count);
    SetModified(true);
    Rebuild();
}

void CEnvKeyFn::OnDefault() {
    m_sheet.SetDefaultFunctionKeys();
    SetModified(true);
    // The count field is refreshed from the default count before the list is rebuilt to match it.
    m_count->setText(QString::number(m_sheet.GetWorkingCopy().GetFunctionKeyCount()));
    Rebuild();
}

void CEnvKeyFn::RefuseRange() {
    // Several refused keystrokes in a row give one message.
    if (m_refusing)
        return;
    m_refusing = true;
    const QString text =
        QTr("CEnvKeyFn", "0 から %1 までの整数を入力してください。").arg(kMaxTicks);
    m_sheet.GetAsker().MessageBox(this, text, QTr("CEnvKeyFn", "ZAV:キー カスタマイズ"),
                                  QMessageBox::Ok, QMessageBox::Warning);
    // The guard is released only after the modal box closes, so refusals queued while it was open
    // show nothing.
    m_refusing = false;
}
