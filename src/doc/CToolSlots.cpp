/*
 * Keeps at most one modeless tool dialog per command id, made by factories that all instances
 * share. Open dialogs sit in a map of QPointer, so a dialog that deletes itself reads back as null
 * and Find reports its slot as empty. Toggle, CloseAll and the destructor delete whatever is still
 * open. News of an edit range change reaches the dialogs by slot name through Qt's meta-object
 * system, so they need no common base class.
 */
#include "doc/CToolSlots.h"

#include "doc/CToolOwner.h"

#include <QMetaObject>

CToolSlots::~CToolSlots() {
    CloseAll();
}

std::map<int, CToolSlots::Factory>& CToolSlots::Factories() {
    static std::map<int, Factory> factories;
    return factories;
}

void CToolSlots::SetFactory(int command, Factory factory) {
    Factories()[command] = std::move(factory);
}

bool CToolSlots::HasFactory(int command) {
    const auto it = Factories().find(command);
    return it != Factories().end() && it->second;
}

QWidget* CToolSlots::Find(int command) const {
    const auto it = m_open.find(command);
    return it == m_open.end() ? nullptr : it->second.data();
}

QWidget* CToolSlots::Toggle(int command) {
    if (QWidget* open = Find(command)) {
        delete open;
        m_open.erase(command);
        return nullptr;
    }
    if (!HasFactory(command))
        return nullptr;
    QWidget* dialog = Factories()[command](m_owner, command);
    if (!dialog)
        return nullptr;
    m_open[command] = dialog;
    if (QWidget* window = m_owner.GetToolOwnerWindow()) {
        const QRect frame = window->frameGeometry();
        // With the owner frame at x 100 and width 800, the dialog's left edge lands at (100 + 800)
        // / 2 = 450.
        dialog->move((frame.x() + frame.width()) / 2, (frame.y() + frame.height()) / 2);
    }
    dialog->show();
    return dialog;
}

void CToolSlots::CloseAll() {
    for (auto& [command, dialog] : m_open)
        delete dialog.data();
    m_open.clear();
}

void CToolSlots::EditRangeChanged() {
    for (auto& [command, dialog] : m_open)
        if (dialog && dialog->metaObject()->indexOfMethod("OnEditRangeChanged()") >= 0)
            QMetaObject::invokeMethod(dialog.data(), "OnEditRangeChanged");
}
