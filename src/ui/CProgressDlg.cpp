#include "ui/CProgressDlg.h"
#include "ui/QTr.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

namespace {
constexpr qint64 kShowAfterMs = 500;
}

CProgressDlg::CProgressDlg(QWidget* parent, const QString& text) : m_parent(parent), m_text(text) {
    m_clock.start();
}

CProgressDlg::~CProgressDlg() = default;

bool CProgressDlg::Step(uint64_t done, uint64_t total) {
    const int value =
        total == 0 ? 0 : static_cast<int>(std::min<uint64_t>(done, total) * 1000 / total);
    // Qt's own delayed showing runs from a timer, which would also fire after
    // the work, under whatever is asked next: the box is made here instead.
    if (!m_dialog && m_clock.elapsed() >= kShowAfterMs) {
        m_dialog = std::make_unique<QProgressDialog>(m_text, QTr("CProgressDlg", "ｷｬﾝｾﾙ"), 0, 1000,
                                                     m_parent.data());
        m_dialog->setObjectName(QStringLiteral("ProgressDlg"));
        m_dialog->setWindowTitle(QStringLiteral("ZAV"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        m_dialog->setMinimumDuration(0);
        m_dialog->show();
    }
    if (m_dialog)
        m_dialog->setValue(value);
    // Until the modal box shows, clicks and keys must wait: they would reach
    // the windows behind it in the middle of the work.
    QCoreApplication::processEvents(m_dialog ? QEventLoop::AllEvents
                                             : QEventLoop::ExcludeUserInputEvents);
    return !WasCancelled();
}

bool CProgressDlg::WasCancelled() const {
    return m_dialog && m_dialog->wasCanceled();
}
