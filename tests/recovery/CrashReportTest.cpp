/*
 * Tests crash reporting and shutdown-signal handling by forking children that crash or loop, then
 * checking from the parent what they left on disk and how they ended. Each crash child installs
 * the reporter into the fixture's temporary folder, sets a last status and dies by a signal. The
 * parent waits for it, then collects the reports through TakeUntold, which hands each report out
 * once. The shutdown test links parent and child by a pipe: the child writes its song's work
 * folder and each signal it takes, and the parent sends SIGTERM and checks that the folder is gone
 * once the child dies.
 */
#include "recovery/CrashReport.h"

#include "model/CSong.h"
#include "model/TempFiles.h"
#include "recovery/ShutdownSignals.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the six X characters in place, so the template must be a writable
        // string rather than a literal.
        std::string tmpl = (fs::temp_directory_path() / "zavcrashXXXXXX").string();
        m_dir = ::mkdtemp(tmpl.data());
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST(CrashReportName, IsTheUtcTimeAndTheProcess) {
    // Time 0 is the epoch, so the name reads 19700101-000000; the last field is the process number
    // exactly as passed.
    EXPECT_EQ(CrashReport::FileName(0, 1), "crash-19700101-000000-1.log");
    // 951782400 plus 86399 seconds is the last second of that day, so the expected name checks
    // both a leap day and 23:59:59.
    EXPECT_EQ(CrashReport::FileName(951782400 + 86399, 77), "crash-20000229-235959-77.log");
    EXPECT_EQ(CrashReport::FileName(1797142000, 4321), "crash-20261213-060640-4321.log");
}

TEST_F(CrashReportTest, ACrashWritesItsReportThenEndsByTheSignalAndIsToldOnce) {
    for (const int sig : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(sig);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // Only the child installs the reporter and crashes, so the test process keeps its own
        // signal handling; _exit is never reached when the crash ends the child.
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
        // The handler must let the child end by the original signal rather than by exit, so the
        // parent sees WIFSIGNALED with that same number.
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
    // The backtrace must name a frame inside the test program, not only frames from system
    // libraries.
    EXPECT_NE(all.find("test_recovery"), std::string::npos) << "a frame of the program";
    // A second call finds nothing because each report is handed out only once.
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
    // 13 is the length of "last status: ", so at points to the first byte of the status text.
    const std::size_t at = text.find("last status: ") + 13;
    const std::size_t end = text.find('\n', at);
    // The status was 1000 three-byte characters; a kept length that is a multiple of 3 shows no
    // character was split, and over 900 bytes shows most of it survived.
    EXPECT_EQ((end - at) % 3, 0u);
    EXPECT_GT(end - at, 900u);
}

// A child that makes a song and tells its work folder, then reports each
// shutdown signal it takes from the pipe ("taken N").
pid_t SongChild(bool viaPipe, int out) {
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    // Without the pipe, fd stays -1 and poll is given zero descriptors, so each turn of the loop
    // only sleeps 100 ms.
    const int fd = viaPipe ? ShutdownSignals::Install() : -1;
    if (!viaPipe)
        TempFiles::InstallSignalCleanup();
    CSong song;
    song.New(); // track files in the folder
    std::string line = song.GetTempDir().string() + "\n";
    (void)!::write(out, line.data(), line.size());
    for (;;) {
        // Polled, not pause(): a signal taken before the wait began must
        // still be reported.
        pollfd wait{fd, POLLIN, 0};
        ::poll(&wait, viaPipe ? 1 : 0, 100);
        if (const int sig = viaPipe ? ShutdownSignals::Take(fd) : 0) {
            line = "taken " + std::to_string(sig) + "\n";
            (void)!::write(out, line.data(), line.size());
        }
    }
}

std::string ReadLine(int fd) {
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

TEST_F(CrashReportTest, ShutdownSignalsReachTheLoopAndASecondOneRemovesTheWorkFolders) {
    // zavtool's cleanup ends at the first signal; the editor's pipe takes the
    // first and the second ends a program whose loop is stuck.
    for (const bool viaPipe : {false, true}) {
        SCOPED_TRACE(viaPipe);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = SongChild(viaPipe, fds[1]);
        ASSERT_GE(child, 0);
        ::close(fds[1]);
        // Blocks until the child has made its song and written its work folder path to the pipe.
        const fs::path dir(ReadLine(fds[0]));
        EXPECT_FALSE(fs::is_empty(dir));
        if (viaPipe) {
            ::kill(child, SIGTERM);
            EXPECT_EQ(ReadLine(fds[0]), "taken " + std::to_string(SIGTERM));
            // The first SIGTERM only reaches the loop through the pipe, so the folder must still
            // exist at this point.
            EXPECT_TRUE(fs::exists(dir)) << "the loop ends the program itself";
        }
        ::kill(child, SIGTERM);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(fds[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
        EXPECT_FALSE(fs::exists(dir));
    }
}

} // namespace
