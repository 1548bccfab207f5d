/*
 * Base behaviour for the song's separate windows: it keeps the window in the document's window
 * list for the object's lifetime and applies layout, activation and closing to the wrapped widget.
 */
#include "doc/CChildWindow.h"

#include "doc/CZAVDoc.h"

#include <QWidget>

CChildWindow::CChildWindow(QWidget* widget, CZAVDoc& doc, int kind, CTrack* track)
    : m_widget(widget), m_doc(doc), m_kind(kind), m_track(track) {
    m_doc.AddWindow(this);
}

CChildWindow::~CChildWindow() {
    m_doc.RemoveWindow(this);
}

// Only bit value 1 triggers a relayout: flags 2 returns false, flags 3 relayouts and returns true.
bool CChildWindow::OnSettingsChanged(int flags) {
    if ((flags & 1) == 0)
        return false;
    RecalcLayout();
    return true;
}

void CChildWindow::RecalcLayout() {
    m_widget->updateGeometry();
    m_widget->update();
}

void CChildWindow::GoToMeasure(int32_t) {}

void CChildWindow::DestroyWindow() {
    delete m_widget;
}

void CChildWindow::Activate() {
    if (m_widget->isMinimized())
        m_widget->showNormal();
    else
        m_widget->show();
    m_widget->raise();
    m_widget->activateWindow();
}
