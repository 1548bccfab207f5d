/*
 * Tests CIniProfile, an INI profile held in memory. It is read from its file on construction and
 * written back after each change, or once at the end of a Batch. Section and key lookups ignore
 * case, and writes keep the other lines, comments and order. Each test works in its own folder
 * under the temp directory, named by process id and test name and removed afterwards. Read returns
 * the file's whole text.
 */
#include "FileNodes.h"
#include "TestFiles.h"

#include "util/CIniProfile.h"
#include "util/RegularFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CIniProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name in the folder name keep concurrent runs and different tests
        // from sharing files.
        dir = fs::temp_directory_path() /
              ("zav-ini-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        file = dir / "zav.ini";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Read() {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir, file;
};

TEST_F(CIniProfileTest, WritesSectionsAndKeysLiterallyInOrder) {
    CIniProfile ini(file);
    // Spaces and the colon are kept literally, both in the section name and in the value.
    EXPECT_TRUE(ini.WriteString("Midi Device", "NameOut", "FLUID Synth:Synth input port"));
    EXPECT_TRUE(ini.WriteInt("MainWindowPlace", "x", -8));
    EXPECT_TRUE(ini.WriteString("Midi Device", "Port0", "out A"));
    EXPECT_EQ(Read(), "[Midi Device]\nNameOut=FLUID Synth:Synth input port\nPort0=out A\n"
                      "[MainWindowPlace]\nx=-8\n");
    CIniProfile again(file);
    // A lowercase section and key still find the entries, and GetKeys returns the key names as
    // they were written.
    EXPECT_EQ(again.GetString("midi device", "nameout"), "FLUID Synth:Synth input port");
    EXPECT_EQ(again.GetInt("MainWindowPlace", "x", 0), -8);
    EXPECT_EQ(again.GetKeys("Midi Device"), (std::vector<std::string>{"NameOut", "Port0"}));
}

TEST_F(CIniProfileTest, ReplacesDeletesAndKeepsComments) {
    // The file has CRLF line ends, comment lines starting with ';' and '#', spaces around '=', and
    // a quoted value with a trailing space.
    std::ofstream(file) << "; settings\r\n[A]\r\nk=1\r\n# note\r\n\r\n[B]\r\nz = \"quoted\" \r\n";
    CIniProfile ini(file);
    // The quotes and surrounding spaces are removed from the value that is read.
    EXPECT_EQ(ini.GetString("B", "z"), "quoted");
    // Writing "K" replaces the existing "k=1" line and keeps its spelling "k". A new key goes
    // after the section's last line, before its trailing blank line, and every line is written
    // back with LF line ends.
    ini.WriteString("A", "K", "2");
    ini.WriteString("A", "new", "3");
    ini.DeleteSection("b");
    EXPECT_EQ(Read(), "; settings\n[A]\nk=2\n# note\nnew=3\n\n");
    ini.DeleteKey("A", "new");
    EXPECT_FALSE(ini.Find("A", "new"));
}

TEST_F(CIniProfileTest, GarbageReadsAsDefaults) {
    // A value that is not a number, a number followed by text, and a number too large all read as
    // the default. A broken header, a line with no key, and NUL and high bytes must not stop the
    // rest from loading.
    std::string garbage = "[Color]\nPlay=zz\nSolo=12abc\nMute=99999999999999\n[broken\n=x\n";
    garbage += std::string("\0\xff\xfe[\n", 5);
    std::ofstream(file, std::ios::binary) << garbage;
    CIniProfile ini(file);
    EXPECT_EQ(ini.GetInt("Color", "Play", 7), 7);
    EXPECT_EQ(ini.GetInt("Color", "Solo", 7), 7);
    EXPECT_EQ(ini.GetInt("Color", "Mute", 7), 7);
    EXPECT_EQ(ini.GetInt("Nothing", "x", -1), -1);
    EXPECT_EQ(ini.GetString("Nothing", "x", "d"), "d");
}

TEST_F(CIniProfileTest, UnwritableFileIsReported) {
    CIniProfile ini(dir / "missing-dir" / "zav.ini");
    EXPECT_FALSE(ini.WriteString("A", "b", "c"));
    EXPECT_FALSE(ini.GetLastError().empty());
    EXPECT_EQ(ini.GetString("A", "b"), "c"); // kept in memory
}

