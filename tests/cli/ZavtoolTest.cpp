/*
 * Tests the zavtool command-line program by running it as a child process and checking its exit
 * status, standard output, standard error and the files it leaves. The Zavtool fixture makes two
 * sibling folders under the CSong's temporary directory: one for inputs, outputs and the captured
 * stdout/stderr files, and one that zavtool uses as its settings folder. Run builds one shell
 * command line per call, and each call overwrites the previous call's captured output. A static
 * initializer sets a Japanese locale in this process's environment before any test runs, so every
 * child inherits it unless a test overrides the locale variables. Usage errors are expected to
 * exit with 2 and runtime failures with 1.
 */
#include "FileNodes.h"
#include "TestFiles.h"
#include "sheet/SheetFixture.h"
#include "smf/SmfBuilder.h"
#include "smf/SmfTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace smftest;
namespace fs = std::filesystem;

namespace {

// Outcome of one run: status is the shell's exit code, or -1 when the shell did not exit normally
// (for instance, when it was killed by a signal).
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class Zavtool : public testing::Test {
protected:
    // config is a sibling of dir, not inside it, so counting or listing dir's entries never sees
    // the settings folder.
    void SetUp() override {
        fs::create_directory(dir = song.GetTempDir() / "cli");
        fs::create_directory(config = song.GetTempDir() / "config");
    }

    // Runs zavtool with the arguments (no quoting needed: the paths are ours)
    // and a settings folder of its own, so that no user's profile (a forced
    // text encoding, say) changes what it prints. `shell` runs before zavtool
    // in the same shell (limits, environment).
    Result Run(const std::string& args, const std::string& shell = {}) {
        // The same two capture files are reused, so a Result only reflects the most recent Run.
        const fs::path out = dir / "stdout", err = dir / "stderr";
        // The export comes first, so a variable assignment placed in `shell` just before the tool
        // path (as the devices case does with ZAV_CONFIG_DIR) overrides it for that command only.
        // `shell` is pasted straight in front of the tool path, so it must end in a space or "; ".
        // When args ends in a pipe such as "| cat", the redirections apply to the last command of
        // that pipeline, not to zavtool.
        const std::string cmd = "export ZAV_CONFIG_DIR=" + config.string() + "; " + shell +
                                std::string(ZAV_TOOL_PATH) + " " + args + " >" + out.string() +
                                " 2>" + err.string();
        // std::system returns a wait status. A run stopped by `timeout` still exits normally, with
        // timeout's own exit code, so it shows up as a wrong status rather than as -1.
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testutil::ReadWholeFile(out),
                testutil::ReadWholeFile(err)};
    }

    // Writes the bytes as a file named `name` inside dir, replacing any file already there, and
    // returns its path.
    fs::path File(const std::string& name, const Bytes& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    CSong song; // only for its temporary directory
    fs::path dir;
    fs::path config; // the settings folder
};

// Format 1 at 480 ticks per quarter. The conductor holds a title. Track 1 holds a port meta event
// with value 2, a name in CP932 and one note on channel 4 (status 0x93) lasting 480 ticks.
// InfoShowsTheSongAndItsTracks relies on exactly these values.
const Bytes kSong = Smf(1, 480,
                        {Track().Meta(0, 0x03, "Title").End(),
                         // "ピアノ" in CP932
                         Track()
                             .Meta(0, 0x21, Bytes{2})
                             .Meta(0, 0x03, Bytes{0x83, 0x73, 0x83, 0x41, 0x83, 0x6D})
                             .Ev(0, {0x93, 60, 100})
                             .Ev(480, {0x83, 60, 0})
                             .End()});

// zavtool speaks the language of the locale; the tests of this program read
// its Japanese texts unless a test asks for another locale.
const bool kJapaneseLocale = [] {
    // Runs during static initialization, before any test, and overwrites any inherited LC_ALL.
    // Tests that need another locale put their own assignments in front of zavtool in the shell.
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    return true;
}();

} // namespace

