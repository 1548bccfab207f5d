#include "ui/CAccelTable.h"

#include "ui/CCommandRouter.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace {
constexpr Qt::KeyboardModifiers kTableModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
}

int CAccelTable::Lookup(int key, Qt::KeyboardModifiers modifiers) const {
    modifiers &= kTableModifiers;
    for (const Entry& e : m_entries)
        if (e.key == key && e.modifiers == modifiers)
            return e.command;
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

void CAccelTable::InstallShortcuts(QWidget* window, CCommandRouter& router) const {
    for (const Entry& e : m_entries) {
        auto* shortcut =
            new QShortcut(QKeySequence(QKeyCombination(e.modifiers, Qt::Key(e.key))), window);
        shortcut->setContext(Qt::WindowShortcut);
        QPointer<QWidget> origin(window);
        const int command = e.command;
        QObject::connect(shortcut, &QShortcut::activated, &router,
                         [&router, command, origin] { router.Post(command, origin); });
    }
}
