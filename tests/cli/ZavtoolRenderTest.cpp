// zavtool render, run as a process with the small GM SoundFont.
#include "FileNodes.h"
#include "TestFiles.h"
#include "smf/SmfBuilder.h"

#include "model/CSong.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace smftest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class ZavtoolRender : public testing::Test {
protected:
    void SetUp() override {
        if (::access(kSoundFont, R_OK) != 0)
            GTEST_SKIP() << "timgm6mb-soundfont is not installed (scripts/install-deps.sh)";
        fs::create_directory(dir = song.GetTempDir() / "render");
        fs::create_directory(dir / "config");
        std::ofstream(dir / "in.mid", std::ios::binary)
            .write(reinterpret_cast<const char*>(kSong.data()),
                   static_cast<std::streamsize>(kSong.size()));
    }

    // Never longer than a minute, even where a fault makes zavtool wait.
    std::string Tool(const std::string& args) const {
        return "ZAV_CONFIG_DIR=" + (dir / "config").string() + " timeout 60 " + ZAV_TOOL_PATH +
               " " + args;
    }

    // `before` and `after` go around zavtool in the same shell.
    Result Run(const std::string& args, const std::string& before = {},
               const std::string& after = {}) {
        const fs::path out = dir / "stdout", err = dir / "stderr";
        const std::string cmd =
            before + Tool(args) + " >" + out.string() + " 2>" + err.string() + after;
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testutil::ReadWholeFile(out),
                testutil::ReadWholeFile(err)};
    }

    // As Run, with standard output a pipe into `cat`: out is what came through.
    Result RunPiped(const std::string& args) {
        const fs::path out = dir / "stdout", err = dir / "stderr", status = dir / "status";
        const std::string cmd = "(" + Tool(args) + " 2>" + err.string() + "; echo $? >" +
                                status.string() + ") | cat >" + out.string();
        std::system(cmd.c_str());
        const std::string code = testutil::ReadWholeFile(status);
        return {code.empty() ? -1 : std::stoi(code), testutil::ReadWholeFile(out),
                testutil::ReadWholeFile(err)};
    }

    // Only these in the folder: no temporary file was left, nothing replaced.
    std::vector<std::string> Names() const { return Names(dir); }
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string In() const { return (dir / "in.mid").string(); }

    const Bytes kSong =
        Smf(1, 480,
            {Track().Meta(0, 0x51, Bytes{0x03, 0x0D, 0x40}).End(), // 200 ms/quarter
             Track().Ev(0, {0xC0, 0}).Ev(0, {0x90, 60, 100}).Ev(480, {0x80, 60, 0}).End(),
             Track().Ev(240, {0x91, 67, 100}).Ev(480, {0x81, 67, 0}).End()});
    CSong song; // only for its temporary directory
    fs::path dir;
};

