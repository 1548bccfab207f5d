#pragma once

// A view of the document (the track sheet): it registers with
// CZAVDoc::AddView and repaints what the hints of UpdateAllViews name.
class CDocView {
public:
    virtual ~CDocView() = default;

    // A document change made by `sender` (nullptr: not a view). Hint
    // 0x8000 | track: that track's cells; anything else: everything.
    virtual void OnUpdate(CDocView* sender, int hint) = 0;

protected:
    CDocView() = default;
    CDocView(const CDocView&) = default;
    CDocView& operator=(const CDocView&) = default;
};
