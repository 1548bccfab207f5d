/*
 * Answers the router from the class's command map: command and update lookups both go through the
 * map and its base maps. A class that does not override GetCommandMap has an empty map and handles
 * nothing.
 */
#include "ui/CCommandTarget.h"

bool CCommandTarget::OnCmdMsg(int id) {
    const CCommandMap::Entry* e = GetCommandMap().FindHandler(id);
    if (!e)
        return false;
    e->handler(*this, id);
    return true;
}

bool CCommandTarget::OnUpdateCmdUI(CCmdUI& ui) {
    const CCommandMap::Entry* e = GetCommandMap().FindUpdate(ui.GetId());
    if (!e)
        return false;
    // FindUpdate returns only entries with an update handler, so `update` is not empty here.
    e->update(*this, ui);
    return true;
}

bool CCommandTarget::HasHandler(int id) const {
    return GetCommandMap().FindHandler(id) != nullptr;
}

const CCommandMap& CCommandTarget::GetCommandMap() const {
    static const CCommandMap empty;
    return empty;
}
