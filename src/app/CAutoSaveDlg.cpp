/*
 * Asks for the minutes between autosaves in one spin box, with 0 shown as a word that means off.
 * SetMinutes and GetMinutes pass straight through to the spin box.
 */
#include "app/CAutoSaveDlg.h"

#include "doc/CAutoSaver.h"
#include "ui/DialogWidgets.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

CAutoSaveDlg::CAutoSaveDlg(QWidget* parent, int minutes)
    : QDialog(parent), m_minutes(new QSpinBox(this)) {
    setObjectName(QStringLiteral("AutoSaveDlg"));
    setWindowTitle(tr("ZAV:自動保存"));
    m_minutes->setObjectName(QStringLiteral("minutes"));
    // The range is set before the value, so an incoming count up to kMaxMinutes is not clamped to
    // the spin box's default maximum of 99.
    m_minutes->setRange(0, CAutoSaver::kMaxMinutes);
    m_minutes->setSuffix(tr(" 分ごと"));
    // Shown instead of the number when the value is at the minimum, 0.
    m_minutes->setSpecialValueText(tr("しない"));
    m_minutes->setValue(minutes);
    auto* label = new QLabel(tr("自動保存の間隔(&I):"), this);
    label->setBuddy(m_minutes);
    auto* note =
        new QLabel(tr("編集中の曲を復元用のファイルに保存します。元のファイルは変わりません。\n"
                      "ZAV が異常終了したときは、次の起動で復元できます。"),
                   this);
    QDialogButtonBox* buttons = DialogWidgets::MakeOkCancel(this);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_minutes, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

int CAutoSaveDlg::GetMinutes() const {
    return m_minutes->value();
}

void CAutoSaveDlg::SetMinutes(int minutes) {
    m_minutes->setValue(minutes);
}
