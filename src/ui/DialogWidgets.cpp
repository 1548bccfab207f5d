/*
 * Builds the OK/Cancel button box and named spin boxes that the dialogs share.
 */
#include "ui/DialogWidgets.h"

#include "ui/QTr.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>

namespace DialogWidgets {

// The box is created with `dialog` as its parent, so the dialog deletes it. The caller still has
// to put it into a layout.
QDialogButtonBox* MakeOkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // The OK label is fixed and untranslated; only Cancel goes through QTr.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QTr("DialogWidgets", "ｷｬﾝｾﾙ"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QSpinBox* MakeSpin(QWidget* parent, const char* name, int lowest, int highest, int value) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    // The range is set before the value, so `value` is clamped to [lowest, highest] rather than to
    // the default 0 to 99.
    spin->setRange(lowest, highest);
    spin->setValue(value);
    return spin;
}

} // namespace DialogWidgets
