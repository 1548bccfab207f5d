// zavtool devices and play, run as a process against the virtual MIDI system,
// whose outputs log what they receive to a file (ZAV_VIRTUAL_MIDI_LOG).
#include "TestFiles.h"
#include "ToolProcess.h"
#include "smf/SmfBuilder.h"

#include "model/CSong.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace smftest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// What one zavtool run left behind: its exit status (-1 if it did not finish), its stdout and
// stderr, and the MIDI log split into lines.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> midi; // "device<TAB>hex" lines the virtual outputs got
};

// Splits text on newlines. A trailing newline adds no empty line, but an empty line in the middle
// is kept. For example, "a\nb\n" gives {"a", "b"}, and "a" without a newline gives {"a"}.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        out.push_back(text.substr(pos, nl - pos));
        pos = nl == std::string::npos ? text.size() : nl + 1;
    }
    return out;
}

class ZavtoolPlay : public testing::Test {
protected:
    // The tool's config folder lives in this play folder, so a zav.ini written by a test affects
    // only this fixture's runs.
    void SetUp() override {
        dir = song.GetTempDir() / "play";
        fs::create_directory(dir);
        fs::create_directory(dir / "config");
    }

    // Runs zavtool with `args`; `interruptAfter` > 0 sends Ctrl+C (SIGINT)
    // that long after the start. Never waits longer than 30 seconds.
    Outcome Zavtool(std::vector<std::string> args, std::chrono::milliseconds interruptAfter = 0ms,
                    std::vector<std::pair<std::string, std::string>> env = {}) {
        const fs::path out = dir / "stdout", err = dir / "stderr", log = dir / "midi.log";
        // The log is removed before each run, so lines from an earlier run are never read back as
        // this run's output.
        fs::remove(log);
        // The fixed variables go in front of the caller's list, so a test's own ZAV_MIDI_BACKEND
        // comes later. The jack cases expect that later value to take effect.
        env.insert(env.begin(), {{"ZAV_MIDI_BACKEND", "virtual"},
                                 {"ZAV_VIRTUAL_MIDI_LOG", log.string()},
                                 {"ZAV_CONFIG_DIR", (dir / "config").string()}});
        // stdout and stderr go to files truncated for each run. The parent's descriptors are
        // closed once they have been handed to StartTool.
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const pid_t pid = testutil::StartTool(ZAV_TOOL_PATH, std::move(args), env, o, e);
        close(o);
        close(e);
        // Returns -1 once 30 seconds have passed. The outcome is still returned, so the checks
        // that follow can show whatever the tool wrote.
        const int status = testutil::WaitForTool(pid, 30s, interruptAfter);
        if (status == -1)
            ADD_FAILURE() << "zavtool did not finish";
        return {status, testutil::ReadWholeFile(out),
                testutil::ReadWholeFile(err), Lines(testutil::ReadWholeFile(log))};
    }

    // Writes the bytes as a binary file in the play folder and returns its path as a string, ready
    // for the argument list.
    std::string File(const std::string& name, const Bytes& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }

    CSong song; // only for its temporary directory
    fs::path dir;
};

// 48 ms per quarter: the song is over in a moment (then 2 s to the end notice).
const Bytes kShort =
    Smf(1, 480,
        {Track().Meta(0, 0x51, Bytes{0x00, 0xBB, 0x80}).End(),
         Track().Ev(0, {0xC0, 5}).Ev(0, {0x90, 60, 100}).Ev(480, {0x80, 60, 0}).End(),
         Track().Meta(0, 0x21, Bytes{3}).Ev(1920, {0x91, 64, 90}).Ev(480, {0x81, 64, 0}).End()});