TEST_F(Zavtool, SpeaksEnglishOutsideAJapaneseLocale) {
    const std::string song = File("song.mid", kSong).string();
    const std::string notMidi = File("text.mid", Bytes{'h', 'e', 'l', 'l', 'o'}).string();
    // Each string is a set of shell assignments placed before zavtool. In the second,
    // LC_MESSAGES=C wins over a Japanese LANG once LC_ALL is empty. In the third, a German LANG
    // still gives English, because only Japanese gets its own texts.
    for (const char* locale : {"LC_ALL=en_US.UTF-8 ", "LC_ALL= LC_MESSAGES=C LANG=ja_JP.UTF-8 ",
                               "LC_ALL= LC_MESSAGES= LANG=de_DE.UTF-8 "}) {
        const Result help = Run("--help", locale);
        EXPECT_NE(help.out.find("Usage: zavtool <command>"), std::string::npos) << locale;
        EXPECT_NE(help.out.find("  info      show what an SMF holds"), std::string::npos);
        EXPECT_NE(Run("render --help", locale).out.find("Usage: zavtool render IN -o OUT.wav"),
                  std::string::npos);
        EXPECT_NE(help.out.find("record a performance from a MIDI input"), std::string::npos);
        EXPECT_NE(Run("record --help", locale).out.find("Usage: zavtool record -o OUT --in DEVICE"),
                  std::string::npos);
        EXPECT_NE(Run("quantize --help", locale).out.find("  --grid G            1/4, 1/8,"),
                  std::string::npos);
        // The core's range check, as the quantize command reports it.
        EXPECT_NE(Run("quantize " + song + " -o x.mid --strength 101", locale)
                      .err.find("The strength is 0 to 100 %."),
                  std::string::npos);
        // Same file and counts as the Japanese info output, but with the English labels.
        const Result info = Run("info " + song, locale);
        EXPECT_NE(info.out.find("Format: 1\nTracks: 2\nResolution: 480"), std::string::npos)
            << info.out;
        // A problem text of the reader, and a usage message.
        const Result bad = Run("info " + notMidi, locale);
        // The five bytes of text are not an SMF at all, yet the expected code is the one the
        // reader gives for a file that ends early.
        EXPECT_NE(bad.err.find("Error 1002: The file ends early or cannot be read."),
                  std::string::npos)
            << bad.err;
        EXPECT_NE(Run("events " + song + " --track z", locale).err.find("--track needs a track"),
                  std::string::npos);
        // No --encoding was given, so the CP932 track name must be found by detection; the next
        // check shows that a forced encoding is labeled "given" instead.
        EXPECT_NE(info.out.find("Text encoding: cp932 (detected)\n"), std::string::npos);
        EXPECT_NE(Run("info " + song + " --encoding utf-8", locale)
                      .out.find("Text encoding: utf-8 (given)\n"),
                  std::string::npos);
        EXPECT_NE(Run("info " + song + " --encoding x", locale).err.find("--encoding takes one"),
                  std::string::npos);
        // Every text-reading command documents the same --encoding option line in its help.
        for (const char* c : {"info", "log", "events", "sheet"})
            EXPECT_NE(Run(std::string(c) + " --help", locale)
                          .out.find("  --encoding NAME  text encoding: cp932, utf-8, latin-1"),
                      std::string::npos)
                << c;
    }
    // The same under a Japanese locale, through any of the variables.
    for (const char* locale : {"", "LC_ALL= LANG=ja_JP.UTF-8 ", "LC_ALL= LC_MESSAGES=ja_JP "}) {
        // The empty prefix keeps the LC_ALL that the static initializer set. The other two clear
        // LC_ALL and show that LANG or LC_MESSAGES alone is enough to select Japanese.
        EXPECT_NE(Run("--help", locale).out.find("使い方: zavtool <コマンド>"), std::string::npos)
            << locale;
        EXPECT_NE(Run("info " + song, locale).out.find("フォーマット: 1\nトラック数: 2"),
                  std::string::npos);
    }
}

// Each command must appear indented by two spaces in the main help, and its own --help must exit 0
// and begin its usage line with the command name.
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

// Most of these name files that do not exist ("x", "a", "b"). The expected status is still 2, so
// argument errors must be reported before any file is opened, or these would exit with 1.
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

// The track row shows the port from the 0x21 meta event, channel 4 from status 0x93, and one
// event, because a note-on and its note-off count as a single note.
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

// Dropping the last three bytes cuts into the final track, so the reader fails with code 1002 and
// reports a file position.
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
        // A missing file and a directory both give code 100b at position 0, followed by the
        // system's error text, instead of being read as damaged SMF data.
        const Result r = Run("info " + path.string());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("エラー 100b: ファイルを開けません。 (ファイル位置 0) " +
                             std::string(reason)),
                  std::string::npos)
            << r.err;
    }
}

// A TMPDIR that is missing, or that is a one-byte regular file, makes even a read-only command
// fail with 1 and name the folder.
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

