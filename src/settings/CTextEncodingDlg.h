#pragma once

#include "util/TextEncoding.h"

#include <QDialog>

#include <optional>

class QRadioButton;

// "ZAV:文字コード": which text encoding the songs read from files (and new
// songs) take: found from each song's texts, or always one the user names.
class CTextEncodingDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = QT_TR_NOOP("ZAV:文字コード");

    CTextEncodingDlg(QWidget* parent, std::optional<TextEncoding> forced);

    // The choice shown now (nothing: found from the texts).
    std::optional<TextEncoding> GetChoice() const;

private:
    QRadioButton* m_auto;
    QRadioButton* m_forced[3];
};
