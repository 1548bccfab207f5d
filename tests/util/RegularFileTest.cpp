/*
 * Tests RegularFile::ReadAtMost, which reads up to a byte limit from a path and reports failure in
 * its error string. A regular file gives its bytes. A FIFO, a link to one, a device or a socket
 * give kNotRegular, while a folder or a missing path give the system's error text. Each case runs
 * in a child process, and exit status 0 means the result, the error and the bytes all matched.
 */
#include "FileNodes.h"

#include "util/RegularFile.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

// Nothing that is not a regular file is opened in a way that could wait: a
// FIFO without a writer would hold the caller forever.
TEST(RegularFileTest, OnlyRegularFilesOpenAndNothingWaits) {
    std::string pattern = (fs::temp_directory_path() / "zavregularXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    std::ofstream(dir / "file") << "bytes";
    ASSERT_TRUE(testutil::MakeFifo(dir / "fifo"));
    fs::create_symlink("fifo", dir / "to-fifo");
    const int sock = testutil::MakeSocket(dir / "sock");

    struct Case {
        fs::path path;
        std::string error;
    };
    std::vector<Case> cases = {
        {dir / "file", ""},
        {dir / "fifo", RegularFile::kNotRegular},
        {dir / "to-fifo", RegularFile::kNotRegular},
        {"/dev/zero", RegularFile::kNotRegular},
        {dir, std::strerror(EISDIR)},
        {dir / "missing", std::strerror(ENOENT)},
    };
    if (sock >= 0)
        cases.push_back({dir / "sock", RegularFile::kNotRegular});
    for (const Case& c : cases) {
        const int status = testutil::RunInChild([&] {
            std::string bytes, error;
            const bool read = RegularFile::ReadAtMost(c.path, 100, bytes, error);
            // On failure the byte buffer must stay empty.
            return read == c.error.empty() && error == c.error && bytes == (read ? "bytes" : "")
                       ? 0
                       : 1;
        });
        EXPECT_EQ(status, 0) << c.path;
    }
    if (sock >= 0)
        ::close(sock);
    fs::remove_all(dir);
}
