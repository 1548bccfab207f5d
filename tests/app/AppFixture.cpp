/*
 * Gives each test its own temporary folder whose "config" subfolder is exported as ZAV_CONFIG_DIR,
 * then builds the application with hooks that record every message box and file dialog request and
 * answer them from the fixture's fields. SetUp must run before Start or StartWithFile. TearDown
 * destroys the application before it unsets the variable and deletes the folder.
 */
#include "AppFixture.h"

#include "app/CMainFrame.h"

#include <QApplication>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

void AppFixture::SetUp() {
    std::string tmpl = (fs::temp_directory_path() / "zavappXXXXXX").string();
    // mkdtemp fills in the XXXXXX of the template inside the string's own buffer and creates that
    // uniquely named folder.
    m_tempDir = ::mkdtemp(tmpl.data());
    m_configDir = m_tempDir / "config";
    fs::create_directories(m_configDir);
    qputenv("ZAV_CONFIG_DIR", QByteArray::fromStdString(m_configDir.string()));
}

void AppFixture::TearDown() {
    // Destroying the application first means the folder still exists while it shuts down.
    m_app.reset();
    qunsetenv("ZAV_CONFIG_DIR");
    std::error_code ec;
    // The error_code overload means a folder that cannot be removed is left behind rather than
    // throwing out of TearDown.
    fs::remove_all(m_tempDir, ec);
}

CZAVApp& AppFixture::Start(const QStringList& arguments) {
    MakeApp();
    EXPECT_TRUE(m_app->InitInstance(arguments));
    // Lets the events queued during start-up, such as showing the window, be handled before the
    // test inspects anything.
    QApplication::processEvents();
    return *m_app;
}

CZAVApp& AppFixture::StartWithFile(const std::filesystem::path& file) {
    MakeApp();
    EXPECT_TRUE(m_app->InitInstanceWithFile(file));
    QApplication::processEvents();
    return *m_app;
}

void AppFixture::MakeApp() {
    m_app = std::make_unique<CZAVApp>();
    m_app->SetMessageHook([this](const CZAVApp::MessageRequest& r) {
        m_messages.push_back(r);
        // m_answer is read at each call, so a test may change it between steps.
        return m_answer;
    });
    m_app->SetFileHook([this](const CZAVApp::FileRequest& r) {
        m_fileRequests.push_back(r);
        // With no m_fileAnswer set every dialog returns an empty string, which the fixture treats
        // as a cancel.
        return m_fileAnswer ? m_fileAnswer(r) : QString();
    });
}

void AppFixture::Quit() {
    // Goes through the frame's normal close handling; the application is destroyed afterwards even
    // if that close was refused.
    if (m_app && m_app->GetMainFrame())
        m_app->GetMainFrame()->close();
    QApplication::processEvents();
    m_app.reset();
}

void AppFixture::WriteConfig(const char* name, const std::string& text) const {
    std::ofstream out(m_configDir / name, std::ios::binary);
    out << text;
}
