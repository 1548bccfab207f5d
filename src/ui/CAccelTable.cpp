/*
 * Maps keys with an exact modifier set to commands and hands matches to the router. Lookup masks
 * the event's modifiers to Shift, Ctrl and Alt and returns the first matching entry's command,
 * with 0 for none; Dispatch posts that command. Without filters one table by another, and
 * InstallShortcuts makes one QShortcut per entry that posts the command for the window.
 */
#include "ui/CAccelTable.h"

#include "ui/CCommandRouter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace {
// Only these modifiers take part in a match; the keypad and meta flags are dropped.
constexpr Qt::KeyboardModifiers kTableModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
}

int CAccelTable::Lookup(int key, Qt::KeyboardModifiers modifiers) const {
    // With the mask, Ctrl plus the keypad flag on a key still matches an entry for Ctrl alone.
    modifiers &= kTableModifiers;
    for (const Entry& e : m_entries)
        if (e.key == key && e.modifiers == modifiers)
            return e.command;
    // 0 means "no command", so an entry with command 0 cannot be told apart from a miss.
    return 0;
}

int CAccelTable::Lookup(const QKeyEvent* event) const {
    return Lookup(event->key(), event->modifiers());
}

bool CAccelTable::Dispatch(const QKeyEvent* event, CCommandRouter& router, QWidget* window) const {
    const int command = Lookup(event);
    if (command == 0)
        return false;
    router.Post(command, window);
    return true;
}

// Entries are compared by key and modifiers only; a different command for the same key still
// removes the entry.
CAccelTable CAccelTable::Without(const CAccelTable& other) const {
    CAccelTable out;
    for (const Entry& e : m_entries)
        if (other.Lookup(e.key, e.modifiers) == 0)
            out.m_entries.push_back(e);
    return out;
}

void CAccelTable::InstallShortcuts(QWidget* window, CCommandRouter& router,
                                   Qt::ShortcutContext context) const {
    for (const Entry& e : m_entries) {
        // The shortcut is a child of `window` and is deleted with it.
        auto* shortcut =
            new QShortcut(QKeySequence(QKeyCombination(e.modifiers, Qt::Key(e.key))), window);
        shortcut->setContext(context);
        // The guarded pointer reads as null once the window is gone, and that null is what reaches
        // the router then.
        QPointer<QWidget> origin(window);
        const int command = e.command;
        // The router is the connection's context, so the connection ends when the router is
        // destroyed.
        QObject::connect(shortcut, &QShortcut::activated, &router, [&router, command, origin] {
            // A menu bar that kept the focus after its menu was closed with
            // Escape gives it back, as it would had the command come from it.
            if (auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget());
                bar && origin && bar->window() == origin)
                origin->setFocus(Qt::ShortcutFocusReason);
            router.Post(command, origin);
        });
    }
}
