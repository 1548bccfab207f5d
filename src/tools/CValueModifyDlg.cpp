/*
 * Builds the batch value dialog: shared target controls, an operation combo and the values each
 * operation needs. UpdateControls runs on each target, operation or value change, shows the shift
 * spin or the two values, and sets the symbol between the values and, for pitch, the preview.
 * GetValues reads every control into a ValueModify; MakeEdit checks it and returns a closure that
 * changes each track's events over the edit range with a copy of the generator.
 */
#include "tools/CValueModifyDlg.h"

#include "tools/ToolWidgets.h"
#include "ui/DialogWidgets.h"
#include "ui/QTr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

CValueModifyDlg::CValueModifyDlg(CToolOwner& owner, CWindowContext& context, ValueTarget target,
                                 ToolRandom random)
    : CToolDlg(owner, context, QTr("CValueModifyDlg", "ZAV:一括設定")),
      m_random(std::move(random)) {
    setObjectName(QStringLiteral("ValueModifyDlg"));
    // The shared target row; its controls are kept as members for GetValues and UpdateControls.
    ToolWidgets::TargetControls t = ToolWidgets::MakeTargetControls(this, target);
    m_target = t.target;
    m_controller = t.controller;
    m_note = t.note;
    m_keyPressure = t.keyPressure;
    m_channelPressure = t.channelPressure;

    m_operation = new QComboBox(this);
    m_operation->setObjectName(QStringLiteral("operation"));
    // The index is cast to ValueOperation, so the item order must follow that enum.
    m_operation->addItems({QTr("CValueModifyDlg", "全体シフト"),
                           QTr("CValueModifyDlg", "特定値修正"), QTr("CValueModifyDlg", "フェード"),
                           QTr("CValueModifyDlg", "ランダム")});
    // The shift runs -127..127 from 0; the two values run 0..127 from 100.
    m_shift = DialogWidgets::MakeSpin(this, "shift", -127, 127, 0);
    m_first = DialogWidgets::MakeSpin(this, "first", 0, 127, 100);
    m_second = DialogWidgets::MakeSpin(this, "second", 0, 127, 100);
    m_symbol = new QLabel(this);
    m_symbol->setObjectName(QStringLiteral("symbol"));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("preview"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(t.layout);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QTr("CValueModifyDlg", "処理内容"), this));
    row->addWidget(m_operation);
    layout->addLayout(row);
    auto* values = new QHBoxLayout;
    values->addWidget(m_shift);
    values->addWidget(m_first);
    values->addWidget(m_symbol);
    values->addWidget(m_second);
    values->addWidget(m_preview);
    layout->addLayout(values);
    AddButtons(layout);

    // The shift, the controller number and the kind boxes are not connected, since nothing shown
    // depends on them.
    connect(m_target, &QComboBox::currentIndexChanged, this, &CValueModifyDlg::UpdateControls);
    connect(m_operation, &QComboBox::currentIndexChanged, this, &CValueModifyDlg::UpdateControls);
    connect(m_first, &QSpinBox::valueChanged, this, &CValueModifyDlg::UpdateControls);
    connect(m_second, &QSpinBox::valueChanged, this, &CValueModifyDlg::UpdateControls);
    UpdateControls();
}

ValueModify CValueModifyDlg::GetValues() const {
    ValueModify v;
    v.selector =
        ToolWidgets::GetSelector(m_target, m_controller, m_note, m_keyPressure, m_channelPressure);
    v.operation = static_cast<ValueOperation>(m_operation->currentIndex());
    v.shift = m_shift->value();
    v.first = m_first->value();
    v.second = m_second->value();
    return v;
}

void CValueModifyDlg::UpdateControls() {
    ToolWidgets::UpdateTargetControls(m_target, m_controller, m_note, m_keyPressure,
                                      m_channelPressure);
    // Reads the controls through GetValues, so the shown state follows the same values that
    // Execute would use.
    const ValueModify v = GetValues();
    const bool shift = v.operation == ValueOperation::kShift;
    // Shift uses only the shift spin; the other operations use the two values and the symbol.
    m_shift->setHidden(!shift);
    m_first->setHidden(shift);
    m_second->setHidden(shift);
    m_symbol->setText(QString::fromStdString(ValueSymbol(v.operation, v.first, v.second)));
    // The preview is filled only for pitch and operations other than shift, and is emptied
    // otherwise.
    const bool preview = !shift && v.selector.target == ValueTarget::kPitch;
    m_preview->setText(preview ? QString::fromStdString(NotePreview(v.operation, v.first, v.second))
                               : QString());
}

CZAVDoc::TrackEditMaker CValueModifyDlg::MakeEdit(CEditRange& range, QString& why) {
    const ValueModify tool = GetValues();
    // Unlike the run insert, the check needs no span; the span goes to each track's edit instead.
    if (const std::string check = tool.Check(); !check.empty()) {
        why = QString::fromStdString(check);
        return {};
    }
    return [tool, range, random = m_random](const CTrack& track, CTrackEdit& edit) {
        return MakeValueModifyEdit(track, range.startTick, range.endTick, range.GetSpan(), tool,
                                   random, edit);
    };
}
