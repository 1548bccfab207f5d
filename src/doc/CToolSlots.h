#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class CToolOwner;

// The slots of the modeless tool dialogs, one per command: the command opens
// its dialog, or closes it when it is open. A dialog that closes itself
// (deleted) empties its slot. The owner (the track sheet) keeps one of these;
// the dialogs come from factories the application registers, so the owner
// needs no tool dialog's header. UI thread only.
class CToolSlots {
public:
    // Makes the dialog of a command, parented to the owner's window (it is
    // placed and shown by the slots).
    using Factory = std::function<QWidget*(CToolOwner& owner, int command)>;

    explicit CToolSlots(CToolOwner& owner) : m_owner(owner) {}
    // Closes the open dialogs with their owner.
    ~CToolSlots();
    CToolSlots(const CToolSlots&) = delete;
    CToolSlots& operator=(const CToolSlots&) = delete;

    // Factories are shared by every owner; registered once at start-up.
    static void SetFactory(int command, Factory factory);
    static bool HasFactory(int command);

    // Opens the command's dialog (its top-left at half the owner window's
    // right and bottom screen coordinates), or closes it when open. Returns
    // the dialog now open, or nullptr.
    QWidget* Toggle(int command);
    QWidget* Find(int command) const;
    bool IsOpen(int command) const { return Find(command) != nullptr; }
    void CloseAll();
    // Tells the open dialogs that the edit range changed: each dialog that
    // has a slot OnEditRangeChanged() gets it called.
    void EditRangeChanged();

private:
    static std::map<int, Factory>& Factories();

    CToolOwner& m_owner;
    std::map<int, QPointer<QWidget>> m_open;
};
