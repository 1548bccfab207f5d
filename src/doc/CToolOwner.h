#pragma once

#include "model/CEditRange.h"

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
};
