#pragma once

#include <Qt>

#include <initializer_list>
#include <vector>

class CCommandRouter;
class QKeyEvent;
class QWidget;

// A key table: keys with an exact set of modifiers that give a command. The
// main frame's accelerators and the views' key tables are instances; a match
// posts the command through the router, as a menu item would.
class CAccelTable {
public:
    struct Entry {
        int key;                         // Qt::Key
        Qt::KeyboardModifiers modifiers; // exactly these (Shift, Ctrl, Alt)
        int command;
    };

    CAccelTable() = default;
    CAccelTable(std::initializer_list<Entry> entries) : m_entries(entries) {}

    // The command of the key and modifiers, 0 when the table has none.
    int Lookup(int key, Qt::KeyboardModifiers modifiers) const;
    int Lookup(const QKeyEvent* event) const;
    // Posts the command of the event's key to the router for `window`; true
    // when the table had the key.
    bool Dispatch(const QKeyEvent* event, CCommandRouter& router, QWidget* window) const;
    // Makes shortcuts of `window` for every entry, so that the keys work
    // wherever the focus is inside it (before the focused widget sees them).
    // Window shortcuts also serve the window's tool windows; with
    // Qt::WidgetWithChildrenShortcut the focus must be in `window` itself. A
    // key given while the menu bar holds the focus returns it to the window
    // (its focus proxy).
    void InstallShortcuts(QWidget* window, CCommandRouter& router,
                          Qt::ShortcutContext context = Qt::WindowShortcut) const;
    // The entries whose key and modifiers `other` does not have.
    CAccelTable Without(const CAccelTable& other) const;

    const std::vector<Entry>& GetEntries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};
