#pragma once

class QWidget;

// What a tool dialog needs of the window that opened it (the track sheet):
// its window, for placement and as the dialog's parent. The sheet implements
// it, so the tool dialogs do not depend on the sheet's internals.
class CToolOwner {
public:
    virtual ~CToolOwner() = default;
    virtual QWidget* GetToolOwnerWindow() = 0;
};
