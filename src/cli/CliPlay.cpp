// zavtool play FILE [--out NAME] [--port N=NAME]... [--from MEASURE]: plays a
// song through the playback engine, showing the measure it is in.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"

#include "midi/CMidiDevList.h"
#include "midi/CPlayer.h"
#include "midi/CSteadyPlayClock.h"
#include "midi/MidiDeviceSettings.h"
#include "midi/backend/CSynthBackend.h"
#include "midi/backend/MidiBackends.h"
#include "midi/synth/SynthSettings.h"
#include "model/CSong.h"
#include "smf/SmfFile.h"
#include "text/ListHelpers.h"
#include "util/CIniProfile.h"
#include "util/SettingsPaths.h"
#include "util/Tr.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

#include <csignal>
#include <unistd.h>

namespace {

// Declared ahead so that kCliPlay below can name RunPlay as its run function before the definition
// further down.
int RunPlay(std::span<const std::string_view> argv);

} // namespace

// The command entry: its name, a one-line summary, and the help text passed through TR_NOOP. The
// options listed in the help are the ones RunPlay hands to CliArgs, so a new option must be added
// in both places.
extern const CliCommand kCliPlay{
    "play", TR_NOOP("zavtool", "SMF を MIDI 出力デバイスで演奏する"),
    TR_NOOP("zavtool",
            "使い方: zavtool play FILE [--out NAME] [--port N=NAME]... [--from MEASURE] [--verbose]\n"
            "\n"
            "SMF を演奏し、演奏中の小節を表示します。Ctrl+C で止めると、鳴っている音を\n"
            "すべて止めてから終わります。\n"
            "\n"
            "  --out NAME       ポートのないトラックと、一覧にないポートの出力デバイス (通常)\n"
            "  --port N=NAME    ポート N (0〜127) の出力デバイス。何度でも指定できます。\n"
            "                   NAME が空のポートは鳴らしません。\n"
            "  --from MEASURE   演奏を始める小節 (0 から、画面と同じ番号)\n"
            "  --verbose        演奏スレッドの優先度などの詳しい情報も表示します\n"
            "\n"
            "デバイスは名前で指定します (zavtool devices で一覧を表示)。指定がないものは\n"
            "設定ファイル zav.ini の [Midi Device] に従います。設定ファイルはエディタと共通で、\n"
            "ZAV_CONFIG_DIR のフォルダ、なければ ~/.config/zav (XDG_CONFIG_HOME/zav) にあるもの\n"
            "です (zavtool と同じフォルダに zav.ini があればそれを使います)。\n"),
    RunPlay};

