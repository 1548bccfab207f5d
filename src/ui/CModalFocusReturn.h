#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

// Gives the keyboard back after a modal window (dialog, message box, file
// dialog, progress box) closes: the window that was active when it opened
// becomes active again. Window managers differ here; without a manager, or
// with one that does not activate the transient parent, no window would be
// active and every key of the program would go nowhere until a click. A
// modal window that closes while the user works in another program takes
// nothing from it.
//
// Watches the whole application through an event filter; UI thread only.
class CModalFocusReturn : public QObject {
    Q_OBJECT
public:
    explicit CModalFocusReturn(QObject* parent = nullptr);
    ~CModalFocusReturn() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Open {
        QWidget* modal; // compared only: it may be in its destructor when it hides
        QPointer<QWidget> before;
    };
    std::vector<Open> m_open;
};
