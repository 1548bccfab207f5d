/*
 * Builds, updates and reads the target row that the value dialogs share. MakeTargetControls
 * creates the combo, the controller spin and the three kind boxes in one row and sets their
 * visibility once; a dialog then calls UpdateTargetControls when the target changes and
 * GetSelector to read the row into a ValueSelector.
 */
#include "tools/ToolWidgets.h"
#include "ui/DialogWidgets.h"
#include "ui/QTr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace ToolWidgets {

TargetControls MakeTargetControls(QWidget* parent, ValueTarget target) {
    TargetControls c;
    c.target = new QComboBox(parent);
    c.target->setObjectName(QStringLiteral("target"));
    c.target->addItems(
        {QTr("ToolWidgets", "音量"), QTr("ToolWidgets", "音階"), QStringLiteral("CTRL")});
    // The combo index is cast to and from ValueTarget, so the items must follow that enum's order.
    c.target->setCurrentIndex(static_cast<int>(target));
    // Controller number 0..127, starting at 11.
    c.controller = DialogWidgets::MakeSpin(parent, "controller", 0, 127, 11);
    c.note = new QCheckBox(QStringLiteral("NOTE"), parent);
    c.note->setObjectName(QStringLiteral("note"));
    // NOTE starts checked; KyPr and ChPr start unchecked.
    c.note->setChecked(true);
    c.keyPressure = new QCheckBox(QStringLiteral("KyPr"), parent);
    c.keyPressure->setObjectName(QStringLiteral("keyPressure"));
    c.channelPressure = new QCheckBox(QStringLiteral("ChPr"), parent);
    c.channelPressure->setObjectName(QStringLiteral("channelPressure"));
    c.layout = new QHBoxLayout;
    c.layout->addWidget(new QLabel(QTr("ToolWidgets", "処理対象"), parent));
    c.layout->addWidget(c.target);
    c.layout->addWidget(c.controller);
    c.layout->addWidget(c.note);
    c.layout->addWidget(c.keyPressure);
    c.layout->addWidget(c.channelPressure);
    // Applied once here, so the row is right before the dialog wires its own updates.
    UpdateTargetControls(c.target, c.controller, c.note, c.keyPressure, c.channelPressure);
    return c;
}

void UpdateTargetControls(QComboBox* target, QSpinBox* controller, QCheckBox* note,
                          QCheckBox* keyPressure, QCheckBox* channelPressure) {
    // "CTRL" hides KyPr and "音階" hides ChPr; the header comment gives the rule for each control.
    const auto t = static_cast<ValueTarget>(target->currentIndex());
    // setHidden, not setVisible: the state must hold before the dialog is shown.
    controller->setHidden(t != ValueTarget::kControl);
    (void)note; // shown for every target; "CTRL" ignores the kinds
    keyPressure->setHidden(t == ValueTarget::kControl);
    channelPressure->setHidden(t != ValueTarget::kVelocity);
}

// Hidden controls are read too; their values are passed as they stand.
ValueSelector GetSelector(QComboBox* target, QSpinBox* controller, QCheckBox* note,
                          QCheckBox* keyPressure, QCheckBox* channelPressure) {
    ValueSelector s;
    s.target = static_cast<ValueTarget>(target->currentIndex());
    s.controller = controller->value();
    s.note = note->isChecked();
    s.keyPressure = keyPressure->isChecked();
    s.channelPressure = channelPressure->isChecked();
    return s;
}

} // namespace ToolWidgets
