/*
 * Tests CReplaceFile, which writes a file through a temporary file and replaces the target only on
 * Commit, and how it treats targets that are not regular files. Replace follows the order the
 * class needs: Open, write to GetFd, then Commit. It returns GetError's text, or an empty string
 * on success. Each test gets a fresh folder from mkdtemp, and Names lists its entries sorted, so
 * any leftover temporary file shows up in the comparison. The first test runs for both settings of
 * Options::unnamedTemp.
 */
#include "FileNodes.h"
#include "TestFiles.h"

#include "util/CReplaceFile.h"
#include "util/RegularFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CReplaceFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer.
        std::string pattern = (fs::temp_directory_path() / "zavreplaceXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static bool WriteAll(int fd, const std::string& text) {
        // Only a single write call is made, so a short write counts as a failure.
        return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // Opens `target`, writes `text` and commits; the error, or "" when it worked.
    static std::string Replace(const fs::path& target, const std::string& text,
                               CReplaceFile::Options options = {}) {
        CReplaceFile file;
        if (!file.Open(target, options))
            return file.GetError();
        // A failed write is reported with errno's text, since CReplaceFile itself never saw the
        // error.
        if (!WriteAll(file.GetFd(), text))
            return std::strerror(errno);
        return file.Commit() ? "" : file.GetError();
    }

    fs::path dir;
};

// Both ways of making the temporary file keep the same promises.
class CReplaceFileBothWays : public CReplaceFileTest, public testing::WithParamInterface<bool> {
protected:
    CReplaceFile::Options Options() const {
        CReplaceFile::Options options;
        options.unnamedTemp = GetParam();
        return options;
    }
};

} // namespace

TEST_P(CReplaceFileBothWays, ReplacesWholeKeepsPermissionsFollowsLinksAndLeavesNoTemporaryFile) {
    // umask can only be read by setting it, so the old mask is set again right away. A new file is
    // expected to get 0666 with the mask's bits cleared.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(Replace(dir / "new", "new", Options()), "");
    EXPECT_EQ(fs::status(dir / "new").permissions() & fs::perms::all, fs::perms(0666 & ~mask));

    std::ofstream(dir / "old") << "old";
    // The target's existing mode 0640 must survive its replacement.
    fs::permissions(dir / "old", fs::perms(0640));
    EXPECT_EQ(Replace(dir / "old", "replaced", Options()), "");
    EXPECT_EQ(testutil::ReadWholeFile(dir / "old"), "replaced");
    EXPECT_EQ(fs::status(dir / "old").permissions() & fs::perms::all, fs::perms(0640));

    // Writing through the link changes the file it points to, and the link itself stays a link.
    fs::create_symlink("old", dir / "link");
    EXPECT_EQ(Replace(dir / "link", "through", Options()), "");
    EXPECT_EQ(testutil::KindOf(dir / "link"), S_IFLNK);
    EXPECT_EQ(testutil::ReadWholeFile(dir / "old"), "through");

    // A 254-byte name, close to the usual 255-byte limit on a name, must still be replaceable.
    const std::string longest(254, 'n');
    EXPECT_EQ(Replace(dir / longest, "long", Options()), "");
    EXPECT_EQ(testutil::ReadWholeFile(dir / longest), "long");

    {
        // This object is destroyed without Commit. The target keeps its previous text, and no
        // extra entry remains in the folder.
        CReplaceFile abandoned;
        ASSERT_TRUE(abandoned.Open(dir / "old", Options()));
        ASSERT_TRUE(WriteAll(abandoned.GetFd(), "lost"));
    }
    EXPECT_EQ(testutil::ReadWholeFile(dir / "old"), "through");
    EXPECT_EQ(Names(), (std::vector<std::string>{"link", "new", longest, "old"}));
}

