#pragma once

#include "ui/CEditDataDlg.h"

#include <cstdint>
#include <vector>

// The data dialog of a meta or system-exclusive event: the one-line data
// dialog in text mode (text in the song's encoding, refused when a character
// has no form there) or in hex mode (the edit box is the hex entry control).
class CEventDataDlg : public CEditDataDlg {
    Q_OBJECT
public:
    CEventDataDlg(QWidget* parent, CAsker& asker, Mode mode, const QString& caption);

    void SetBytes(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> GetBytes() const;

    void accept() override;
};
