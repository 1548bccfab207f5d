#include "TestFiles.h"
#include "sheet/SheetFixture.h"
#include "smf/SmfBuilder.h"
#include "smf/SmfTestUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/wait.h>

using namespace smftest;
namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class Zavtool : public testing::Test {
protected:
    void SetUp() override { fs::create_directory(dir = song.GetTempDir() / "cli"); }

    // Runs zavtool with the arguments (no quoting needed: the paths are ours).
    // `shell` runs before zavtool in the same shell (limits, environment).
    Result Run(const std::string& args, const std::string& shell = {}) {
        const fs::path out = dir / "stdout", err = dir / "stderr";
        const std::string cmd = shell + std::string(ZAV_TOOL_PATH) + " " + args + " >" +
                                out.string() + " 2>" + err.string();
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testutil::ReadWholeFile(out),
                testutil::ReadWholeFile(err)};
    }

    fs::path File(const std::string& name, const Bytes& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    CSong song; // only for its temporary directory
    fs::path dir;
};

const Bytes kSong = Smf(1, 480,
                        {Track().Meta(0, 0x03, "Title").End(),
                         // "ピアノ" in CP932
                         Track()
                             .Meta(0, 0x21, Bytes{2})
                             .Meta(0, 0x03, Bytes{0x83, 0x73, 0x83, 0x41, 0x83, 0x6D})
                             .Ev(0, {0x93, 60, 100})
                             .Ev(480, {0x83, 60, 0})
                             .End()});

} // namespace

TEST_F(Zavtool, HelpListsTheCommandsAndEachCommandHasItsOwn) {
    const Result r = Run("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* c : {"info", "log", "convert", "events", "sheet"}) {
        EXPECT_NE(r.out.find(std::string("  ") + c), std::string::npos) << c;
        const Result h = Run(std::string(c) + " --help");
        EXPECT_EQ(h.status, 0) << c;
        EXPECT_NE(h.out.find(std::string("使い方: zavtool ") + c), std::string::npos) << c;
    }
}

TEST_F(Zavtool, BadUsageExitsWithTwo) {
    for (const char* args :
         {"", "frobnicate", "info", "info a b", "log x -o", "log x --bad", "convert onlyone",
          "convert a b --format 2", "events", "events x --track", "events x --track -1",
          "events x --track z", "sheet", "sheet a b", "sheet a --x"}) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_FALSE(r.err.empty()) << args;
    }
}

