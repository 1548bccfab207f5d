/*
 * Builds the controller-run and pitch-bend-run dialogs on the shared tool frame and turns their
 * controls into a RunInsert that the frame's Execute applies track by track. The bend flag picks
 * the first row (a unit combo, or a controller number) and the value ranges; every control change
 * then refreshes the fade or random symbol through UpdateControls. For bend, switching the unit
 * converts both values through RunInsert::ConvertBendInput, with m_shownInput holding the unit the
 * spin boxes show now. MakeEdit checks the values against the range's span and returns a closure
 * that holds its own copies of the tool, the range and the generator.
 */
#include "tools/CRunInsertDlg.h"

#include "edit/ValueTools.h"
#include "tools/ToolWidgets.h"
#include "ui/DialogWidgets.h"
#include "ui/QTr.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

// The bend flag sets the caption, the object name, the first row and the value range of both value
// spins: -8192..8191 for bend, 0..127 for a controller.
CRunInsertDlg::CRunInsertDlg(CToolOwner& owner, CWindowContext& context, bool bend,
                             ToolRandom random)
    : CToolDlg(owner, context,
               bend ? QTr("CRunInsertDlg", "ZAV:PITCH BEND 一括挿入")
                    : QTr("CRunInsertDlg", "ZAV:CTRL一括挿入")),
      m_bend(bend), m_random(std::move(random)) {
    setObjectName(bend ? QStringLiteral("BendInsertDlg") : QStringLiteral("CtrlInsertDlg"));
    auto* form = new QFormLayout;
    if (bend) {
        m_input = new QComboBox(this);
        m_input->setObjectName(QStringLiteral("input"));
        m_input->addItems({QTr("CRunInsertDlg", "直値指定"), QTr("CRunInsertDlg", "％指定")});
        m_limits = new QLabel(QTr("CRunInsertDlg", "(-8192～8191)"), this);
        m_limits->setObjectName(QStringLiteral("limits"));
        auto* row = new QHBoxLayout;
        row->addWidget(m_input);
        row->addWidget(m_limits);
        form->addRow(QTr("CRunInsertDlg", "入力方法"), row);
    } else {
        // Controller number 0..127, starting at 11; the spin exists only in the controller dialog,
        // so m_controller stays null for bend.
        m_controller = DialogWidgets::MakeSpin(this, "controller", 0, 127, 11);
        form->addRow(QStringLiteral("CTRL No."), m_controller);
    }
    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("method"));
    m_method->addItems({QTr("CRunInsertDlg", "全て同値"), QTr("CRunInsertDlg", "フェード"),
                        QTr("CRunInsertDlg", "ランダム")});
    form->addRow(QTr("CRunInsertDlg", "設定方法"), m_method);
    // Both values start at 0, which lies inside either range.
    m_first = DialogWidgets::MakeSpin(this, "first", bend ? -8192 : 0, bend ? 8191 : 127, 0);
    m_second = DialogWidgets::MakeSpin(this, "second", bend ? -8192 : 0, bend ? 8191 : 127, 0);
    m_symbol = new QLabel(this);
    m_symbol->setObjectName(QStringLiteral("symbol"));
    auto* values = new QHBoxLayout;
    values->addWidget(m_first);
    values->addWidget(m_symbol);
    values->addWidget(m_second);
    form->addRow(QTr("CRunInsertDlg", "値"), values);
    // The step runs 1..999 ticks and starts at 120 for bend and 10 for a controller.
    m_step = DialogWidgets::MakeSpin(this, "step", 1, 999, bend ? 120 : 10);
    auto* step = new QHBoxLayout;
    step->addWidget(m_step);
    step->addWidget(new QLabel(QTr("CRunInsertDlg", "Step毎"), this));
    form->addRow(QTr("CRunInsertDlg", "時分割"), step);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    AddButtons(layout);
    // UpdateControls runs on each change of method or value so that the symbol between the two
    // values stays current; it also runs once at the end of the constructor for the starting
    // state.
    connect(m_method, &QComboBox::currentIndexChanged, this, &CRunInsertDlg::UpdateControls);
    connect(m_first, &QSpinBox::valueChanged, this, &CRunInsertDlg::UpdateControls);
    connect(m_second, &QSpinBox::valueChanged, this, &CRunInsertDlg::UpdateControls);
    // Only the bend dialog has the unit combo, so only it converts values on a unit change.
    if (m_input)
        connect(m_input, &QComboBox::currentIndexChanged, this, &CRunInsertDlg::OnInputChanged);
    UpdateControls();
}

// Combo indexes are cast straight to the enums, so the item order in the constructor must match
// RunInsert::BendInput and RunInsert::Method. Fields without a control (the controller for bend,
// the unit for a controller) keep RunInsert's defaults.
RunInsert CRunInsertDlg::GetValues() const {
    RunInsert v;
    v.bend = m_bend;
    if (m_controller)
        v.controller = m_controller->value();
    if (m_input)
        v.bendInput = static_cast<RunInsert::BendInput>(m_input->currentIndex());
    v.method = static_cast<RunInsert::Method>(m_method->currentIndex());
    v.first = m_first->value();
    v.second = m_second->value();
    v.step = m_step->value();
    return v;
}

void CRunInsertDlg::OnInputChanged() {
    // The values keep the bend they stand for in the new unit; they are read
    // before the new range would clamp them.
    const auto input = static_cast<RunInsert::BendInput>(m_input->currentIndex());
    const bool percent = input == RunInsert::BendInput::kPercent;
    m_limits->setText(percent ? QTr("CRunInsertDlg", "％(-100～100)")
                              : QTr("CRunInsertDlg", "(-8192～8191)"));
    for (QSpinBox* spin : {m_first, m_second}) {
        // Converts from m_shownInput, the unit the spin shows, not from the combo's new index; the
        // new unit is stored only after both spins are converted.
        const int value = RunInsert::ConvertBendInput(spin->value(), m_shownInput, input);
        spin->setRange(percent ? -100 : -8192, percent ? 100 : 8191);
        spin->setValue(value);
    }
    m_shownInput = input;
    UpdateControls();
}

void CRunInsertDlg::UpdateControls() {
    const auto method = static_cast<RunInsert::Method>(m_method->currentIndex());
    const bool constant = method == RunInsert::Method::kConstant;
    // "全て同値" uses only the first value, so the second value and its symbol are hidden.
    m_second->setHidden(constant);
    m_symbol->setHidden(constant);
    // Anything other than fade asks for the random symbol, the constant case included; that label
    // is hidden then.
    const ValueOperation operation =
        method == RunInsert::Method::kFade ? ValueOperation::kFade : ValueOperation::kRandom;
    m_symbol->setText(
        QString::fromStdString(ValueSymbol(operation, m_first->value(), m_second->value())));
}

// A non-empty message from Check goes to `why` and the empty function makes Execute show it as a
// warning without editing.
CZAVDoc::TrackEditMaker CRunInsertDlg::MakeEdit(CEditRange& range, QString& why) {
    const RunInsert tool = GetValues();
    if (const std::string check = tool.Check(range.GetSpan()); !check.empty()) {
        why = QString::fromStdString(check);
        return {};
    }
    // Captured by value, so the ticks and settings are those of this run even if the dialog
    // changes before the edits are made.
    return [tool, range, random = m_random](const CTrack& track, CTrackEdit& edit) {
        return MakeRunInsertEdit(track, range.startTick, range.endTick, tool, random, edit);
    };
}
