#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class QProgressDialog;
class QWidget;

// Progress of long work done on the UI thread (reading or writing a big file,
// bulk edits, preparing playback): a modal progress box with a cancel button
// that appears only when the work has taken half a second, and only from
// Step(): an object that outlives its work (kept for a message that follows)
// never puts a box over that message. Step() is the callback the work calls;
// it keeps the window alive and returns false once the user has cancelled.
class CProgressDlg {
public:
    CProgressDlg(QWidget* parent, const QString& text);
    ~CProgressDlg();
    CProgressDlg(const CProgressDlg&) = delete;
    CProgressDlg& operator=(const CProgressDlg&) = delete;

    bool Step(uint64_t done, uint64_t total);
    bool WasCancelled() const;

private:
    QPointer<QWidget> m_parent;
    QString m_text;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_dialog; // made when it first shows
};
