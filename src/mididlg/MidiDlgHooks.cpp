/*
 * Each method uses its hook when it is set. Otherwise it falls back to a real Qt message box, a
 * default-constructed device list, or a modal COutDeviceDlg.
 */
#include "mididlg/MidiDlgHooks.h"

#include "mididlg/COutDeviceDlg.h"

#include <QMessageBox>

bool MidiDlgHooks::Ask(QWidget* parent, const QString& text, const QString& caption) const {
    if (ask)
        return ask(parent, text, caption);
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    // Making No the default means pressing Enter does not confirm.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void MidiDlgHooks::Inform(QWidget* parent, const QString& text, const QString& caption) const {
    if (inform) {
        inform(parent, text, caption);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

CMidiDevList MidiDlgHooks::ListDevices() const {
    // Without a hook, the caller gets a default-constructed CMidiDevList.
    return listDevices ? listDevices() : CMidiDevList();
}

bool MidiDlgHooks::EditPort(QWidget* parent, bool portEditable, int& port,
                            std::string& name) const {
    if (editPort)
        return editPort(parent, portEditable, port, name);
    // Passing *this lets the dialog list devices and show boxes through the same hooks.
    COutDeviceDlg dlg(parent, *this, portEditable, port, name);
    // On Cancel, port and name are left untouched.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    port = dlg.GetPort();
    name = dlg.GetDeviceName();
    return true;
}
