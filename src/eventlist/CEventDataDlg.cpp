/*
 * Adapts the one-line data dialog to event bytes. In hex mode the edit box gets the hex entry
 * behaviour and bytes go through its formatter and parser. In text mode the bytes pass unchanged
 * as a string through SetData and GetData.
 */
#include "eventlist/CEventDataDlg.h"

#include "eventlist/CHexEntry.h"

#include <QLineEdit>

CEventDataDlg::CEventDataDlg(QWidget* parent, CAsker& asker, Mode mode, const QString& caption)
    : CEditDataDlg(parent, asker, mode, caption) {
    // Only hex mode attaches the hex entry. The attached object is parented to the edit.
    if (mode == kHex)
        CHexEntry::Attach(GetEdit());
}

void CEventDataDlg::SetBytes(const std::vector<uint8_t>& bytes) {
    if (GetMode() == kHex) {
        CHexEntry::SetBytes(GetEdit(), bytes);
        // The whole text is selected, so typing replaces it.
        GetEdit()->selectAll();
    } else {
        SetData(std::string(bytes.begin(), bytes.end()));
    }
}

std::vector<uint8_t> CEventDataDlg::GetBytes() const {
    if (GetMode() == kHex)
        return CHexEntry::GetBytes(GetEdit());
    const std::string& data = GetData();
    return {data.begin(), data.end()};
}

void CEventDataDlg::accept() {
    // Hex mode goes straight to QDialog::accept and skips CEditDataDlg's accept. Text mode keeps
    // it.
    if (GetMode() == kHex)
        QDialog::accept();
    else
        CEditDataDlg::accept();
}