// The log uses CRLF line ends and starts with the header line and the conductor track's heading.
TEST_F(Zavtool, LogGoesToStandardOutputOrAFile) {
    const fs::path in = File("a.mid", kSong);
    const Result r = Run("log " + in.string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Format:1, Ntrks:2, Division:480\r\n== Track:cond ==\r\n"))
        << r.out;
    EXPECT_NE(r.out.find("→"), std::string::npos);

    // With -o, the file gets exactly the bytes that stdout got in the first run, and stdout stays
    // empty.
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
    // Two hundred short notes make a log well over the shell's file size limit set below.
    Track t;
    for (int i = 0; i < 200; ++i)
        t.Ev(10, {0x90, 60, 100}).Ev(10, {0x80, 60, 0});
    const fs::path in = File("long.mid", Smf(1, 480, {Track().End(), t.End()}));
    const fs::path log = dir / "old.log";
    std::ofstream(log) << "old";
    // A file size limit of 4 KiB stands in for a full disk.
    const Result r =
        Run("log " + in.string() + " -o " + log.string(), "trap '' XFSZ; ulimit -f 4; ");
    // Ignoring SIGXFSZ in the shell means the write that goes over the limit fails with an error
    // instead of killing zavtool, so it can report the failure, exit with 1 and keep the old log.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ログを書けません: " + log.string() + ": "), std::string::npos) << r.err;
    EXPECT_EQ(testutil::ReadWholeFile(log), "old");
    // The four entries are long.mid, old.log, stdout and stderr. Any fifth entry would be a
    // leftover temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
              4) // + stdout, stderr
        << "a temporary file was left behind";

    // A log whose output path is its own input is refused, and the input must still read as a
    // valid SMF afterward.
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
    // Byte 9 is the low byte of the big-endian format field that follows "MThd" and the four-byte
    // header length.
    EXPECT_EQ(z[9], 0); // format 0
    CSong a, b;
    ASSERT_TRUE(SmfFile::Read(in, a).ok);
    ASSERT_TRUE(SmfFile::Read(zero, b).ok);
    // Going to format 0 must keep every event, as DescribeAllEvents reports them from both files.
    EXPECT_EQ(DescribeAllEvents(b), DescribeAllEvents(a));

    // Converting a file onto itself is allowed, unlike log -o onto its input. The "--format=1"
    // form with an equals sign is accepted too.
    const Result back = Run("convert " + zero.string() + " " + zero.string() + " --format=1");
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(testutil::ReadWholeFile(zero)[9], 1);
}

// A missing output folder fails with 1. An input shortened by one byte fails before the existing
// target is touched, so its three bytes survive.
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

// A FIFO is never waited on as input and a device or FIFO never replaced by a
// file as output: it is written into (so "-o /dev/stdout" works) or refused.
TEST_F(Zavtool, FifosAndDevicesAreNeverWaitedOnNorReplaced) {
    const fs::path in = File("a.mid", kSong);
    ASSERT_TRUE(testutil::MakeFifo(dir / "fifo"));
    fs::create_symlink("loop", dir / "loop");
    // This "config" folder is not the fixture's settings folder. Only the devices case points
    // ZAV_CONFIG_DIR at it, so that zav.ini there is a FIFO.
    fs::create_directory(dir / "config");
    ASSERT_TRUE(testutil::MakeFifo(dir / "config" / "zav.ini"));
    // devices is false when the character device could not be made, and the cases that use it are
    // then left out.
    const bool devices = testutil::MakeCharDevice(dir / "full", 1, 7);
    // Never longer than this, even where a fault makes zavtool wait.
    const std::string limit = "timeout 20 ";

    struct Case {
        std::string args;
        std::string shell;
        int status;
        std::string message;
        fs::path node;
        mode_t kind;
    };
    // Each case names the node it touches and the kind it must still be afterward, so a FIFO, link
    // or device that was replaced by a regular file is caught.
    std::vector<Case> cases = {
        {"info " + (dir / "fifo").string(), "", 1, "通常のファイルではありません", dir / "fifo",
         S_IFIFO},
        {"devices", "ZAV_MIDI_BACKEND=virtual ZAV_CONFIG_DIR=" + (dir / "config").string() + " ", 0,
         "設定ファイル " + (dir / "config" / "zav.ini").string() +
             " を読めないため、既定の設定を使います: 通常のファイルではありません",
         dir / "config" / "zav.ini", S_IFIFO},
        {"log " + in.string() + " -o " + (dir / "loop").string(), "", 1,
         "Too many levels of symbolic links", dir / "loop", S_IFLNK},
        {"render " + in.string() + " -o " + (dir / "out.wav").string() + " --soundfont " +
             (dir / "fifo").string(),
         "", 1,
         "SoundFont を読めません: " + (dir / "fifo").string() + ": 通常のファイルではありません",
         dir / "fifo", S_IFIFO},
    };
    // Both convert and log must write into the device rather than replace it, and must report the
    // write error it gives.
    if (devices) {
        cases.push_back({"convert " + in.string() + " " + (dir / "full").string(), "", 1,
                         "No space left on device", dir / "full", S_IFCHR});
        cases.push_back({"log " + in.string() + " -o " + (dir / "full").string(), "", 1,
                         "No space left on device", dir / "full", S_IFCHR});
    }
    // `limit` goes after the case's own assignments, so they apply to timeout and, through it, to
    // zavtool.
    for (const Case& c : cases) {
        const Result r = Run(c.args, c.shell + limit);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(testutil::KindOf(c.node), c.kind) << c.args;
    }

    // Into a FIFO that is read, and into a pipe through a link as /dev/stdout is.
    const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    // Opening the read end non-blocking avoids waiting for a writer. Once this reader exists,
    // zavtool's open of the FIFO for writing can go ahead, and the small log fits in the pipe's
    // buffer.
    ASSERT_GE(reader, 0);
    const Result log = Run("log " + in.string() + " -o " + (dir / "fifo").string(), limit);
    EXPECT_EQ(log.status, 0) << log.err;
    // Up to 4096 bytes are read and only the start is checked. A failed read counts as empty.
    std::string got(4096, '\0');
    got.resize(
        static_cast<std::size_t>(std::max<ssize_t>(0, ::read(reader, got.data(), got.size()))));
    ::close(reader);
    EXPECT_TRUE(got.starts_with("Format:1, Ntrks:2, Division:480\r\n")) << got;
    EXPECT_EQ(testutil::KindOf(dir / "fifo"), S_IFIFO);

    // The link resolves in whatever process opens it, so for zavtool it leads to its own stdout,
    // here the pipe into cat.
    fs::create_symlink("/proc/self/fd/1", dir / "to-stdout");
    const Result piped =
        Run("convert " + in.string() + " " + (dir / "to-stdout").string() + " | cat");
    // piped.out is what cat received, because the capture redirection applies to cat. It must
    // equal a conversion into a regular file.
    ASSERT_EQ(Run("convert " + in.string() + " " + (dir / "ref.mid").string()).status, 0);
    EXPECT_EQ(piped.out, testutil::ReadWholeFile(dir / "ref.mid"));
    // Writing through the link leaves the link itself in place.
    EXPECT_EQ(testutil::KindOf(dir / "to-stdout"), S_IFLNK);
}