uint32_t U32(const std::string& b, std::size_t at) {
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

TEST_F(ZavtoolRender, WritesAStereoWavOfTheSong) {
    const std::string sf = " --soundfont " + std::string(kSoundFont);
    struct Case {
        std::string options;
        uint32_t rate;
        int bits;
    } const cases[] = {
        {"", 44100, 16}, {" --rate 48000 --format float", 48000, 32}, {" --threads 1", 44100, 16}};
    for (const Case& c : cases) {
        const fs::path out = dir / "out.wav";
        const Result r = Run("render " + In() + " -o " + out.string() + sf + c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("書き出しました: " + out.string()), std::string::npos) << r.out;
        const std::string wav = testutil::ReadWholeFile(out);
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(U32(wav, 24), c.rate);
        EXPECT_EQ(uint8_t(wav[34]), c.bits);
        EXPECT_EQ(U32(wav, 40), wav.size() - 44);
        // The song lasts 0.6 s; the release follows, then the file ends.
        const double seconds = double(U32(wav, 40)) / (c.rate * 2 * c.bits / 8);
        EXPECT_GT(seconds, 0.6);
        EXPECT_LT(seconds, 10.0);
    }
    // Only the second track (and the conductor): not the same sound.
    const Result one =
        Run("render " + In() + " -o " + (dir / "one.wav").string() + sf + " --tracks 2-2");
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_NE(testutil::ReadWholeFile(dir / "one.wav"), testutil::ReadWholeFile(dir / "out.wav"));
}

TEST_F(ZavtoolRender, ShowsThePeakAndWarnsOfSamplesBeyondFullScaleUnlessNormalized) {
    const std::string sf = " --soundfont " + std::string(kSoundFont);
    const fs::path out = dir / "out.wav";
    struct Case {
        const char* gain; // the profile's, or none
        std::string options;
        const char* peak;    // in the summary on stdout
        const char* warning; // on stderr, or none
    } const cases[] = {
        {nullptr, "", "ピーク -", nullptr},
        {"1000", "", "ピーク +", "サンプルがクリップしました"},
        {"1000", " --format float", "ピーク +", "サンプルがフルスケール (0 dBFS) を超えています"},
        {"1000", " --normalize", "ピーク -1.0 dBFS (正規化 -", nullptr},
        {"1000", " --normalize --format float", "ピーク -1.0 dBFS (正規化 -", nullptr},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.gain ? c.gain : "default") + c.options;
        std::ofstream(dir / "config" / "zav.ini")
            << (c.gain ? "[ZAV Synth]\nGain=" + std::string(c.gain) + "\n" : "");
        const Result r = Run("render " + In() + " -o " + out.string() + sf + c.options);
        ASSERT_EQ(r.status, 0) << what << "\n" << r.err;
        EXPECT_NE(r.out.find(c.peak), std::string::npos) << what << "\n" << r.out;
        if (!c.warning) {
            EXPECT_EQ(r.err, "") << what;
            continue;
        }
        // "zavtool render: 警告: N サンプルが...": N of the file's samples.
        const std::string prefix = "zavtool render: 警告: ";
        ASSERT_EQ(r.err.rfind(prefix, 0), 0u) << what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.warning), std::string::npos) << what << "\n" << r.err;
        const long long count = std::stoll(r.err.substr(prefix.size()));
        const std::string wav = testutil::ReadWholeFile(out);
        long long beyond = 0;
        const bool isFloat = c.options.find("float") != std::string::npos;
        for (std::size_t at = 44; at < wav.size(); at += isFloat ? 4 : 2) {
            if (isFloat) {
                float v;
                std::memcpy(&v, wav.data() + at, 4);
                beyond += std::fabs(v) > 1.0f;
            } else {
                const auto v = int16_t(uint8_t(wav[at]) | uint8_t(wav[at + 1]) << 8);
                beyond += v == 32767 || v == -32767; // clipped, or on full scale
            }
        }
        EXPECT_GT(count, 0) << what;
        if (isFloat)
            EXPECT_EQ(count, beyond) << what;
        else
            EXPECT_LE(count, beyond) << what;
    }
}

TEST_F(ZavtoolRender, RefusesBadArgumentsAndBadSoundFontsWithoutAFile) {
    const fs::path out = dir / "bad.wav";
    const std::string base = "render " + In() + " --soundfont " + kSoundFont;
    struct Case {
        std::string args;
        int status;
        const char* message;
    } const cases[] = {
        {"render " + In(), 2, "-o"},
        {base + " -o " + out.string() + " --rate 22050", 2, "--rate"},
        {base + " -o " + out.string() + " --format 24", 2, "--format"},
        {base + " -o " + out.string() + " --tracks 3-1", 2, "--tracks"},
        {base + " -o " + out.string() + " --tracks 7", 2, "--tracks"},
        {base + " -o " + out.string() + " --from x", 2, "--from"},
        {base + " -o " + out.string() + " --threads 0", 2, "--threads"},
        {base + " -o " + out.string() + " --threads 17", 2, "--threads"},
        {base + " -o " + out.string() + " --normalize=yes", 2, "--normalize"},
        {"render " + In() + " -o " + out.string() + " --soundfont " + (dir / "no.sf2").string(), 1,
         "SoundFont がありません"},
        {"render " + In() + " -o " + out.string() + " --soundfont " + In(), 1,
         "SoundFont (SF2) のファイルではありません"},
        {base + " -o " + (dir / "no" / "x.wav").string(), 1, "No such file or directory"},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_FALSE(fs::exists(out)) << c.args;
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"config", "in.mid", "stderr", "stdout"}));
}

