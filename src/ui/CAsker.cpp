/*
 * Shows message boxes and file dialogs modally, or passes the request to a hook when one is set.
 * Each call uses the given parent, or the default parent when that is null.
 */
#include "ui/CAsker.h"

#include <QFileDialog>

QMessageBox::StandardButton CAsker::MessageBox(QWidget* parent, const QString& text,
                                               const QString& caption,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::Icon icon,
                                               QMessageBox::StandardButton defaultButton) {
    // With a hook set, no box is made and the parent is not used.
    if (m_messageHook)
        return m_messageHook({text, caption, buttons, icon, defaultButton});
    // m_defaultParent is a QPointer, so it reads as null when it was never set or its window is
    // gone.
    QMessageBox box(icon, caption, text, buttons, parent ? parent : m_defaultParent.data());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString CAsker::PromptFileName(QWidget* parent, const FileRequest& request) {
    if (m_fileHook)
        return m_fileHook(request);
    QFileDialog dialog(parent ? parent : m_defaultParent.data(), request.caption,
                       request.initialPath, request.filter);
    // Save and SaveLog both take the save branch, with the request's default suffix.
    if (request.kind == FileDialog::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(request.defaultSuffix);
    }
    // Cancel, or accepting with no file, gives an empty text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}
