#pragma once

#include "midi/CMidiDevList.h"

#include <QString>

#include <functional>
#include <string>

class QWidget;

// What the MIDI dialogs ask of the outside, so that tests can answer without
// modal boxes and the application can route message boxes through its own
// asker. An empty member falls back to the plain Qt box or the real system.
struct MidiDlgHooks {
    // A Yes/No question with the question icon, No the default; true for Yes.
    std::function<bool(QWidget* parent, const QString& text, const QString& caption)> ask;
    // A plain message box with an OK button.
    std::function<void(QWidget* parent, const QString& text, const QString& caption)> inform;
    // A fresh snapshot of the devices.
    std::function<CMidiDevList()> listDevices;
    // Runs "出力デバイス変更" for a port row (or the default output when
    // portEditable is off); true for OK with port and name changed.
    std::function<bool(QWidget* parent, bool portEditable, int& port, std::string& name)> editPort;

    bool Ask(QWidget* parent, const QString& text, const QString& caption) const;
    void Inform(QWidget* parent, const QString& text, const QString& caption) const;
    CMidiDevList ListDevices() const;
    bool EditPort(QWidget* parent, bool portEditable, int& port, std::string& name) const;
};
