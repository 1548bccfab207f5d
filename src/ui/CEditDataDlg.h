#pragma once

#include <QDialog>
#include <QString>

#include <string>

class CAsker;
class QLineEdit;

// The one-line data dialog: an edit box with OK and "ｷｬﾝｾﾙ". In text mode the
// data are the CP932 bytes of the text typed (a character that CP932 cannot
// hold is refused when OK is pressed, and the dialog stays open).
class CEditDataDlg : public QDialog {
    Q_OBJECT
public:
    enum Mode { kText, kHex };

    // `asker` tells the user about a character that cannot be stored.
    CEditDataDlg(QWidget* parent, CAsker& asker, Mode mode, const QString& caption);

    Mode GetMode() const { return m_mode; }
    // The data bytes (CP932 text in text mode). OK without a change to the
    // text shown gives these bytes back as they were (bytes that CP932 cannot
    // show, or a NUL, would not survive the way through the text).
    void SetData(const std::string& bytes);
    const std::string& GetData() const { return m_data; }
    QLineEdit* GetEdit() const { return m_edit; }

    void accept() override;

private:
    CAsker& m_asker;
    Mode m_mode;
    QLineEdit* m_edit;
    std::string m_data;
    QString m_shown; // the text SetData put in the edit
};
