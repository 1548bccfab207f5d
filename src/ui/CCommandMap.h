#pragma once

#include "ui/CCmdUI.h"

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

class CCommandTarget;

// The static command table of one class: for a command id (or a range of ids)
// a handler and/or an update handler. A derived class's map names its base
// class's map, which is searched after its own entries.
//
//   const CCommandMap& CZAVDoc::GetCommandMap() const {
//       static const CCommandMap map{{
//           {ID_LOG_OUTPUT, &CZAVDoc::OnLogOutput, &CZAVDoc::OnUpdateLogOutput},
//           {ID_FILE_SAVE, &CZAVDoc::OnFileSave},
//       }};
//       return map;
//   }
class CCommandMap {
public:
    using Handler = std::function<void(CCommandTarget&, int id)>;
    using Updater = std::function<void(CCommandTarget&, CCmdUI&)>;

    struct Entry {
        int first;
        int last;
        Handler handler; // empty: an update handler only
        Updater update;  // empty: enabled whenever the handler is found

        // One id, a handler without arguments, an optional update handler.
        template <class T>
        Entry(int id, void (T::*fn)(), std::type_identity_t<void (T::*)(CCmdUI&)> upd = nullptr)
            : first(id), last(id), handler(Bind(fn)), update(BindUpdate(upd)) {}
        // A range of ids, a handler that is given the id.
        template <class T>
        Entry(int firstId, int lastId, void (T::*fn)(int),
              std::type_identity_t<void (T::*)(CCmdUI&)> upd = nullptr)
            : first(firstId), last(lastId), handler(Bind(fn)), update(BindUpdate(upd)) {}
        // An update handler without a command handler (status-bar panes, or a
        // class that decides the state of a command handled further on).
        template <class T>
        Entry(int id, std::nullptr_t, void (T::*upd)(CCmdUI&))
            : first(id), last(id), update(BindUpdate(upd)) {}
        template <class T>
        Entry(int firstId, int lastId, std::nullptr_t, void (T::*upd)(CCmdUI&))
            : first(firstId), last(lastId), update(BindUpdate(upd)) {}

    private:
        template <class T> static Handler Bind(void (T::*fn)()) {
            return [fn](CCommandTarget& t, int) { (static_cast<T&>(t).*fn)(); };
        }
        template <class T> static Handler Bind(void (T::*fn)(int)) {
            return [fn](CCommandTarget& t, int id) { (static_cast<T&>(t).*fn)(id); };
        }
        template <class T> static Updater BindUpdate(void (T::*upd)(CCmdUI&)) {
            if (!upd)
                return {};
            return [upd](CCommandTarget& t, CCmdUI& ui) { (static_cast<T&>(t).*upd)(ui); };
        }
    };

    CCommandMap() = default;
    CCommandMap(std::initializer_list<Entry> entries, const CCommandMap* base = nullptr)
        : m_entries(entries), m_base(base) {}

    // The first entry for `id` with a command handler, or with an update
    // handler; nullptr when neither this map nor its bases have one.
    const Entry* FindHandler(int id) const;
    const Entry* FindUpdate(int id) const;

private:
    template <class Pred> const Entry* Find(int id, Pred has) const;

    std::vector<Entry> m_entries;
    const CCommandMap* m_base = nullptr;
};
