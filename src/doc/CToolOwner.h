#pragma once

#include "model/CEditRange.h"

#include <cstddef>
#include <vector>

class QWidget;

// What a tool dialog needs of the window that opened it (the track sheet):
// its window, for placement and as the dialog's parent, and the edit range
// (asked at every action). The sheet implements
// it, so the tool dialogs do not depend on the sheet's internals.
class CToolOwner {
public:
    virtual ~CToolOwner() = default;
    virtual QWidget* GetToolOwnerWindow() = 0;
    virtual CEditRange GetEditRange() const = 0;
    // A window that selects notes (the piano roll) gives its track and the
    // chosen notes (indices into the open track, ascending): the tools that
    // work on notes take those instead of the edit range.
    virtual bool GetNoteSelection(int& /*track*/, std::vector<std::size_t>& /*notes*/) const {
        return false;
    }
};
