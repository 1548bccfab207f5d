#pragma once

#include "util/TextEncoding.h"

#include <QDialog>
#include <QString>

#include <string>

class CAsker;
class QLineEdit;

// The one-line data dialog: an edit box with OK and "ｷｬﾝｾﾙ". In text mode the
// data are the bytes of the text typed in the song's text encoding (a
// character that the encoding cannot hold is refused when OK is pressed, and
// the dialog stays open).
class CEditDataDlg : public QDialog {
    Q_OBJECT
public:
    enum Mode { kText, kHex };

    // `asker` tells the user about a character that cannot be stored.
    CEditDataDlg(QWidget* parent, CAsker& asker, Mode mode, const QString& caption);

    Mode GetMode() const { return m_mode; }
    // The encoding of the text (CP932 unless set); set it before SetData.
    void SetEncoding(TextEncoding encoding) { m_encoding = encoding; }
    // The data bytes (text in the encoding in text mode). OK without a change
    // to the text shown gives these bytes back as they were (bytes that the
    // encoding cannot show, or a NUL, would not survive the way through the
    // text).
    void SetData(const std::string& bytes);
    const std::string& GetData() const { return m_data; }
    QLineEdit* GetEdit() const { return m_edit; }

    void accept() override;

private:
    CAsker& m_asker;
    Mode m_mode;
    TextEncoding m_encoding = TextEncoding::kCp932;
    QLineEdit* m_edit;
    std::string m_data;
    QString m_shown; // the text SetData put in the edit
};
