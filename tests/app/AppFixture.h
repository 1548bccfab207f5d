#pragma once

#include "app/CZAVApp.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A fresh application per test with its own settings folder (ZAV_CONFIG_DIR)
// and answers for every message box and file dialog.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the application (main window shown offscreen).
    CZAVApp& Start(const QStringList& arguments = {});
    // The same with a file name as the command line gives it (bytes).
    CZAVApp& StartWithFile(const std::filesystem::path& file);
    // Ends it as closing the main window would, then destroys it.
    void Quit();

    std::filesystem::path ConfigPath(const char* name) const { return m_configDir / name; }
    std::filesystem::path TempPath(const std::string& name) const { return m_tempDir / name; }
    void WriteConfig(const char* name, const std::string& text) const;
    void MakeApp();

    std::unique_ptr<CZAVApp> m_app;
    std::filesystem::path m_configDir;
    std::filesystem::path m_tempDir;
    // Every message box shown, and the button each answers with.
    std::vector<CZAVApp::MessageRequest> m_messages;
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
    // What the file dialogs answer (empty: cancel), and what they were asked.
    std::function<QString(const CZAVApp::FileRequest&)> m_fileAnswer;
    std::vector<CZAVApp::FileRequest> m_fileRequests;
};