namespace {

// "N=NAME" into the settings: replaces the row of port N or adds one.
bool AddPort(MidiDeviceSettings& settings, const std::string& assignment) {
    // The split is at the first '=', so "3=A=B" gives port 3 the name "A=B".
    const std::size_t eq = assignment.find('=');
    int port = -1;
    // Rejects a missing '=', an empty number ("=Synth"), anything ParseSignedDecimal refuses, and
    // ports outside 0..127. For example, "3=Synth" passes with port 3, while "128=Synth" and
    // "x=Synth" fail.
    if (eq == std::string::npos || eq == 0 ||
        !ListHelpers::ParseSignedDecimal(std::string_view(assignment).substr(0, eq), port) ||
        port < 0 || port > 127)
        return false;
    // Everything after '=' is the name, and it may be empty: "5=" stores an empty name for port 5,
    // which the help text describes as silencing that port.
    const std::string name = assignment.substr(eq + 1);
    // A row already holding port N, whether from the settings file or an earlier --port, is
    // overwritten instead of duplicated. So the last --port for a port wins.
    auto it = std::find_if(settings.ports.begin(), settings.ports.end(),
                           [&](const MidiPortRow& r) { return r.port == port; });
    if (it != settings.ports.end())
        it->name = name;
    else
        settings.ports.push_back({port, name});
    return true;
}

// Called only when Launch reports kNoDevice. It prints the general message, then the device Launch
// failed to open and why, if it named one, then every configured name that the current device list
// does not contain.
void ReportNoDevice(const MidiDeviceSettings& settings, const std::string& failedDevice,
                    const std::string& failedReason) {
    std::fprintf(stderr,
                 Tr("zavtool", "zavtool play: 有効な MIDI 出力デバイスが設定されていません\n"));
    if (!failedDevice.empty())
        std::fprintf(stderr, Tr("zavtool", "zavtool play: %s を開けません: %s\n"),
                     failedDevice.c_str(), failedReason.c_str());
    // A fresh device list, so the names are checked against the devices present now, not when the
    // settings were written.
    const CMidiDevList list;
    const auto missing = [&](const std::string& what, const std::string& name) {
        // Empty names are not reported, since they mean "no device" rather than a device that is
        // missing.
        if (!name.empty() && list.FindByName(name, false) < 0)
            std::fprintf(stderr, Tr("zavtool", "zavtool play: %s のデバイスがありません: %s\n"),
                         what.c_str(), name.c_str());
    };
    missing(Tr("zavtool", "通常"), settings.nameOut);
    for (const MidiPortRow& r : settings.ports)
        missing(Tr("zavtool", "ポート ") + std::to_string(r.port), r.name);
    std::fprintf(stderr,
                 Tr("zavtool", "--out でデバイスを指定してください。一覧は \"zavtool devices\" で"
                               "表示できます。\n"));
}

// Written by the timer thread, read by the main thread's loop: atomics only,
// so that the thread sending the notes never waits for the terminal.
struct Progress {
    // Set once, when the player's notice says playback ended, and never cleared. The main loop
    // stops on it.
    std::atomic<bool> ended{false};
    // Only used for the measure display, so relaxed loads and stores are enough; no other data is
    // read through it.
    std::atomic<uint32_t> lastTick{0};
};

// Parses options, applies the settings file and then the command line, reads the song, and
// launches the player. It then polls for end, a lost device or a stop signal every 100 ms while
// printing the current measure. It stops the player before reporting.
int RunPlay(std::span<const std::string_view> argv) {
    // The first list holds options that take a value; "--verbose" is a flag without one.
    const CliArgs args(kCliPlay, argv, {"--out", "--port", "--from"}, {"--verbose"});
    if (args.WantsHelp() || !args.GetError().empty())
        return args.Finish();
    if (args.GetPositional().size() != 1)
        return args.UsageError(Tr("zavtool", "ファイルを一つ指定してください"));
    const std::string& file = args.GetPositional()[0];

    // A warning about the MIDI backend choice is printed, but playback still goes on.
    if (const std::string warning = CheckMidiBackendChoice(); !warning.empty())
        std::fprintf(stderr, "zavtool: %s\n", warning.c_str());
    // The profile is loaded first so that --out and --port, applied right after, override the
    // file's [Midi Device] values.
    MidiDeviceSettings settings;
    const CIniProfile profile = ReadCliProfile();
    settings.Load(profile);
    SynthSettings synth;
    synth.Load(profile);
    CSynthBackend::Instance().SetSettings(synth);
    // --out replaces only the default output name; ports keep their own rows.
    if (const std::string* out = args.Get("--out"))
        settings.nameOut = *out;
    // Each --port is applied in order, and the first malformed one aborts with a usage error.
    for (const std::string& assignment : args.GetAll("--port"))
        if (!AddPort(settings, assignment))
            return args.UsageError(Tr("zavtool", "--port は N=NAME の形で、N は 0〜127 です: ") +
                                   assignment);
    int measure = 0;
    if (const std::string* from = args.Get("--from")) {
        if (!ListHelpers::ParseSignedDecimal(*from, measure) || measure < 0)
            return args.UsageError(
                Tr("zavtool", "--from には小節番号 (0 以上の整数) を指定してください"));
    }

    CSong song;
    if (!ReadSongOrReport(file, song))
        return kExitFailure;
    const CTimeSigMap& map = song.GetTimeSigMap();
    uint32_t startTick = 0;
    // Converts the 0-based measure number to its starting tick and fails when the song has no such
    // measure. Measure 0 always gives tick 0 if it exists.
    if (!map.TryMeasureToTick(measure, 0, 0, startTick)) {
        std::fprintf(stderr, Tr("zavtool", "zavtool play: 小節 %d は範囲外です\n"), measure);
        return kExitFailure;
    }
    // The latest track end time gives the last measure for the "m / last" display. For an empty
    // song it stays 0.
    uint32_t end = 0;
    for (std::size_t i = 0; i < song.GetTrackCount(); ++i)
        end = std::max(end, song.GetTrack(i)->GetEndTime());

    // Ctrl+C and kill are taken here with sigtimedwait: blocked before any
    // MIDI or timer thread exists, so they reach no other thread.
    sigset_t stopSignals;
    // SIGINT, SIGTERM and SIGHUP are all treated as a request to stop playback, not as an
    // immediate exit.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Progress progress;
    // Starts at the --from tick, so the first display shows the starting measure before the timer
    // thread sends any notice.
    progress.lastTick = startTick;
    CPlayer::StartError error{};
    std::string failedDevice, failedReason;
    // On failure the launch returns null and fills error, and on a device failure also
    // failedDevice and failedReason. The callback runs on the timer thread and only stores into
    // the atomics.
    auto player = CPlayer::Launch(
        song, startTick, settings,
        [&progress](const PlayNotice& n) {
            // Timer thread: the main thread's loop looks at these.
            if (n.ended)
                progress.ended.store(true);
            else
                progress.lastTick.store(n.position.lastTick, std::memory_order_relaxed);
        },
        error, nullptr, {}, &failedDevice, &failedReason);
    // kNoDevice gets the detailed device report. Any other start error is reported as the song
    // having no events to play.
    if (!player) {
        if (error == CPlayer::StartError::kNoDevice)
            ReportNoDevice(settings, failedDevice, failedReason);
        else
            std::fprintf(stderr, Tr("zavtool", "zavtool play: %s: 演奏するイベントがありません\n"),
                         file.c_str());
        return kExitFailure;
    }

    std::printf(Tr("zavtool", "演奏: %s\n"), file.c_str());
    // Lists each output device the port map opened, with any notice the device carries.
    for (std::size_t d = 0; d < player->GetPortMap().GetDeviceCount(); ++d) {
        const CMidiOutDev& device = player->GetPortMap().GetDevice(d);
        std::printf(Tr("zavtool", "出力: %s\n"), device.GetName().c_str());
        if (const std::string notice = device.GetNotice(); !notice.empty())
            std::printf("  %s\n", notice.c_str());
    }
    if (args.Has("--verbose")) {
        std::printf("%s\n",
                    CSteadyPlayClock::DescribePriority(player->GetClock().GetRealtimePriority(),
                                                       player->GetClock().IsRoundRobin())
                        .c_str());
        // The send-ahead value is divided by 1000 and printed as ms, so it is in microseconds.
        std::printf(Tr("zavtool", "先送り: %.1f ms\n"), static_cast<double>(player->GetSendAhead()) / 1000.0);
    }
    // Flushed so that the header is out before the loop starts rewriting the status line.
    std::fflush(stdout);
    // On a terminal the measure is redrawn in place with '\r'. Otherwise, for a pipe or file, each
    // new measure gets its own line.
    const bool terminal = isatty(STDOUT_FILENO) == 1;
    const int32_t lastMeasure = map.TickToMeasureNumber(end);
    int32_t shown = -1;
    bool interrupted = false;
    std::string lost; // the device whose system went away
    // Checks in this order: end of song, then a lost device, then a measure change. Only then does
    // it wait up to 100 ms for a stop signal. A signal cuts the wait short, so Ctrl+C takes effect
    // at once.
    while (true) {
        if (progress.ended.load())
            break;
        // Scanning stops at the first lost device, and only its name is reported.
        for (std::size_t d = 0; d < player->GetPortMap().GetDeviceCount() && lost.empty(); ++d)
            if (player->GetPortMap().GetDevice(d).IsLost())
                lost = player->GetPortMap().GetDevice(d).GetName();
        if (!lost.empty())
            break;
        const int32_t m =
            map.TickToMeasureNumber(progress.lastTick.load(std::memory_order_relaxed));
        // Prints only when the measure changes, so most 100 ms rounds write nothing.
        if (m != shown) {
            shown = m;
            if (terminal)
                std::printf(Tr("zavtool", "\r小節 %d / %d "), m, lastMeasure);
            else
                std::printf(Tr("zavtool", "小節 %d\n"), m);
            std::fflush(stdout);
        }
        const timespec tick{0, 100'000'000};
        // sigtimedwait returns the signal number, always positive, when one of the blocked stop
        // signals is pending. It returns -1 on timeout or interruption, and the loop then just
        // goes on.
        if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
            interrupted = true;
            break;
        }
    }
    // Stopping resets every device: nothing is left sounding.
    player->Stop();
    // Read after Stop, while the player still exists, because it is destroyed on the next line.
    const uint64_t xruns = player->GetXruns();
    // The player is destroyed before the closing messages, so its threads are gone when the
    // process reports and exits.
    player.reset();
    // Ends the '\r' status line so the next message starts on its own line.
    if (terminal)
        std::printf("\n");
    if (!lost.empty()) {
        // stdout is flushed first so that the status output comes before the error when both
        // streams share a terminal.
        std::fflush(stdout);
        std::fprintf(
            stderr,
            Tr("zavtool",
               "zavtool play: MIDI 出力 %s の接続が切れました (JACK サーバーが止まりました)。"
               "演奏を中止します\n"),
            lost.c_str());
        // A lost device makes the run a failure even though part of the song was played.
        return kExitFailure;
    }
    std::printf(interrupted ? Tr("zavtool", "演奏を中断しました\n")
                            : Tr("zavtool", "演奏が終わりました\n"));
    // xruns are mentioned only when there were any.
    if (xruns > 0)
        std::printf(Tr("zavtool", "演奏中に JACK の音切れ (xrun) が %llu 回ありました\n"),
                    static_cast<unsigned long long>(xruns));
    return kExitOk;
}

} // namespace
