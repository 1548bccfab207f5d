/*
 * Checks SmfFile::Save against real files in a fresh directory. Each test saves a song, compares
 * the file's bytes with what the in-memory writer gives, and counts directory entries to show no
 * temporary file is left. Cases cover new and replaced files, permissions, a failing write, bad
 * paths, a 254-byte name and a symbolic link.
 */
#include "SmfBuilder.h"
#include "SmfTestUtil.h"

#include "../model/ModelTestUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace smftest;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector.
Bytes Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so the bytes are flushed and the file closed at the end of the
// statement.
void Spit(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::size_t Entries(const fs::path& dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

class SmfFileSave : public testing::Test {
protected:
    void SetUp() override {
        song.New();
        // A subdirectory of its own, so that Entries counts only what Save leaves there.
        dir = song.GetTempDir() / "out";
        fs::create_directory(dir);
    }
    CSong song;
    fs::path dir;
};

} // namespace

TEST_F(SmfFileSave, WritesANewFileThatReadsBack) {
    song.GetTrack(1)->SetName("Lead");
    const auto path = dir / "new.mid";
    const auto r = SmfFile::Save(song, path);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Slurp(path), Write(song));
    // A new file's mode is 0666 less the process umask; umask can only be read by setting it, so
    // it is set to 0 and at once restored.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0666 & ~[] {
                  const mode_t m = umask(0);
                  umask(m);
                  return m;
              }()));
    EXPECT_EQ(Entries(dir), 1u);
    CSong back;
    ASSERT_TRUE(SmfFile::Read(path, back).ok);
    EXPECT_EQ(back.GetTrack(1)->GetName(), "Lead");
}

TEST_F(SmfFileSave, ReplacesAnOldFileAndKeepsItsPermissions) {
    const auto path = dir / "old.mid";
    Spit(path, {1, 2, 3});
    fs::permissions(path, fs::perms(0640));
    ASSERT_TRUE(SmfFile::Save(song, path).ok);
    EXPECT_EQ(Slurp(path), Write(song));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0640));
}

TEST_F(SmfFileSave, FailureLeavesTheOldFileAndNoTemporaryFile) {
    const auto path = dir / "keep.mid";
    Spit(path, {1, 2, 3});
    // 0x10000000 is one above 268435455 (0x0FFFFFFF), the largest value four variable-length bytes
    // hold, so the save must fail and name that limit.
    testutil::Fill(song.GetTrack(1), {testutil::Control(0x10000000, 7, 1)});
    const auto r = SmfFile::Save(song, path);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("268435455"), std::string::npos);
    EXPECT_EQ(Slurp(path), (Bytes{1, 2, 3}));
    // The failed save neither touched the old file nor left a temporary beside it.
    EXPECT_EQ(Entries(dir), 1u);
}

TEST_F(SmfFileSave, ReportsWhatFailedAndWhy) {
    const auto missing = SmfFile::Save(song, dir / "no" / "x.mid");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("No such file or directory"), std::string::npos) << missing.error;
    const auto folder = SmfFile::Save(song, dir);
    EXPECT_FALSE(folder.ok);
    EXPECT_FALSE(folder.error.empty());
}

// The temporary file must not be named after the target: ".name.XXXXXX"
// passes the 255-byte limit when the name itself is legal.
TEST_F(SmfFileSave, TakesTheLongestLegalFileName) {
    // 250 + 4 = 254 bytes, just under the 255-byte limit.
    const std::string name = std::string(250, 'a') + ".mid";
    ASSERT_EQ(name.size(), 254u);
    const auto r = SmfFile::Save(song, dir / name);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Slurp(dir / name), Write(song));
    EXPECT_EQ(Entries(dir), 1u);
}

TEST_F(SmfFileSave, FollowsASymbolicLink) {
    const auto real = dir / "real.mid";
    const auto link = dir / "link.mid";
    Spit(real, {1});
    fs::create_symlink(real, link);
    ASSERT_TRUE(SmfFile::Save(song, link).ok);
    // The link itself stays a link; the file it points to gets the new bytes.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Slurp(real), Write(song));
}