// The first run uses only the virtual backend. The second points JACK at a server that cannot
// exist, so only the built-in ZAV Synth is listed. The third adds a zav.ini with a missing
// SoundFont, so the listing shows the reason and play exits 1.
TEST_F(ZavtoolPlay, DevicesListsOutputsAndInputsWithTheirInformation) {
    const Outcome r = Zavtool({"devices"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("出力デバイス (3)\n  Virtual Out 1\n      種類 : 仮想デバイス\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("入力デバイス (1)\n  Virtual In 1\n"), std::string::npos) << r.out;

    // The process id keeps the server name apart from any JACK server that really runs on the
    // machine.
    const Outcome none = Zavtool({"devices"}, 0ms,
                                 {{"ZAV_MIDI_BACKEND", "jack"},
                                  {"JACK_DEFAULT_SERVER", "zav-none-" + std::to_string(getpid())}});
    // Only ZAV Synth; the virtual system alone leaves it out.
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out.rfind("出力デバイス (1)\n  ZAV Synth\n      種類 : 内蔵シンセサイザ", 0), 0u)
        << none.out;
    EXPECT_NE(none.out.find("\n\n入力デバイス (0)\n  (なし)\n"), std::string::npos) << none.out;
    EXPECT_EQ(none.err, "");
    EXPECT_EQ(r.out.find("ZAV Synth"), std::string::npos);

    // Without a usable SoundFont it is listed with the reason, and playing
    // through it says why it cannot.
    std::ofstream(dir / "config" / "zav.ini") << "[ZAV Synth]\nSoundFont=/nonexistent/gm.sf2\n";
    const std::vector<std::pair<std::string, std::string>> jackAbsent = {
        {"ZAV_MIDI_BACKEND", "jack"},
        {"JACK_DEFAULT_SERVER", "zav-none-" + std::to_string(getpid())}};
    const Outcome broken = Zavtool({"devices"}, 0ms, jackAbsent);
    EXPECT_NE(
        broken.out.find("  ZAV Synth\n      種類 : 内蔵シンセサイザ (General MIDI, libfluidsynth)\n"
                        "      使用不可 : SoundFont がありません: /nonexistent/gm.sf2\n"),
        std::string::npos)
        << broken.out;
    const Outcome play =
        Zavtool({"play", File("s.mid", kShort), "--out", "ZAV Synth"}, 0ms, jackAbsent);
    EXPECT_EQ(play.status, 1);
    EXPECT_NE(play.err.find("ZAV Synth を開けません: SoundFont がありません: /nonexistent/gm.sf2"),
              std::string::npos)
        << play.err;
    // The profile is removed so that later runs in this test do not pick it up.
    std::filesystem::remove(dir / "config" / "zav.ini");
}

// An unknown backend name only leads to a warning on stderr that lists the working names; the run
// still exits 0.
TEST_F(ZavtoolPlay, UnknownBackendIsWarnedAboutWithTheNamesThatWork) {
    const Outcome r = Zavtool({"devices"}, 0ms,
                              {{"ZAV_MIDI_BACKEND", "pipewire"},
                               {"JACK_DEFAULT_SERVER", "zav-none-" + std::to_string(getpid())}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("ZAV_MIDI_BACKEND の値 \"pipewire\" は使えません (alsa, jack, virtual"),
              std::string::npos)
        << r.err;
}

TEST_F(ZavtoolPlay, PlaysThroughTheDefaultAndTheMappedPorts) {
    const std::string file = File("short.mid", kShort);
    // Port 3 is mapped to Virtual Out 2, while everything else uses --out. The first five messages
    // are the first track's program change and note on Out 1 and the other track's note on Out 2.
    // Each note-off is logged as a note-on with velocity 0.
    const Outcome r =
        Zavtool({"play", file, "--out", "Virtual Out 1", "--port", "3=Virtual Out 2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("出力: Virtual Out 1\n出力: Virtual Out 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("小節 0\n"), std::string::npos);
    EXPECT_NE(r.out.find("演奏が終わりました\n"), std::string::npos);
    const std::vector<std::string> expected = {"Virtual Out 1\tC0 05", "Virtual Out 1\t90 3C 64",
                                               "Virtual Out 1\t90 3C 00", "Virtual Out 2\t91 40 5A",
                                               "Virtual Out 2\t91 40 00"};
    // The size is asserted first, so the five-element slice below never reads past the end.
    ASSERT_GE(r.midi.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(r.midi.begin(), r.midi.begin() + 5), expected);
    // Then the reset of both devices (no note is left on).
    EXPECT_EQ(r.midi.size(), expected.size() + 2 * 48);
}

TEST_F(ZavtoolPlay, VerboseSaysOnceWhichPriorityTheTimerThreadGot) {
    const std::string file = File("short.mid", kShort);
    // Only --verbose prints the priority line, exactly once, in one of the two known wordings. The
    // plain run at the end must print none.
    const Outcome r = Zavtool({"play", file, "--out", "Virtual Out 1", "--verbose"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Granted or refused, whichever this machine does; never a failure.
    const std::string granted = "演奏スレッドはリアルタイム優先度 (SCHED_FIFO ";
    const std::string refused = "演奏スレッドは通常の優先度で動いています (リアルタイム優先度を使えません)\n";
    const std::size_t at = r.out.find("演奏スレッドは");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_TRUE(r.out.compare(at, granted.size(), granted) == 0 ||
                r.out.compare(at, refused.size(), refused) == 0)
        << r.out;
    // rfind landing on the same position as find means the phrase appears exactly once.
    EXPECT_EQ(r.out.rfind("演奏スレッドは"), at) << "said more than once";
    // The virtual outputs play at once: nothing is sent ahead.
    EXPECT_NE(r.out.find("先送り: 0.0 ms\n"), std::string::npos) << r.out;
    EXPECT_EQ(Zavtool({"play", file, "--out", "Virtual Out 1"}).out.find("演奏スレッドは"),
              std::string::npos);
}

TEST_F(ZavtoolPlay, TakesItsDevicesFromTheProfileAndStartsAtAMeasure) {
    // The profile names Virtual Out 3 as the default output and lists port 3 with an empty device
    // name. No --out is given, so the devices come from the profile alone.
    std::ofstream(dir / "config" / "zav.ini")
        << "[Midi Device]\nNameOut=Virtual Out 3\nOutCount=1\n"
           "Port0=3\nName0=\n";
    const Outcome r = Zavtool({"play", File("short.mid", kShort), "--from", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Measure 1 begins at tick 1920, where the only note of port 3 is: a port
    // listed without a device plays nowhere, and the chase of measure 0 sends
    // the program change.
    ASSERT_FALSE(r.midi.empty());
    EXPECT_EQ(r.midi[0], "Virtual Out 3\tC0 05");
    for (const std::string& line : r.midi)
        EXPECT_EQ(line.rfind("Virtual Out 3\t", 0), 0u) << line;
    // One message before the reset, the chased program change, because the note at tick 1920 is on
    // port 3, which has no device.
    EXPECT_EQ(r.midi.size(), 1u + 48);
}

TEST_F(ZavtoolPlay, CtrlCStopsWithNothingLeftSounding) {
    // A note held for a minute.
    const std::string file =
        File("long.mid",
             Smf(0, 480, {Track().Ev(0, {0x90, 60, 100}).Ev(480 * 120, {0x80, 60, 0}).End()}));
    const Outcome r = Zavtool({"play", file, "--out", "Virtual Out 1"}, 700ms);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("演奏を中断しました\n"), std::string::npos) << r.out;
    ASSERT_EQ(r.midi.size(), 2u + 48);
    EXPECT_EQ(r.midi[0], "Virtual Out 1\t90 3C 64");
    EXPECT_EQ(r.midi[1], "Virtual Out 1\t80 3C 00");
    EXPECT_EQ(r.midi[2], "Virtual Out 1\tB0 78 00");
    EXPECT_EQ(r.midi.back(), "Virtual Out 1\tBF 40 00");
}

TEST_F(ZavtoolPlay, RefusesWhatCannotBePlayed) {
    // Each bad invocation must fail before anything is sent. It exits 1 for a device, file or
    // content problem and 2 for a bad or missing argument, with the given text on stderr.
    const std::string file = File("short.mid", kShort);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"play", file}, 1, "有効な MIDI 出力デバイスが設定されていません"},
        {{"play", file, "--out", "Nowhere"}, 1, "通常 のデバイスがありません: Nowhere"},
        {{"play", file, "--out", "Virtual Out 1", "--port", "128=x"}, 2, "--port"},
        {{"play", file, "--out", "Virtual Out 1", "--port", "x"}, 2, "--port"},
        {{"play", file, "--out", "Virtual Out 1", "--from", "-1"}, 2, "--from"},
        {{"play", (dir / "missing.mid").string(), "--out", "Virtual Out 1"}, 1, "missing.mid"},
        {{"play", File("empty.mid", Smf(1, 480, {Track().End()})), "--out", "Virtual Out 1"},
         1,
         "演奏するイベントがありません"},
        {{"play"}, 2, "ファイルを一つ指定してください"},
    };
    for (const Case& c : cases) {
        const Outcome r = Zavtool(c.args);
        // The case's last argument labels a failure, so the failing case can be identified.
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The log was removed before the run, so an empty list means nothing reached any virtual
        // output.
        EXPECT_TRUE(r.midi.empty());
    }
}

} // namespace