// Lookups go through an index built when the file is read; it must keep the
// rules a scan had: the first of two equal keys, sections that continue, keys
// written after deletions.
TEST_F(CIniProfileTest, TheIndexKeepsTheLookupRules) {
    CIniProfile ini;
    // [A] and [a] are one section continued after [b]. k and K are equal keys, so the first one,
    // "1", wins.
    ini.Parse("[A]\nk=1\nK=2\n[b]\nx=1\n[a]\nlate=3\n\n");
    EXPECT_EQ(ini.GetString("a", "K"), "1");
    EXPECT_EQ(ini.GetString("A", "LATE"), "3");
    ini.WriteString("A", "k", "first");
    EXPECT_EQ(ini.GetString("A", "k"), "first");
    ini.WriteString("A", "new", "4");
    // DeleteKey removes every key equal to "K" ignoring case, here both k lines. That is why Find
    // for "k" fails afterwards.
    ini.DeleteKey("A", "K");
    EXPECT_FALSE(ini.Find("A", "k"));
    EXPECT_EQ(ini.GetString("A", "new"), "4");
    ini.WriteString("A", "k", "again");
    ini.DeleteSection("B");
    ini.WriteString("C", "y", "5");
    EXPECT_EQ(ini.GetString("A", "late"), "3");
    EXPECT_EQ(ini.GetString("c", "Y"), "5");
    EXPECT_FALSE(ini.Find("B", "x"));
    // The expected text places new=4 and the rewritten k after late=3, drops [b] with its key, and
    // starts a new section C at the end.
    EXPECT_EQ(ini.ToText(), "[A]\nlate=3\nnew=4\nk=again\n\n[C]\ny=5\n");
}

// Inside a Batch, writes succeed in memory without touching the file. Committing the inner batch
// writes nothing, because the outer batch is still open. Only the outer Commit writes the file,
// once.
TEST_F(CIniProfileTest, ABatchWritesTheFileOnceAtItsEnd) {
    CIniProfile ini(file);
    {
        CIniProfile::Batch batch(ini);
        EXPECT_TRUE(ini.WriteInt("A", "x", 1));
        {
            CIniProfile::Batch inner(ini);
            EXPECT_TRUE(ini.WriteInt("A", "y", 2));
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(batch.Commit());
        EXPECT_EQ(Read(), "[A]\nx=1\ny=2\n");
    }
    CIniProfile unwritable(dir / "missing-dir" / "zav.ini");
    CIniProfile::Batch batch(unwritable);
    EXPECT_TRUE(unwritable.WriteInt("A", "x", 1));
    // The write inside the batch reported success, so the failure to save surfaces only when
    // Commit runs, along with the error text.
    EXPECT_FALSE(batch.Commit());
    EXPECT_FALSE(unwritable.GetLastError().empty());
}

// A profile that is a link (to a file kept with the user's other settings)
// stays a link, and no temporary file is left beside it.
TEST_F(CIniProfileTest, WritesFollowALinkAndLeaveNothingBeside) {
    // The link is relative, so it points to real.ini in the same folder.
    std::ofstream(dir / "real.ini") << "[A]\nx=1\n";
    fs::create_symlink("real.ini", file);
    CIniProfile ini(file);
    EXPECT_TRUE(ini.WriteInt("A", "y", 2));
    EXPECT_EQ(testutil::KindOf(file), S_IFLNK);
    EXPECT_EQ(testutil::ReadWholeFile(dir / "real.ini"), "[A]\nx=1\ny=2\n");
    // Exactly two entries remain, the link and real.ini, so no temporary file was left beside
    // them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// A FIFO or a device as the profile is neither waited on (a FIFO without a
// writer holds a reader forever) nor written over.
TEST_F(CIniProfileTest, AProfileThatIsNoRegularFileIsRefusedAndKept) {
    // Each case runs in a child process that reports through its exit status: 0 when loading was
    // refused with the expected reason and the write failed with the path, ": " and the same
    // reason.
    struct Case {
        const char* name;
        bool (*make)(const fs::path&);
        mode_t kind;
        std::string reason;
    };
    const Case cases[] = {
        {"fifo", testutil::MakeFifo, S_IFIFO, RegularFile::kNotRegular},
        {"null", [](const fs::path& p) { return testutil::MakeCharDevice(p, 1, 3); }, S_IFCHR,
         RegularFile::kNotRegular},
        {"folder", [](const fs::path& p) { return fs::create_directory(p); }, S_IFDIR,
         std::strerror(EISDIR)},
    };
    for (const Case& c : cases) {
        const fs::path path = dir / c.name;
        // Creating a device node can fail where it is not allowed, and such cases are skipped.
        if (!c.make(path))
            continue; // no device nodes here
        const int status = testutil::RunInChild([&] {
            CIniProfile ini(path);
            const bool refused = ini.GetLoadError() == c.reason && ini.GetSections().empty();
            const bool kept = !ini.WriteString("A", "b", "c") &&
                              ini.GetLastError() == path.string() + ": " + c.reason;
            return refused && kept ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << c.name;
        // The node is still the same kind after the write attempt, so it was not replaced by a
        // regular file.
        EXPECT_EQ(testutil::KindOf(path), c.kind) << c.name;
    }
    // A profile whose file does not exist loads empty with no load error.
    CIniProfile missing(dir / "missing.ini");
    EXPECT_TRUE(missing.GetLoadError().empty());
}

} // namespace
