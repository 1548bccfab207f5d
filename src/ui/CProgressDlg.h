#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class QProgressDialog;
class QWidget;

// Progress of long work done on the UI thread (reading or writing a big file,
// bulk edits): a modal progress box that appears only when the work takes
// longer than half a second, with a cancel button. Step() is the callback the
// work calls; it keeps the window alive and returns false once the user has
// cancelled.
class CProgressDlg {
public:
    CProgressDlg(QWidget* parent, const QString& text);
    ~CProgressDlg();
    CProgressDlg(const CProgressDlg&) = delete;
    CProgressDlg& operator=(const CProgressDlg&) = delete;

    bool Step(uint64_t done, uint64_t total);
    bool WasCancelled() const;

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};
