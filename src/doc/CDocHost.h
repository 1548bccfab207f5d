#pragma once

#include "ui/CAsker.h"
#include "ui/FileName.h"

#include <QString>

#include <filesystem>

class CChildWindow;
class QWidget;

// What the document needs from the application that holds it: the recent
// file list, file dialogs, the status bar, and the window that takes step
// entry from MIDI input. The application implements it; tests may too.
class CDocHost {
public:
    virtual ~CDocHost() = default;

    virtual void AddToRecentFileList(const QString& path) = 0;
    // The same with the name as the system has it (bytes that need not be
    // valid UTF-8); a host that keeps names as text takes the shown name.
    virtual void AddToRecentFile(const std::filesystem::path& path) {
        AddToRecentFileList(FileName::ToDisplay(path));
    }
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
