#pragma once

#include "ui/CCommandTarget.h"

#include <cstdint>

class CTrack;
class CZAVDoc;
class QWidget;

// A separate top-level window that belongs to the song: an event list window
// (window kind 1, one per track) or the time signature window (kind 0). It
// joins the document's window list when it is made and leaves it when it is
// destroyed; the document finds, activates, notifies and closes it through
// this interface, and commands given in it are routed to it first.
//
//   class CMTrkWnd : public QMainWindow, public CChildWindow {
//       CMTrkWnd(CZAVDoc& doc, CTrack* track)
//           : QMainWindow(mainFrame, Qt::Window), CChildWindow(this, doc, 1, track) {}
//   };
class CChildWindow : public CCommandTarget {
public:
    enum Kind { kTimeSigWindow = 0, kTrackWindow = 1 };

    // `widget` is the window itself (passed as `this` by the derived class).
    CChildWindow(QWidget* widget, CZAVDoc& doc, int kind, CTrack* track = nullptr);
    ~CChildWindow() override;
    CChildWindow(const CChildWindow&) = delete;
    CChildWindow& operator=(const CChildWindow&) = delete;

    QWidget* GetWidget() const { return m_widget; }
    CZAVDoc& GetDocument() const { return m_doc; }
    int GetWindowKind() const { return m_kind; }
    // The track shown by a kind 1 window; nullptr for kind 0.
    CTrack* GetTrack() const { return m_track; }

    // The display settings (bit value 1: font or colours) or the song's
    // contents (bit value 2) changed. The base re-applies the layout for bit 1
    // and returns whether it did.
    virtual bool OnSettingsChanged(int flags);
    // Recomputes the layout from the current font metrics and repaints.
    virtual void RecalcLayout();
    // Closes and destroys the window now (it leaves the window list).
    virtual void DestroyWindow();
    // Shows a measure (from 0) from its first line; a window without
    // measures ignores it. The track sheet calls it after OpenWindow.
    virtual void GoToMeasure(int32_t) {}
    // Shows, raises and activates the window.
    void Activate();

private:
    QWidget* m_widget;
    CZAVDoc& m_doc;
    int m_kind;
    CTrack* m_track;
};
