/*
 * Looks up a command id in a class's table and then in each base table in turn, and returns the
 * first entry whose id range holds the id and that has the kind of handler asked for.
 */
#include "ui/CCommandMap.h"

template <class Pred> const CCommandMap::Entry* CCommandMap::Find(int id, Pred has) const {
    for (const CCommandMap* map = this; map; map = map->m_base)
        for (const Entry& e : map->m_entries)
            if (id >= e.first && id <= e.last && has(e))
                return &e;
    return nullptr;
}

const CCommandMap::Entry* CCommandMap::FindHandler(int id) const {
    return Find(id, [](const Entry& e) { return bool(e.handler); });
}

const CCommandMap::Entry* CCommandMap::FindUpdate(int id) const {
    return Find(id, [](const Entry& e) { return bool(e.update); });
}
