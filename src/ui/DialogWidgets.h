#pragma once

class QDialog;
class QDialogButtonBox;
class QSpinBox;
class QWidget;

// Pieces every dialog of the editor builds the same way.
namespace DialogWidgets {

// The "OK" and "ｷｬﾝｾﾙ" buttons of `dialog`, wired to accept and reject.
QDialogButtonBox* MakeOkCancel(QDialog* dialog);
// A spin box named `name` (what tests find it by) holding `value`.
QSpinBox* MakeSpin(QWidget* parent, const char* name, int lowest, int highest, int value);

} // namespace DialogWidgets