// Killed while writing, or in either pass of normalizing: the old file is
// untouched and nothing else is left, not even a temporary file.
TEST_F(ZavtoolRender, AKilledRenderLeavesOnlyTheOldFile) {
    // Two minutes of sparse notes: long enough to be caught at work.
    Track notes;
    notes.Ev(0, {0xC0, 0});
    for (int i = 0; i < 60; ++i)
        notes.Ev(i == 0 ? 0 : 4320, {0x90, 60, 100}).Ev(480, {0x80, 60, 0});
    const Bytes longSong =
        Smf(1, 480, {Track().Meta(0, 0x51, Bytes{0x03, 0x0D, 0x40}).End(), notes.End()});
    const fs::path in = dir / "long.mid";
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(longSong.data()),
               static_cast<std::streamsize>(longSong.size()));
    const fs::path folder = dir / "killed";
    fs::create_directory(folder);
    const fs::path target = folder / "out.wav";
    std::ofstream(target) << "old";

    // How many of the files in `folder` that `pid` has open hold data (an
    // unnamed one shows as "#N (deleted)").
    const auto filesWithData = [&](pid_t pid) {
        int count = 0;
        std::error_code ec;
        const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
        for (fs::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path file = fs::read_symlink(it->path(), ec);
            struct stat st {};
            if (!ec && file.parent_path() == folder && ::stat(it->path().c_str(), &st) == 0 &&
                st.st_size > 0)
                ++count;
        }
        return count;
    };
    struct Case {
        const char* options;
        int files; // killed once this many of its files there hold data
    } const cases[] = {{"", 1}, {" --normalize", 1}, {" --normalize", 2}};
    for (const Case& c : cases) {
        const std::string what = std::string(c.options) + ", " + std::to_string(c.files);
        // zavtool itself, not a shell around it, is what gets killed.
        const std::string command = "ZAV_CONFIG_DIR=" + (dir / "config").string() + " exec " +
                                    ZAV_TOOL_PATH + " render " + in.string() + " --soundfont " +
                                    kSoundFont + c.options + " -o " + target.string() + " >" +
                                    (dir / "stdout").string() + " 2>&1";
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);
        bool killed = false;
        int status = 0;
        for (int polls = 0; polls < 60'000 && !killed; ++polls) {
            if (::waitpid(pid, &status, WNOHANG) == pid)
                break;
            if (filesWithData(pid) >= c.files)
                killed = ::kill(pid, SIGKILL) == 0;
            else
                ::usleep(1000);
        }
        if (!killed)
            ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << what << ": it finished first\n"
            << testutil::ReadWholeFile(dir / "stdout");
        EXPECT_EQ(Names(folder), std::vector<std::string>{"out.wav"}) << what;
        EXPECT_EQ(testutil::ReadWholeFile(target), "old") << what;
    }
}

