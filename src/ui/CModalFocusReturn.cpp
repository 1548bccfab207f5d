#include "ui/CModalFocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>

CModalFocusReturn::CModalFocusReturn(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

CModalFocusReturn::~CModalFocusReturn() {
    qApp->removeEventFilter(this);
}

bool CModalFocusReturn::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow())
        return false;
    if (type == QEvent::Show) {
        if (!widget->isModal())
            return false;
        QWidget* before = QApplication::activeWindow();
        if (!before && widget->parentWidget())
            before = widget->parentWidget()->window();
        m_open.push_back({widget, before});
        return false;
    }
    const auto it = std::find_if(m_open.begin(), m_open.end(),
                                 [widget](const Open& o) { return o.modal == widget; });
    if (it == m_open.end())
        return false;
    const QPointer<QWidget> before = it->before;
    m_open.erase(it);
    // Whether the user was in this program is known now; once the modal
    // window is gone the platform may count the program inactive.
    if (!QApplication::activeWindow() &&
        QGuiApplication::applicationState() != Qt::ApplicationActive)
        return false;
    // Activation news of the platform may still be on their way, so the
    // window is asked for even when Qt counts it active already.
    QTimer::singleShot(0, this, [before] {
        const QWidget* active = QApplication::activeWindow();
        if (before && before->isVisible() && (!active || active == before || !active->isVisible()))
            before->activateWindow();
    });
    return false;
}
