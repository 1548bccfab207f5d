#pragma once

#include "ui/CAsker.h"

#include <QString>

class CChildWindow;
class QWidget;

// What the document needs from the application that holds it: the recent
// file list, file dialogs, the status bar, and the window that takes step
// entry from MIDI input. The application implements it; tests may too.
class CDocHost {
public:
    virtual ~CDocHost() = default;

    virtual void AddToRecentFileList(const QString& path) = 0;
    // Returns the chosen path, or an empty text for cancel.
    virtual QString PromptFileName(QWidget* parent, const CAsker::FileRequest& request) = 0;
    // A message in the status bar's message pane.
    virtual void ShowStatusMessage(const QString& text) = 0;
    // The event list window that was activated last; cleared on New and Open
    // and when that window goes.
    virtual CChildWindow* GetStepEntryTarget() const = 0;
    virtual void SetStepEntryTarget(CChildWindow* window) = 0;

protected:
    CDocHost() = default;
    CDocHost(const CDocHost&) = default;
    CDocHost& operator=(const CDocHost&) = default;
};