// zavtool cleans up after runs that were killed, as the editor does.
TEST_F(Zavtool, WorkFoldersOfDeadRunsAreRemoved) {
    const fs::path in = File("a.mid", kSong);
    const fs::path tmp = dir / "tmp";
    // This child is reaped at once, so its pid no longer belongs to any process.
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    // Killed, but its parent has not reaped it yet (or never will).
    const pid_t zombie = ::fork();
    // This child exits but stays a zombie while zavtool runs, and is reaped only after the run.
    if (zombie == 0)
        ::_exit(0);
    // WNOWAIT waits until the child has exited but leaves it unreaped.
    siginfo_t exited{};
    ::waitid(P_PID, static_cast<id_t>(zombie), &exited, WEXITED | WNOWAIT);
    // Only names with the ZAV prefix and an owner file holding a pid that is dead or a zombie are
    // expected to be removed. The one owned by this test process, the one without an owner file
    // and "other" stay. Each folder gets an inner subfolder, so removal has to be recursive.
    for (const auto& [name, owner] : {std::pair{"ZAVdead01", static_cast<long>(dead)},
                                      std::pair{"ZAVzomb01", static_cast<long>(zombie)},
                                      std::pair{"ZAVlive01", static_cast<long>(::getpid())},
                                      std::pair{"ZAVnoown1", 0L}, std::pair{"other", 0L}}) {
        fs::create_directories(tmp / name / "inner");
        // An owner of 0 means no owner file is written at all.
        if (owner != 0)
            std::ofstream(tmp / name / "owner") << owner << "\n";
    }
    // Anyone may make folders there: an owner that is a FIFO holds nobody.
    fs::create_directory(tmp / "ZAVfifo01");
    // Reading this owner would block without a writer. The timeout bounds the run, and the folder
    // must be kept.
    ASSERT_TRUE(testutil::MakeFifo(tmp / "ZAVfifo01" / "owner"));
    // TMPDIR points zavtool's work folders at tmp. The timeout ends the run if zavtool ever waits.
    const Result r = Run("info " + in.string(), "TMPDIR=" + tmp.string() + " timeout 20 ");
    ::waitpid(zombie, nullptr, 0);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(tmp))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // zavtool's own work folder is absent from the list as well, so it has to remove it before
    // exiting.
    EXPECT_EQ(left, (std::vector<std::string>{"ZAVfifo01", "ZAVlive01", "ZAVnoown1", "other"}));
}

// Ctrl+C or a kill while a command waits (here on a FIFO nobody reads)
// leaves no work folder behind, and the command still ends by the signal.
TEST_F(Zavtool, SigintAndSigtermLeaveNoWorkFolder) {
    const fs::path in = File("a.mid", kSong);
    // With no reader, opening this FIFO for output blocks, which keeps convert waiting after the
    // song has been read.
    ASSERT_TRUE(testutil::MakeFifo(dir / "out-fifo"));
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        // A separate folder for each signal, so an empty check can only see what that one run
        // left.
        const fs::path tmp = dir / ("tmp" + std::to_string(sig));
        fs::create_directory(tmp);
        // zavtool is executed directly, with no shell in between, so the signal reaches it and its
        // exit status is its own.
        const pid_t child = ::fork();
        // TMPDIR is set only in the child, leaving the test's own environment unchanged.
        if (child == 0) {
            ::setenv("TMPDIR", tmp.c_str(), 1);
            ::execl(ZAV_TOOL_PATH, ZAV_TOOL_PATH, "convert", in.c_str(), (dir / "out-fifo").c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The song is read (its work folder made) before the output waits.
        for (int i = 0; i < 2000 && fs::is_empty(tmp); ++i)
            ::usleep(10000);
        // The loop polls every 10 ms for up to 20 s until the work folder shows up. The short
        // sleep that follows gives convert time to reach the blocking open.
        ASSERT_FALSE(fs::is_empty(tmp));
        ::usleep(50000);
        ::kill(child, sig);
        // zavtool must end by the same signal it received, not by a normal exit, and its work
        // folder must already be gone.
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_TRUE(fs::is_empty(tmp));
    }
}

// The listing is compared whole: the heading with the decoded name, the column row, one note line
// and the end-of-track line.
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
    // A track number past the song's end is a runtime failure (1), whereas a malformed --track
    // value is a usage error (2).
    EXPECT_EQ(Run("events " + in.string() + " --track 9").status, 1);
}

