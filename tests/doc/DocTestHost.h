#pragma once

// A document host for tests and benchmarks that run a CZAVDoc without the
// application: no recent files, no file prompts, no step-entry target; the
// status bar's messages are kept for the test to read.
#include "doc/CDocHost.h"

#include <QString>

#include <vector>

class StatusHost : public CDocHost {
public:
    void AddToRecentFileList(const QString&) override {}
    QString PromptFileName(QWidget*, const CAsker::FileRequest&) override { return {}; }
    void ShowStatusMessage(const QString& text) override { status.push_back(text); }
    CChildWindow* GetStepEntryTarget() const override { return nullptr; }
    void SetStepEntryTarget(CChildWindow*) override {}

    std::vector<QString> status;
};