// A device, a FIFO or a pipe as "/dev/stdout" is written straight, never
// replaced: the WAV header goes first, with sizes of 0xFFFFFFFF where the
// length is unknown until the end, and the exact ones with --normalize, which
// knows it before writing. A link is followed; anything else is refused.
TEST_F(ZavtoolRender, FifosAndDevicesAsOutputAreWrittenStraightNeverReplaced) {
    const std::string base = "render " + In() + " --soundfont " + kSoundFont;
    // The same rendering into regular files, for comparison.
    ASSERT_EQ(Run(base + " -o " + (dir / "plain.wav").string()).status, 0);
    ASSERT_EQ(Run(base + " --normalize -o " + (dir / "normal.wav").string()).status, 0);
    const std::string plain = testutil::ReadWholeFile(dir / "plain.wav");
    const std::string normal = testutil::ReadWholeFile(dir / "normal.wav");
    ASSERT_GT(plain.size(), 1u << 16) << "more than a pipe holds at once";
    std::string streamed = plain;
    streamed.replace(4, 4, "\xFF\xFF\xFF\xFF");
    streamed.replace(40, 4, "\xFF\xFF\xFF\xFF");

    // Into a pipe through a link, as "/dev/stdout" is: the summary goes to
    // stderr instead of into the WAV.
    fs::create_symlink("/proc/self/fd/1", dir / "to-stdout");
    for (const auto& [options, expected] :
         {std::pair<std::string, const std::string*>{"", &streamed}, {" --normalize", &normal}}) {
        const Result r = RunPiped(base + options + " -o " + (dir / "to-stdout").string());
        EXPECT_EQ(r.status, 0) << options << r.err;
        EXPECT_TRUE(r.out == *expected) << options << ": " << r.out.size() << " bytes";
        EXPECT_NE(r.err.find("書き出しました: "), std::string::npos) << options << r.err;
    }
    // Into a FIFO whose reader comes late: zavtool waits for it.
    ASSERT_TRUE(testutil::MakeFifo(dir / "fifo"));
    const fs::path got = dir / "got.wav";
    const Result fifo =
        Run(base + " -o " + (dir / "fifo").string(),
            "(sleep 0.3; cat " + (dir / "fifo").string() + " >" + got.string() + ") & ",
            "; s=$?; wait; exit $s");
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    EXPECT_TRUE(testutil::ReadWholeFile(got) == streamed);
    EXPECT_NE(fifo.out.find("書き出しました: "), std::string::npos) << fifo.out;
    fs::remove(got);

    // A link to a WAV replaces the file it leads to, not the link.
    std::ofstream(dir / "old.wav") << "old";
    fs::create_symlink("old.wav", dir / "link.wav");
    ASSERT_EQ(Run(base + " -o " + (dir / "link.wav").string()).status, 0);
    EXPECT_EQ(testutil::KindOf(dir / "link.wav"), S_IFLNK);
    EXPECT_TRUE(testutil::ReadWholeFile(dir / "old.wav") == plain);

    fs::create_symlink("loop", dir / "loop");
    fs::create_directory(dir / "folder");
    const int sock = testutil::MakeSocket(dir / "sock");
    const bool devices = testutil::MakeCharDevice(dir / "full", 1, 7) &&
                         testutil::MakeCharDevice(dir / "null", 1, 3);
    struct Case {
        std::string name;
        std::string options;
        int status;
        std::string message; // on stderr
        mode_t kind;         // of the node afterwards
    };
    std::vector<Case> cases = {
        {"loop", "", 1, "Too many levels of symbolic links", S_IFLNK},
        {"folder", "", 1, "保存先がフォルダです", S_IFDIR},
    };
    if (sock >= 0)
        cases.push_back({"sock", "", 1, "通常のファイルではありません", S_IFSOCK});
    if (devices) {
        cases.push_back({"full", "", 1, "No space left on device", S_IFCHR});
        cases.push_back({"full", " --normalize", 1, "No space left on device", S_IFCHR});
        cases.push_back({"null", " --normalize", 0, "", S_IFCHR});
    }
    for (const Case& c : cases) {
        const Result r = Run(base + c.options + " -o " + (dir / c.name).string());
        EXPECT_EQ(r.status, c.status) << c.name << c.options << "\n" << r.err;
        if (c.message.empty())
            EXPECT_EQ(r.err, "") << c.name << c.options;
        else
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << c.options << r.err;
        EXPECT_EQ(testutil::KindOf(dir / c.name), c.kind) << c.name << c.options;
    }
    if (sock >= 0)
        ::close(sock);

    std::vector<std::string> expected = {
        "config",  "fifo",      "folder", "in.mid", "link.wav", "loop",     "normal.wav",
        "old.wav", "plain.wav", "status", "stderr", "stdout",   "to-stdout"};
    for (const Case& c : cases)
        if (c.kind == S_IFSOCK || c.kind == S_IFCHR)
            expected.push_back(c.name);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(Names(), expected);
}

} // namespace