// The expected text is compared whole, including the tab-separated header lines and one line for
// each of the three tracks.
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

    // A header cut off after "MThd" and one byte fails with 1, and the error names the file.
    const Result bad = Run("sheet " + File("bad.mid", {'M', 'T', 'h', 'd', 0}).string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("bad.mid"), std::string::npos);
}

namespace {

// Track 1: notes of velocity 100 in measures 0, 1 and 2, a key pressure and
// controllers 7 and 11 in measure 0.
const Bytes kModifySong = Smf(1, 480,
                              {Track().Meta(0, 0x03, "Title").End(), Track()
                                                                         .Ev(0, {0x90, 60, 100})
                                                                         .Ev(0, {0xA0, 60, 50})
                                                                         .Ev(0, {0xB0, 7, 64})
                                                                         .Ev(0, {0xB0, 11, 64})
                                                                         .Ev(480, {0x80, 60, 0})
                                                                         .Ev(1440, {0x90, 62, 100})
                                                                         .Ev(480, {0x80, 62, 0})
                                                                         .Ev(1440, {0x90, 64, 100})
                                                                         .Ev(480, {0x80, 64, 0})
                                                                         .End()});

// "data1 data2" of track 1's events, in order.
std::vector<std::string> Bytes1(const fs::path& file) {
    // Returns data1 and data2 of each track-1 event in stored order. A note is one event here, so
    // kModifySong yields six entries.
    CSong s;
    EXPECT_TRUE(SmfFile::Read(file, s).ok);
    std::vector<std::string> out;
    CTrackGuard g(s.GetTrack(1));
    for (const auto& e : g->GetEvents())
        out.push_back(std::to_string(e.data1) + " " + std::to_string(e.data2));
    return out;
}

} // namespace

// Notes start at 0, 1920 and 3840, so at 480 ticks per quarter in 4/4 they fall in measures 0, 1
// and 2. Worked examples: shifting by 20 over measures 1-2 gives 120 for the last two notes only.
// Shifting by -60 with kypr included gives 100-60=40, and the pressure's 50-60 is held at 0. --set
// 64:10 turns controller 11's 64 into 10. The fade rises by 40 per measure, giving 40 and 80, and
// the first note gets 1 where the ramp gives 0. --expand results are held at 127. A random range
// whose two ends are equal gives exactly that value. Tracks 0-0 covers only the conductor, so
// nothing changes.
TEST_F(Zavtool, ModifyChangesTheRangeAndSavesTheResult) {
    const fs::path in = File("m.mid", kModifySong);
    const fs::path out = dir / "out.mid";
    const struct {
        std::string args;
        std::vector<std::string> expected; // note, kypr, cc7, cc11, note, note
    } cases[] = {
        {"--target velocity --shift 20 --measures 1-2",
         {"60 100", "60 50", "7 64", "11 64", "62 120", "64 120"}},
        {"--target velocity --kinds note,kypr --shift -60",
         {"60 40", "60 0", "7 64", "11 64", "62 40", "64 40"}},
        {"--target pitch --shift 12 --tracks 1 --measures 0",
         {"72 100", "60 50", "7 64", "11 64", "62 100", "64 100"}},
        {"--target ctrl=11 --set 64:10", {"60 100", "60 50", "7 64", "11 10", "62 100", "64 100"}},
        {"--target velocity --fade 0:120 --measures 0-2",
         {"60 1", "60 50", "7 64", "11 64", "62 40", "64 80"}},
        {"--target velocity --expand 64:200:50",
         {"60 127", "60 50", "7 64", "11 64", "62 127", "64 127"}},
        {"--target velocity --random 30:30", {"60 30", "60 50", "7 64", "11 64", "62 30", "64 30"}},
        {"--target velocity --shift 5 --tracks 0-0",
         {"60 100", "60 50", "7 64", "11 64", "62 100", "64 100"}},
    };
    for (const auto& c : cases) {
        const Result r = Run("modify " + in.string() + " -o " + out.string() + " " + c.args);
        ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
        EXPECT_EQ(Bytes1(out), c.expected) << c.args;
    }
    // modify writes only to -o, so the input's first note keeps velocity 100.
    EXPECT_EQ(Bytes1(in)[0], "60 100"); // the input stays as it was

    const Result random =
        Run("modify " + in.string() + " -o " + out.string() + " --target velocity --random 60:70");
    // Entries 0, 4 and 5 are the notes. substr(3) skips the two-digit pitch and the space. The
    // expected range is 60 up to, but not including, 70.
    ASSERT_EQ(random.status, 0) << random.err;
    for (int i : {0, 4, 5}) {
        const int v = std::stoi(Bytes1(out)[static_cast<std::size_t>(i)].substr(3));
        EXPECT_TRUE(v >= 60 && v < 70) << v;
    }
}

