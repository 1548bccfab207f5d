/*
 * Builds the expand/compress dialog. Shared target controls choose which values change, and three
 * spin boxes give the threshold and the percentages used above and below it. GetValues packs them
 * into a ValueExpand, and MakeEdit checks it and returns a per-track maker over the edit range.
 */
#include "tools/CExpandDlg.h"

#include "tools/ToolWidgets.h"
#include "ui/DialogWidgets.h"
#include "ui/QTr.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

CExpandDlg::CExpandDlg(CToolOwner& owner, CWindowContext& context)
    : CToolDlg(owner, context, QTr("CExpandDlg", "ZAV:拡大/縮小")) {
    setObjectName(QStringLiteral("ExpandDlg"));
    // The target controls start on velocity. Their widgets are kept as members because GetValues
    // and the target-change handler read them later.
    ToolWidgets::TargetControls t = ToolWidgets::MakeTargetControls(this, ValueTarget::kVelocity);
    m_target = t.target;
    m_controller = t.controller;
    m_note = t.note;
    m_keyPressure = t.keyPressure;
    m_channelPressure = t.channelPressure;
    m_threshold = DialogWidgets::MakeSpin(this, "threshold", 0, 127, 64);
    m_above = DialogWidgets::MakeSpin(this, "above", 10, 400, 100);
    m_below = DialogWidgets::MakeSpin(this, "below", 10, 400, 100);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(t.layout);
    auto* form = new QFormLayout;
    form->addRow(QTr("CExpandDlg", "閾値"), m_threshold);
    form->addRow(QTr("CExpandDlg", "上方 (%)"), m_above);
    form->addRow(QTr("CExpandDlg", "下方 (%)"), m_below);
    layout->addLayout(form);
    AddButtons(layout);
    // Each target change passes the same five widgets back to UpdateTargetControls.
    connect(m_target, &QComboBox::currentIndexChanged, this, [this] {
        ToolWidgets::UpdateTargetControls(m_target, m_controller, m_note, m_keyPressure,
                                          m_channelPressure);
    });
}

ValueExpand CExpandDlg::GetValues() const {
    ValueExpand v;
    v.selector =
        ToolWidgets::GetSelector(m_target, m_controller, m_note, m_keyPressure, m_channelPressure);
    v.threshold = m_threshold->value();
    v.above = m_above->value();
    v.below = m_below->value();
    return v;
}

CZAVDoc::TrackEditMaker CExpandDlg::MakeEdit(CEditRange& range, QString& why) {
    const ValueExpand tool = GetValues();
    // An empty Check text means the values pass; otherwise it becomes the reason and an empty
    // maker is returned.
    if (const std::string check = tool.Check(); !check.empty()) {
        why = QString::fromStdString(check);
        return {};
    }
    return [tool, range](const CTrack& track, CTrackEdit& edit) {
        return MakeValueExpandEdit(track, range.startTick, range.endTick, tool, edit);
    };
}