// The parameter's value is turned into a readable name for each test.
INSTANTIATE_TEST_SUITE_P(Temporary, CReplaceFileBothWays, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

// A save killed half way must leave nothing that no later run would clean.
TEST_F(CReplaceFileTest, AKilledWriteLeavesOnlyTheOldFile) {
    const fs::path target = dir / "song.mid";
    std::ofstream(target) << "old";
    // The child opens the file, writes four 1 MiB blocks and then kills itself. RunInChild reports
    // the signal as its negative number.
    const int status = testutil::RunInChild([&] {
        CReplaceFile file;
        if (!file.Open(target))
            return 1;
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 4; ++i)
            WriteAll(file.GetFd(), block);
        std::raise(SIGKILL);
        return 2;
    });
    EXPECT_EQ(status, -SIGKILL);
    // After the kill, the folder holds only the target, still with its old text.
    EXPECT_EQ(Names(), (std::vector<std::string>{"song.mid"}));
    EXPECT_EQ(testutil::ReadWholeFile(target), "old");
}

// A device or a FIFO is written straight and stays what it was; a link that
// loops and any other kind of file are refused, never replaced by a file.
TEST_F(CReplaceFileTest, TargetsThatAreNoRegularFileAreNeverReplaced) {
    ASSERT_TRUE(testutil::MakeFifo(dir / "fifo"));
    const bool devices = testutil::MakeCharDevice(dir / "null", 1, 3) &&
                         testutil::MakeCharDevice(dir / "full", 1, 7);
    const int sock = testutil::MakeSocket(dir / "sock");
    fs::create_symlink("loop", dir / "loop");
    fs::create_directory(dir / "folder");

    // The FIFO has a reader: the write reaches it.
    const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(Replace(dir / "fifo", "through the fifo"), "");
    char got[64] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 16);
    EXPECT_STREQ(got, "through the fifo");
    ::close(reader);

    struct Case {
        const char* name;
        std::string error; // "" for success
        mode_t kind;
    };
    // A looping link and a folder are refused, each with its own message. A socket is refused as
    // not a regular file. One character device accepts the data and the other fails with ENOSPC.
    // Each node keeps its kind.
    std::vector<Case> cases = {
        {"loop",
         "ファイルに書き込めません: " + (dir / "loop").string() + ": " + std::strerror(ELOOP),
         S_IFLNK},
        {"folder", "保存先がフォルダです: " + (dir / "folder").string(), S_IFDIR},
    };
    if (sock >= 0)
        cases.push_back({"sock",
                         "ファイルに書き込めません: " + (dir / "sock").string() + ": " +
                             RegularFile::kNotRegular,
                         S_IFSOCK});
    if (devices) {
        cases.push_back({"null", "", S_IFCHR});
        cases.push_back({"full", std::strerror(ENOSPC), S_IFCHR});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(Replace(dir / c.name, "data"), c.error) << c.name;
        EXPECT_EQ(testutil::KindOf(dir / c.name), c.kind) << c.name;
    }
    if (sock >= 0)
        ::close(sock);
    // Nobody reads the FIFO: the editor is told at once instead of waiting.
    const int status = testutil::RunInChild([&] {
        const std::string error = Replace(dir / "fifo", "data");
        return error.ends_with("読み出すプロセスがありません") ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(testutil::KindOf(dir / "fifo"), S_IFIFO);
    // Only the nodes made for the test remain, with no temporary file among them.
    std::vector<std::string> expected = {"fifo", "folder", "loop"};
    for (const Case& c : cases)
        if (c.kind == S_IFSOCK || c.kind == S_IFCHR)
            expected.push_back(c.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
}

// "/dev/stdout" when the output goes into a pipe: a link to /proc/self/fd/1.
TEST_F(CReplaceFileTest, ALinkToAPipeIsWrittenStraight) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The link points at the pipe's write end through /proc/self/fd.
    fs::create_symlink("/proc/self/fd/" + std::to_string(pipeFds[1]), dir / "stdout");
    EXPECT_EQ(Replace(dir / "stdout", "to the pipe"), "");
    ::close(pipeFds[1]);
    char got[32] = {};
    // All 11 bytes reach the pipe, so the link was written straight rather than replaced.
    EXPECT_EQ(::read(pipeFds[0], got, sizeof got), 11);
    EXPECT_STREQ(got, "to the pipe");
    ::close(pipeFds[0]);
    EXPECT_EQ(testutil::KindOf(dir / "stdout"), S_IFLNK);
}
