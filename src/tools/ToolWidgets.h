#pragma once

#include "edit/ValueTools.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QWidget;

// The controls dialogs 144 and 147 share: the target, its controller number
// and the kind boxes.
namespace ToolWidgets {

struct TargetControls {
    QBoxLayout* layout;
    QComboBox* target;
    QSpinBox* controller;
    QCheckBox* note;
    QCheckBox* keyPressure;
    QCheckBox* channelPressure;
};
TargetControls MakeTargetControls(QWidget* parent, ValueTarget target);
// Controller number for "CTRL" only, "KyPr" hidden for "CTRL", "ChPr" for
// "音量" only.
void UpdateTargetControls(QComboBox* target, QSpinBox* controller, QCheckBox* note,
                          QCheckBox* keyPressure, QCheckBox* channelPressure);
ValueSelector GetSelector(QComboBox* target, QSpinBox* controller, QCheckBox* note,
                          QCheckBox* keyPressure, QCheckBox* channelPressure);

} // namespace ToolWidgets