// A note struck again while it sounds is written shorter; the user is told.
TEST_F(Zavtool, ConvertAndModifyWarnWhenTheyWriteNotesShorter) {
    // C4 in two tracks on channel 1, the second struck while the first sounds;
    // D4 in the first track, sounding when the second C4 comes.
    const fs::path in =
        File("o.mid", Smf(1, 480,
                          {Track().End(),
                           Track()
                               .Ev(0, {0x90, 60, 100})
                               .Ev(0, {0x90, 62, 100})
                               .Ev(480, {0x80, 60, 0})
                               .Ev(0, {0x80, 62, 0})
                               .End(),
                           Track().Ev(240, {0x90, 60, 100}).Ev(480, {0x80, 60, 0}).End()}));
    // In format 1 the two C4s stay in separate tracks and nothing is shortened. Format 0 merges
    // them onto one track, where the second C4 at tick 240 cuts the first one short. Setting pitch
    // 62 to 60 in track 1 turns its D4 into a second C4 that sounds together with the first.
    const fs::path out = dir / "out.mid";
    const std::string warning = "1 個のノートを次の発音までの長さで保存しました";
    const struct {
        std::string args;
        bool warns;
    } cases[] = {
        {"convert " + in.string() + " " + out.string(), false},
        {"convert " + in.string() + " " + out.string() + " --format 0", true},
        {"modify " + in.string() + " -o " + out.string() + " --target pitch --set 62:60 --tracks 1",
         true},
    };
    // The warning must name the output file and must appear only in the cases marked warns.
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 0) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err.find("zavtool: " + out.string() + ": 警告: ") != std::string::npos &&
                      r.err.find(warning) != std::string::npos,
                  c.warns)
            << c.args << "\n"
            << r.err;
    }
}

// Every refusal exits with 2, uses the "zavtool modify: " prefix and creates no output file.
TEST_F(Zavtool, ModifyRefusesBadArgumentsWithTwo) {
    const std::string in = File("m.mid", kModifySong).string();
    const std::string o = " -o " + (dir / "o.mid").string();
    for (const std::string& args : {
             in + " --target velocity --shift 1",                // no output
             in + o + " --shift 1",                              // no target
             in + o + " --target volume --shift 1",              // no such target
             in + o + " --target ctrl=128 --shift 1",            // controller too high
             in + o + " --target velocity",                      // no operation
             in + o + " --target velocity --shift 1 --fade 1:2", // two operations
             in + o + " --target velocity --shift 1 --shift 2",  // one given twice
             in + o + " --target velocity --shift 128",          // outside -127..127
             in + o + " --target velocity --set 1",              // not A:B
             in + o + " --target velocity --fade 0:200",         // outside 0..127
             in + o + " --target velocity --expand 64:500:100",  // outside 10..400
             in + o + " --target velocity --shift x",            // not a number
             in + o + " --target pitch --kinds chpr --shift 1",  // ChPr has no pitch
             in + o + " --target ctrl=7 --kinds note --shift 1", // kinds are for notes
             in + o + " --target velocity --kinds foo --shift 1",
             in + o + " --target velocity --tracks 2-1 --shift 1",
             in + o + " --target velocity --tracks 5 --shift 1", // the song has two tracks
             in + o + " --target velocity --measures 3-a --shift 1",
         }) {
        const Result r = Run("modify " + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("zavtool modify: "), std::string::npos) << args << "\n" << r.err;
        EXPECT_FALSE(fs::exists(dir / "o.mid")) << args;
    }
}

