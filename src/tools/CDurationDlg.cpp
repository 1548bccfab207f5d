/*
 * Builds the duration-adjust dialog: a method combo choosing add/subtract or scale, and one spin
 * box whose range and remembered amount switch with the method. GetValues reads the shown method
 * and amount into a DurationAdjust. MakeEdit checks those values and returns a per-track edit
 * maker over the edit range.
 */
#include "tools/CDurationDlg.h"

#include "tools/ToolWidgets.h"
#include "ui/DialogWidgets.h"
#include "ui/QTr.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

CDurationDlg::CDurationDlg(CToolOwner& owner, CWindowContext& context)
    : CToolDlg(owner, context, QTr("CDurationDlg", "ZAV:音長調節")) {
    setObjectName(QStringLiteral("DurationDlg"));
    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("method"));
    m_method->addItems({QTr("CDurationDlg", "加算/減算"), QTr("CDurationDlg", "拡大/縮小")});
    m_amount = DialogWidgets::MakeSpin(this, "amount", -999, 999, 0);
    m_limits = new QLabel(QTr("CDurationDlg", "(-999～999)"), this);
    m_limits->setObjectName(QStringLiteral("limits"));
    auto* form = new QFormLayout;
    form->addRow(QTr("CDurationDlg", "調節方法"), m_method);
    auto* row = new QHBoxLayout;
    row->addWidget(m_amount);
    row->addWidget(m_limits);
    form->addRow(QTr("CDurationDlg", "量"), row);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    AddButtons(layout);
    connect(m_method, &QComboBox::currentIndexChanged, this, &CDurationDlg::OnMethodChanged);
}

void CDurationDlg::OnMethodChanged(int method) {
    // The old method's amount must be saved before setRange clamps it. Leaving add at -500 stores
    // -500, the scale range then clamps the box to 10, and setValue restores the scale amount of
    // 100.
    m_amounts[m_shownMethod] = m_amount->value();
    // Any index other than 1 counts as add/subtract, so m_shownMethod stays 0 or 1 and always
    // indexes m_amounts.
    m_shownMethod = method == 1 ? 1 : 0;
    const bool scale = m_shownMethod == 1;
    m_amount->setRange(scale ? 10 : -999, scale ? 400 : 999);
    m_amount->setValue(m_amounts[m_shownMethod]);
    m_limits->setText(scale ? QTr("CDurationDlg", "％(10～400)")
                            : QTr("CDurationDlg", "(-999～999)"));
}

DurationAdjust CDurationDlg::GetValues() const {
    DurationAdjust v;
    v.scale = m_shownMethod == 1;
    v.amount = m_amount->value();
    return v;
}

CZAVDoc::TrackEditMaker CDurationDlg::MakeEdit(CEditRange& range, QString& why) {
    const DurationAdjust tool = GetValues();
    // A non-empty Check text cancels the edit and becomes the reason reported to the caller.
    if (const std::string check = tool.Check(); !check.empty()) {
        why = QString::fromStdString(check);
        return {};
    }
    // The tool and range are captured by value, so later changes to the controls do not alter this
    // maker.
    return [tool, range](const CTrack& track, CTrackEdit& edit) {
        return MakeDurationEdit(track, range.startTick, range.endTick, tool, edit);
    };
}
