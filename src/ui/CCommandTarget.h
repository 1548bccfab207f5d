#pragma once

#include "ui/CCommandMap.h"

class CCmdUI;

// Anything that can handle commands: the application, the main frame, the
// document, the view and the document's child windows. A class lists its
// commands in its static command map (GetCommandMap). A class that contains
// other command targets (a window with an embedded part) may override
// OnCmdMsg/OnUpdateCmdUI to offer the command to them first.
class CCommandTarget {
public:
    virtual ~CCommandTarget() = default;

    // Runs the handler of `id`; false when this target has none.
    virtual bool OnCmdMsg(int id);
    // Runs the update handler of `id` into `ui`; false when this target has
    // none (the router then asks the next target).
    virtual bool OnUpdateCmdUI(CCmdUI& ui);
    // Whether this target has a command handler for `id`.
    virtual bool HasHandler(int id) const;

protected:
    virtual const CCommandMap& GetCommandMap() const;
};
