#pragma once

#include <cstdint>

class CTrack;
class QWidget;

// The score view as its owner holds it. The owner (the event list window)
// cannot include the score view's folder, so it makes the view through
// CWindowContext::makeNoteView and deletes it through this interface. UI
// thread only.
class CScoreView {
public:
    virtual ~CScoreView() = default;
    // The owner's cursor time (ticks); the view redraws from its measure,
    // also when the tick is the same (the track's key shift may have changed).
    virtual void SetPosition(uint32_t tick) = 0;
};

// What the score view needs of the event list window it belongs to. The event
// list window implements it, so the view does not depend on its internals.
class CNoteViewOwner {
public:
    // The owner's top-level window: the view's parent, the source of its
    // caption and place, and the window a click or key in the view activates.
    virtual QWidget* GetNoteViewOwnerWindow() = 0;
    // The track shown; the owner holds it open for as long as the view lives.
    virtual CTrack* GetNoteViewTrack() = 0;
    // The view is being destroyed (closed by the user or deleted): forget it.
    virtual void OnNoteViewDestroyed(CScoreView* view) = 0;

protected:
    ~CNoteViewOwner() = default;
};