TEST_F(Zavtool, InfoShowsTheSongAndItsTracks) {
    const Result r = Run("info " + File("a.mid", kSong).string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("フォーマット: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("トラック数: 2\n"), std::string::npos);
    EXPECT_NE(r.out.find("分解能: 480"), std::string::npos);
    EXPECT_NE(r.out.find("Title\n"), std::string::npos);
    // Track 1: port 2, channel 4, one event, the name decoded from CP932.
    EXPECT_NE(r.out.find("       1      2          4          1 ピアノ\n"), std::string::npos)
        << r.out;
}

TEST_F(Zavtool, ReadFailuresExitWithOneAndTellCodeMeaningAndPosition) {
    Bytes broken = kSong;
    broken.resize(broken.size() - 3);
    const Result r = Run("info " + File("broken.mid", broken).string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.err.find("エラー 1002: ファイルが途中で終わっているか、読み込めません。 (ファイル位置 "),
        std::string::npos)
        << r.err;
    // A path that is no file is not a broken file.
    for (const auto& [path, reason] : {std::pair{dir / "missing.mid", "No such file or directory"},
                                       std::pair{dir, "Is a directory"}}) {
        const Result r = Run("info " + path.string());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("エラー 100b: ファイルを開けません。 (ファイル位置 0) " +
                             std::string(reason)),
                  std::string::npos)
            << r.err;
    }
}

TEST_F(Zavtool, UnusableTemporaryFolderIsAFailureWithAReason) {
    const fs::path in = File("a.mid", kSong);
    const fs::path notADir = File("plain", {1});
    for (const fs::path& tmp : {dir / "missing", notADir}) {
        const Result r = Run("info " + in.string(), "TMPDIR=" + tmp.string() + " ");
        EXPECT_EQ(r.status, 1) << tmp;
        EXPECT_NE(r.err.find("zavtool: 一時フォルダ " + tmp.string() + " を使えません: "),
                  std::string::npos)
            << r.err;
    }
}

TEST_F(Zavtool, LogGoesToStandardOutputOrAFile) {
    const fs::path in = File("a.mid", kSong);
    const Result r = Run("log " + in.string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Format:1, Ntrks:2, Division:480\r\n== Track:cond ==\r\n"))
        << r.out;
    EXPECT_NE(r.out.find("→"), std::string::npos);

    const fs::path log = dir / "x.log";
    const Result f = Run("log " + in.string() + " -o " + log.string());
    EXPECT_EQ(f.status, 0) << f.err;
    EXPECT_TRUE(f.out.empty());
    EXPECT_EQ(testutil::ReadWholeFile(log), r.out);

    const Result bad = Run("log " + in.string() + " -o " + (dir / "no" / "x.log").string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("No such file or directory"), std::string::npos) << bad.err;
}

// A log that cannot be written whole leaves the old one as it was.
TEST_F(Zavtool, LogFileIsReplacedWholeOrNotAtAll) {
    Track t;
    for (int i = 0; i < 200; ++i)
        t.Ev(10, {0x90, 60, 100}).Ev(10, {0x80, 60, 0});
    const fs::path in = File("long.mid", Smf(1, 480, {Track().End(), t.End()}));
    const fs::path log = dir / "old.log";
    std::ofstream(log) << "old";
    // A file size limit of 4 KiB stands in for a full disk.
    const Result r =
        Run("log " + in.string() + " -o " + log.string(), "trap '' XFSZ; ulimit -f 4; ");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ログを書けません: " + log.string() + ": "), std::string::npos) << r.err;
    EXPECT_EQ(testutil::ReadWholeFile(log), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
              4) // + stdout, stderr
        << "a temporary file was left behind";

    const Result same = Run("log " + in.string() + " -o " + in.string());
    EXPECT_EQ(same.status, 1);
    EXPECT_NE(same.err.find(in.string()), std::string::npos) << same.err;
    EXPECT_TRUE(Run("info " + in.string()).status == 0);
}

TEST_F(Zavtool, ConvertChangesTheFormatAndKeepsTheEvents) {
    const fs::path in = File("a.mid", kSong);
    const fs::path zero = dir / "zero.mid";
    const Result r = Run("convert " + in.string() + " " + zero.string() + " --format 0");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string z = testutil::ReadWholeFile(zero);
    ASSERT_GT(z.size(), 14u);
    EXPECT_EQ(z[9], 0); // format 0
    CSong a, b;
    ASSERT_TRUE(SmfFile::Read(in, a).ok);
    ASSERT_TRUE(SmfFile::Read(zero, b).ok);
    EXPECT_EQ(DescribeAllEvents(b), DescribeAllEvents(a));

    const Result back = Run("convert " + zero.string() + " " + zero.string() + " --format=1");
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(testutil::ReadWholeFile(zero)[9], 1);
}

TEST_F(Zavtool, ConvertFailureLeavesTheTargetAlone) {
    const fs::path in = File("a.mid", kSong);
    const Result r = Run("convert " + in.string() + " " + (dir / "no" / "out.mid").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;

    const fs::path target = File("keep.mid", {1, 2, 3});
    Bytes broken = kSong;
    broken.pop_back();
    const Result bad = Run("convert " + File("bad.mid", broken).string() + " " + target.string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(testutil::ReadWholeFile(target), std::string("\x01\x02\x03"));
}

TEST_F(Zavtool, EventsListsEveryTrackAsTheEventListShowsIt) {
    const fs::path in = File("a.mid", kSong);
    const Result r = Run("events " + in.string() + " --track 1");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "== Track 1: ピアノ ==\n"
                     "TimeStamp    ch EVENT\n"
                     "   0/ 1/   0  - NOTE C 4  60 100   1/   0\n"
                     "      2/   0    =========================\n");
    const Result all = Run("events " + in.string());
    EXPECT_EQ(all.status, 0);
    EXPECT_NE(all.out.find("== Track 0: Title ==\n"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("== Track 1: "), std::string::npos);
    EXPECT_EQ(Run("events " + in.string() + " --track 9").status, 1);
}

TEST_F(Zavtool, SheetShowsTheHeaderAndOneLinePerTrack) {
    const fs::path in = File("sheet.mid", sheettest::SheetSong());
    const Result r = Run("sheet " + in.string());
    EXPECT_EQ(r.status, 0) << r.err;
    // Measures 0..6: one past the last measure (5), where track 3 ends.
    EXPECT_EQ(r.out, "TITLE\tSong Title\n"
                     "COPY.\t(C) Me\n"
                     "SYS.\t0:Intro\t2:A\t2:B\n"
                     "COND\t0:4/4\t4:3/4\n"
                     "001   - 01  \u25cb   +0 (Trk1)\t.#.+|\n"
                     "002   - 01  \u25cb   +0 (Trk2)\t|\n"
                     "003 002 10  \u25cb   +0 \u30d4\u30a2\u30ce\t#....+|\n");

    const Result bad = Run("sheet " + File("bad.mid", {'M', 'T', 'h', 'd', 0}).string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("bad.mid"), std::string::npos);
}