// A missing input fails before the existing target is touched. A missing output folder is reported
// with the system's error text.
TEST_F(Zavtool, ModifyFailureLeavesTheTargetAlone) {
    const fs::path in = File("m.mid", kModifySong);
    const fs::path target = File("keep.mid", {1, 2, 3});
    const Result r = Run("modify " + (dir / "missing.mid").string() + " -o " + target.string() +
                         " --target velocity --shift 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(testutil::ReadWholeFile(target), std::string("\x01\x02\x03"));
    const Result w = Run("modify " + in.string() + " -o " + (dir / "no" / "x.mid").string() +
                         " --target velocity --shift 1");
    EXPECT_EQ(w.status, 1);
    EXPECT_NE(w.err.find("No such file or directory"), std::string::npos) << w.err;
}

TEST_F(Zavtool, TextsShowInTheDetectedForcedOrProfileEncoding) {
    // "B♭ Clarinet" in UTF-8, as programs of today write it.
    const fs::path in =
        File("utf8.mid",
             Smf(1, 480,
                 {Track().Meta(0, 0x03, "Title").End(), Track()
                                                            .Meta(0, 0x03, "B\xE2\x99\xAD Clarinet")
                                                            .Meta(0, 0x06, "Fin\xC2\xA7")
                                                            .Ev(0, {0x90, 60, 100})
                                                            .Ev(480, {0x80, 60, 0})
                                                            .End()}));
    struct Case {
        std::string args;
        std::vector<std::string> shown;
    };
    // The same UTF-8 bytes read as cp932 or latin-1 turn into other characters, and those exact
    // strings are what each forced encoding must print. The log line shows the text's bytes in hex
    // followed by the decoded text in quotes.
    const Case cases[] = {
        {"info " + in.string(), {"文字コード: utf-8 (自動判定)\n", " B♭ Clarinet\n"}},
        {"info " + in.string() + " --encoding cp932",
         {"文字コード: cp932 (指定)\n", " B笙ｭ Clarinet\n"}},
        {"events " + in.string() + " --track 1 --encoding latin-1",
         {"== Track 1: Bâ™\u00AD Clarinet ==\n"}},
        {"events " + in.string() + " --track 1", {"== Track 1: B♭ Clarinet ==\n", "@MRK Fin§\n"}},
        {"sheet " + in.string() + " --encoding utf-8", {" B♭ Clarinet\t"}},
        {"log " + in.string(), {" 43 6c 61 72 69 6e 65 74 \"B♭ Clarinet\"\r\n"}},
        {"log " + in.string() + " --encoding CP932", {"\"B笙ｭ Clarinet\"\r\n"}},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 0) << c.args << "\n" << r.err;
        for (const std::string& s : c.shown)
            EXPECT_NE(r.out.find(s), std::string::npos) << c.args << " should show " << s << "\n"
                                                        << r.out;
    }

    // The editor's setting forces one unless --encoding says otherwise.
    std::ofstream(config / "zav.ini") << "[Text]\nEncoding=latin-1\n";
    // The encoding from the profile is reported as given, not detected.
    EXPECT_NE(Run("info " + in.string()).out.find("文字コード: latin-1 (指定)\n"),
              std::string::npos);
    // "--encoding auto" on the command line goes back to detection, overriding the profile.
    EXPECT_NE(Run("info " + in.string() + " --encoding auto").out.find(" B♭ Clarinet\n"),
              std::string::npos);

    // An unknown encoding name is a usage error (2), and the message names the option.
    const Result bad = Run("sheet " + in.string() + " --encoding ebcdic");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--encoding"), std::string::npos) << bad.err;
}

namespace {

// Collects time and value for each event whose status high nibble is 0x90. For these notes, value
// is the length in ticks: the first note, struck at 10 and released 100 ticks later, shows as {10,
// 100} when left alone.
std::vector<std::pair<uint32_t, uint32_t>> NoteTimes(const fs::path& file, std::size_t track) {
    CSong s;
    EXPECT_TRUE(SmfFile::Read(file, s).ok);
    std::vector<std::pair<uint32_t, uint32_t>> out;
    CTrackGuard g(s.GetTrack(track));
    for (const auto& e : g->GetEvents())
        if ((e.status & 0xF0) == 0x90)
            out.emplace_back(e.time, e.value);
    return out;
}

} // namespace

// The first note starts at tick 10 and lasts 100. The second starts at 10+100+1820=1930 and lasts
// 200. By default both starts move to the grid (0 and 1920). A 1/8 triplet grid is 160 ticks, and
// "both" snaps lengths too: 100 and 200 each become 160. Strength 50 on measure 1 moves only the
// second note halfway, to 1925. A window of 1 leaves both notes, which are 10 ticks off the grid.
// Track 0 has no notes.
TEST_F(Zavtool, QuantizeMovesNotesOfTheRangeToTheGrid) {
    const fs::path in = File("q.mid", Smf(1, 480,
                                          {Track().End(), Track()
                                                              .Ev(10, {0x90, 60, 100})
                                                              .Ev(100, {0x80, 60, 0})
                                                              .Ev(1820, {0x90, 62, 100})
                                                              .Ev(200, {0x80, 62, 0})
                                                              .End()}));
    const fs::path out = dir / "out.mid";
    const struct {
        std::string args;
        std::vector<std::pair<uint32_t, uint32_t>> expected;
    } cases[] = {
        {"", {{0, 100}, {1920, 200}}},
        {"--grid 1/8t --what both", {{0, 160}, {1920, 160}}},
        {"--strength 50 --measures 1", {{10, 100}, {1925, 200}}},
        {"--grid 1/4 --window 1", {{10, 100}, {1930, 200}}}, // within 4.8 ticks only
        {"--tracks 0", {{10, 100}, {1930, 200}}},
    };
    for (const auto& c : cases) {
        const Result r = Run("quantize " + in.string() + " -o " + out.string() + " " + c.args);
        ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
        EXPECT_EQ(NoteTimes(out, 1), c.expected) << c.args;
    }
    // Each of these, from a missing -o to an out-of-range track, must be refused with 2 and the
    // quantize prefix.
    const std::string o = " -o " + out.string();
    for (const std::string& args :
         {in.string(), in.string() + o + " --grid 1/12", in.string() + o + " --strength 101",
          in.string() + o + " --what all", in.string() + o + " --window 0",
          in.string() + o + " --tracks 7"}) {
        const Result r = Run("quantize " + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("zavtool quantize: "), std::string::npos) << args << "\n" << r.err;
    }
}

