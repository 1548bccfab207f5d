#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

// The one way to show a message box or a file dialog. Tests set hooks that
// answer instead of the user, so no test ever opens a real modal box. Made
// once by the application and passed by reference; UI thread only.
class CAsker {
public:
    struct MessageRequest {
        QString text;
        QString caption;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton defaultButton;
    };
    using MessageHook = std::function<QMessageBox::StandardButton(const MessageRequest&)>;

    enum class FileDialog { Open, Save, SaveLog };
    struct FileRequest {
        FileDialog kind;
        QString caption;
        QString initialPath;
        QString filter;
        QString defaultSuffix;
    };
    // Returns the chosen path, or an empty text for cancel.
    using FileHook = std::function<QString(const FileRequest&)>;

    // The parent of boxes asked for without one (the main window).
    void SetDefaultParent(QWidget* parent) { m_defaultParent = parent; }

    QMessageBox::StandardButton
    MessageBox(QWidget* parent, const QString& text, const QString& caption,
               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
               QMessageBox::Icon icon = QMessageBox::Information,
               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    QString PromptFileName(QWidget* parent, const FileRequest& request);

    void SetMessageHook(MessageHook hook) { m_messageHook = std::move(hook); }
    void SetFileHook(FileHook hook) { m_fileHook = std::move(hook); }

private:
    QPointer<QWidget> m_defaultParent;
    MessageHook m_messageHook;
    FileHook m_fileHook;
};
