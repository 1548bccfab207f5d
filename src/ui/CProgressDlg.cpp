#include "ui/CProgressDlg.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

CProgressDlg::CProgressDlg(QWidget* parent, const QString& text)
    : m_dialog(std::make_unique<QProgressDialog>(text, QStringLiteral("ｷｬﾝｾﾙ"), 0, 1000, parent)) {
    m_dialog->setObjectName(QStringLiteral("ProgressDlg"));
    m_dialog->setWindowTitle(QStringLiteral("ZAV"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setValue(0);
}

CProgressDlg::~CProgressDlg() = default;

bool CProgressDlg::Step(uint64_t done, uint64_t total) {
    const int value =
        total == 0 ? 0 : static_cast<int>(std::min<uint64_t>(done, total) * 1000 / total);
    m_dialog->setValue(value); // shows the box once the minimum duration has passed
    // Until the modal box shows, clicks and keys must wait: they would reach
    // the windows behind it in the middle of the work.
    QCoreApplication::processEvents(m_dialog->isVisible() ? QEventLoop::AllEvents
                                                          : QEventLoop::ExcludeUserInputEvents);
    return !m_dialog->wasCanceled();
}

bool CProgressDlg::WasCancelled() const {
    return m_dialog->wasCanceled();
}
