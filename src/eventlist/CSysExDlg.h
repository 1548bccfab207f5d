#pragma once

#include "text/CSysExTemplates.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class CIniProfile;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// Dialog 150 "SysEx登録画面": picks or types the bytes of a new
// system-exclusive event and keeps the user's templates (read from the
// profile when made, written back whenever the dialog is left).
class CSysExDlg : public QDialog {
    Q_OBJECT
public:
    CSysExDlg(QWidget* parent, CIniProfile& profile);

    // After OK: the data bytes, whether the comment goes into the track too,
    // and the comment (UTF-8).
    const std::vector<uint8_t>& GetBytes() const { return m_bytes; }
    bool GetCommentFlag() const { return m_withComment; }
    const QString& GetComment() const { return m_comment; }
    const CSysExTemplates& GetTemplates() const { return m_templates; }

    void done(int result) override;

private:
    void Finish(bool withComment);
    void OnRegister();
    void OnSelect();
    void OnDelete();
    void UpdateButtons();
    void AddItem(const CSysExTemplates::Template& t);

    CIniProfile& m_profile;
    CSysExTemplates m_templates;
    QLineEdit* m_commentEdit;
    QLineEdit* m_sysExEdit;
    QTreeWidget* m_list;
    QPushButton* m_select;
    QPushButton* m_delete;
    std::vector<uint8_t> m_bytes;
    bool m_withComment = false;
    QString m_comment;
};