// Each argument set lacks -o or --in or has a value that is refused. All must exit with 2, before
// any MIDI device is opened.
TEST_F(Zavtool, RecordRefusesBadArgumentsAndMissingInputs) {
    const std::string o = " -o " + (dir / "r.mid").string();
    for (const std::string& args :
         {std::string("--in x"), o, o + " --in x --tempo 0", o + " --in x --timesig 3/5",
          o + " --in x --resolution 40000", o + " --in x --duration -1",
          o + " --in x --metronome --count-in 3"}) {
        const Result r = Run("record " + args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
    }
    const Result missing =
        Run("record" + o + " --in Nowhere --duration 0.1", "ZAV_MIDI_BACKEND=virtual ");
    // With the virtual backend, an input name that does not exist is a runtime failure (1), and no
    // output file is made.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("MIDI 入力デバイスが見つかりません: Nowhere"), std::string::npos)
        << missing.err;
    EXPECT_FALSE(fs::exists(dir / "r.mid"));
}

TEST_F(Zavtool, RecordForADurationClicksAndSavesTheSongItWasGiven) {
    const fs::path out = dir / "r.mid", log = dir / "midi.log";
    // The virtual backend writes each MIDI message it sends into the log file, which the click
    // checks below read.
    const Result r = Run("record -o " + out.string() +
                             " --in 'Virtual In 1' --tempo 240 --timesig 3/4 --resolution 960"
                             " --duration 1.2 --metronome --count-in 1 --click-out 'Virtual Out 2'",
                         "ZAV_MIDI_BACKEND=virtual ZAV_VIRTUAL_MIDI_LOG=" + log.string() + " ");
    ASSERT_EQ(r.status, 0) << r.err;
    CSong s;
    ASSERT_TRUE(SmfFile::Read(out, s).ok);
    // Resolution, time signature and track count come straight from the options.
    EXPECT_EQ(s.GetTicksPerQuarter(), 960);
    EXPECT_EQ(s.GetTimeSigMap().GetEntry(0).numerator, 3);
    EXPECT_EQ(s.GetTrackCount(), 2u);
    {
        CTrackGuard g(s.GetTrack(0));
        ASSERT_GE(g->GetCount(), 1u);
        // 240 BPM is 250,000 microseconds per quarter note.
        EXPECT_EQ(g->GetEvent(0).GetTempo(false), 250'000u);
        // 1.2 s at 240 BPM is 4.8 quarters, and 4.8 × 960 = 4608 ticks.
        EXPECT_EQ(g->GetEndTime(), 960u * 4 * 12 / 10); // 1.2 s at 240 BPM
    }
    // A 3/4 count-in and 1.2 s of beats at 240 BPM: 3 + 5 clicks, accents on 1.
    const std::string midi = testutil::ReadWholeFile(log);
    std::vector<std::string> clicks;
    // The search prefix is 17 characters long, so the two characters after it are the click's note
    // in hex. The ++p moves the next search past this match.
    for (std::size_t p = 0; (p = midi.find("Virtual Out 2\t99 ", p)) != std::string::npos; ++p)
        clicks.push_back(midi.substr(p + 17, 2));
    ASSERT_GE(clicks.size(), 8u) << midi;
    // The count-in is one 3/4 measure (three clicks). The 1.2 s take holds beats at 0, 0.25, 0.5,
    // 0.75 and 1.0 s (five clicks). The accent note is on each downbeat.
    EXPECT_EQ(std::vector(clicks.begin(), clicks.begin() + 8),
              (std::vector<std::string>{"4C", "4D", "4D", "4C", "4D", "4D", "4C", "4D"}));

    // Without --metronome the count-in alone clicks.
    fs::remove(log);
    // Without --metronome only the count-in's three clicks are sent, even though recording runs
    // for 0.6 s after it.
    const Result c = Run("record -o " + out.string() +
                             " --in 'Virtual In 1' --tempo 240 --timesig 3/4 --duration 0.6"
                             " --count-in 1 --click-out 'Virtual Out 2'",
                         "ZAV_MIDI_BACKEND=virtual ZAV_VIRTUAL_MIDI_LOG=" + log.string() + " ");
    ASSERT_EQ(c.status, 0) << c.err;
    const std::string countIn = testutil::ReadWholeFile(log);
    std::size_t count = 0;
    for (std::size_t p = 0; (p = countIn.find("Virtual Out 2\t99 ", p)) != std::string::npos; ++p)
        ++count;
    EXPECT_EQ(count, 3u) << countIn;
}
