#include "recovery/CrashReport.h"

#include "model/CSong.h"
#include "model/TempFiles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "zavcrashXXXXXX").string();
        m_dir = ::mkdtemp(tmpl.data());
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST(CrashReportName, IsTheUtcTimeAndTheProcess) {
    EXPECT_EQ(CrashReport::FileName(0, 1), "crash-19700101-000000-1.log");
    EXPECT_EQ(CrashReport::FileName(951782400 + 86399, 77), "crash-20000229-235959-77.log");
    EXPECT_EQ(CrashReport::FileName(1797142000, 4321), "crash-20261213-060640-4321.log");
}

TEST_F(CrashReportTest, ACrashWritesItsReportThenEndsByTheSignalAndIsToldOnce) {
    for (const int sig : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(sig);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CrashReport::Install(m_dir, "9.9");
            CrashReport::SetLastStatus("最後のメッセージ");
            if (sig == SIGSEGV)
                ::raise(SIGSEGV);
            else
                ::abort();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
    }
    const std::vector<fs::path> reports = CrashReport::TakeUntold(m_dir);
    ASSERT_EQ(reports.size(), 2u);
    std::string all;
    for (const auto& report : reports)
        all += testutil::ReadWholeFile(report);
    EXPECT_NE(all.find("signal: 11 (SIGSEGV)"), std::string::npos) << all;
    EXPECT_NE(all.find("signal: 6 (SIGABRT)"), std::string::npos) << all;
    EXPECT_NE(all.find("version: 9.9"), std::string::npos);
    EXPECT_NE(all.find("last status: 最後のメッセージ\n"), std::string::npos);
    EXPECT_NE(all.find("backtrace:\n"), std::string::npos);
    EXPECT_NE(all.find("test_recovery"), std::string::npos) << "a frame of the program";
    EXPECT_TRUE(CrashReport::TakeUntold(m_dir).empty());
}

TEST_F(CrashReportTest, TheLastStatusIsCutWithoutSplittingACharacter) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CrashReport::Install(m_dir, "1");
        std::string text;
        while (text.size() < 3000)
            text += "あ"; // three bytes each
        CrashReport::SetLastStatus(text);
        ::raise(SIGBUS);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::vector<fs::path> reports = CrashReport::TakeUntold(m_dir);
    ASSERT_EQ(reports.size(), 1u);
    const std::string text = testutil::ReadWholeFile(reports[0]);
    const std::size_t at = text.find("last status: ") + 13;
    const std::size_t end = text.find('\n', at);
    EXPECT_EQ((end - at) % 3, 0u);
    EXPECT_GT(end - at, 900u);
}

TEST_F(CrashReportTest, SignalCleanupRemovesTheWorkFoldersOfTheProcess) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TempFiles::InstallSignalCleanup();
        CSong song;
        song.New(); // track files in the folder
        const std::string dir = song.GetTempDir().string() + "\n";
        (void)!::write(fds[1], dir.data(), dir.size());
        for (;;)
            ::pause();
    }
    ::close(fds[1]);
    char buf[4096] = {};
    std::size_t got = 0;
    while (got == 0 || buf[got - 1] != '\n') {
        const ssize_t n = ::read(fds[0], buf + got, sizeof buf - 1 - got);
        ASSERT_GT(n, 0);
        got += static_cast<std::size_t>(n);
    }
    ::close(fds[0]);
    const fs::path dir(std::string(buf, got - 1));
    EXPECT_FALSE(fs::is_empty(dir));
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_FALSE(fs::exists(dir));
}

} // namespace
