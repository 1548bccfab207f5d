#pragma once

#include "ui/CCommandTarget.h"

#include <cstdint>

class CTrack;
class CZAVDoc;
class QWidget;

// A separate top-level window that belongs to the song: an event list window
// (window kind 1, one per track), a piano roll (kind 2, one per track) or the
// time signature window (kind 0). It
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
    // Every kind but the time signature window shows one track.
    enum Kind { kTimeSigWindow = 0, kTrackWindow = 1, kPianoRollWindow = 2 };

    // `widget` is the window itself (passed as `this` by the derived class).
    CChildWindow(QWidget* widget, CZAVDoc& doc, int kind, CTrack* track = nullptr);
    ~CChildWindow() override;
    CChildWindow(const CChildWindow&) = delete;
    CChildWindow& operator=(const CChildWindow&) = delete;

    QWidget* GetWidget() const { return m_widget; }
    CZAVDoc& GetDocument() const { return m_doc; }
    int GetWindowKind() const { return m_kind; }
    // The track shown by a kind 1 or 2 window; nullptr for kind 0.
    CTrack* GetTrack() const { return m_track; }

    // The display settings (bit value 1: font or colours) or the song's
    // contents (bit value 2) changed. The base re-applies the layout for bit 1
    // and returns whether it did.
    virtual bool OnSettingsChanged(int flags);
    // Recomputes the layout from the current font metrics and repaints.
    virtual void RecalcLayout();
    // Shows the first line of a measure at the top of the page (the track
    // sheet opens a window at the measure double-clicked). The base shows
    // nothing.
    virtual void GoToMeasure(int32_t measure);
    // Closes and destroys the window now (it leaves the window list).
    virtual void DestroyWindow();
    // Shows, raises and activates the window.
    void Activate();

private:
    QWidget* m_widget;
    CZAVDoc& m_doc;
    int m_kind;
    CTrack* m_track;
};
