// zavtool record -o OUT --in DEVICE: a performance from a MIDI input into a
// new file, headless, on the same player clock, recorder and take as the
// editor's real-time recording.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"

#include "edit/CTake.h"
#include "midi/CMidiDevList.h"
#include "midi/CMidiInDev.h"
#include "midi/CMidiInputRing.h"
#include "midi/CPlayer.h"
#include "midi/CSteadyPlayClock.h"
#include "midi/RecordSettings.h"
#include "midi/backend/CSynthBackend.h"
#include "midi/backend/MidiBackends.h"
#include "midi/synth/SynthSettings.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "text/ListHelpers.h"
#include "util/CIniProfile.h"
#include "util/Tr.h"

#include <pthread.h>

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <optional>

namespace {

// Declared ahead so kCliRecord can name RunRecord before its definition.
int RunRecord(std::span<const std::string_view> argv);

} // namespace

// The help text's options must match the lists given to CliArgs in RunRecord.
extern const CliCommand kCliRecord{
    "record", TR_NOOP("zavtool", "MIDI 入力の演奏を録音して SMF に保存する"),
    TR_NOOP("zavtool",
            "使い方: zavtool record -o OUT --in DEVICE [--tempo BPM] [--timesig N/D]\n"
            "                      [--resolution TICKS] [--duration SECONDS]\n"
            "                      [--metronome] [--count-in M] [--click-out DEVICE]\n"
            "\n"
            "MIDI 入力 DEVICE (zavtool devices の名前) で受けた演奏を、受けた時刻のとおりに\n"
            "ティックに置いて OUT に保存します。ノート (ベロシティと長さ)、コントロール\n"
            "チェンジ、ピッチベンド、プレッシャー、プログラムチェンジ、システムエクスクルーシブ\n"
            "を録り、アクティブセンシングとクロックは録りません。--duration がなければ Ctrl+C\n"
            "で終わります。OUT はすべて書けたときにだけ置き換えます。\n"
            "\n"
            "  --tempo BPM         テンポ (既定: 120; 小数可)\n"
            "  --timesig N/D       拍子 (既定: 4/4)\n"
            "  --resolution TICKS  四分音符あたりのティック数 1..32767 (既定: 480)\n"
            "  --duration SECONDS  録音する秒数 (小数可)\n"
            "  --metronome         拍ごとにクリックを鳴らす\n"
            "  --count-in M        録音の前に M 小節 (0..2) のカウントを鳴らす (--metronome\n"
            "                      がなくても; 既定: 0)\n"
            "  --click-out DEVICE  クリックの出力 (既定: 設定の出力、なければ ZAV Synth)\n"),
    RunRecord};

namespace {

// Parses a whole decimal number with std::from_chars. It rejects an empty string, trailing text
// ("1.5x"), out-of-range values, and infinities or NaN that from_chars may accept.
std::optional<double> ParseNumber(const std::string& s) {
    double v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

int RunRecord(std::span<const std::string_view> argv) {
    const CliArgs args(kCliRecord, argv,
                       {"-o", "--in", "--tempo", "--timesig", "--resolution", "--duration",
                        "--count-in", "--click-out"},
                       {"--metronome"});
    if (args.WantsHelp() || !args.GetError().empty())
        return args.Finish();
    // Positional arguments are refused outright, so the output can only come from -o.
    if (!args.GetPositional().empty())
        return args.UsageError(Tr("zavtool", "ファイルは -o で指定してください"));
    const std::string* out = args.Get("-o");
    if (!out || out->empty())
        return args.UsageError(Tr("zavtool", "出力ファイルを -o で指定してください"));
    const std::string* in = args.Get("--in");
    if (!in || in->empty())
        return args.UsageError(Tr("zavtool", "MIDI 入力デバイスを --in で指定してください"));

    // Tempo defaults to 120 BPM, and any given value must lie in 1..1000 and may be fractional.
    double bpm = 120;
    if (const std::string* t = args.Get("--tempo")) {
        const auto v = ParseNumber(*t);
        if (!v || *v < 1 || *v > 1000)
            return args.UsageError(Tr("zavtool", "--tempo は 1 から 1000 の数です: ") + *t);
        bpm = *v;
    }
    // The denominator is kept as a power of two, as SMF time signatures store it. The default 4/4
    // is numerator 4, power 2.
    int numerator = 4, power = 2;
    if (const std::string* s = args.Get("--timesig")) {
        const auto slash = s->find('/');
        int n = 0, d = 0;
        // (d & (d - 1)) is nonzero for any d that is not a power of two. For d = 6 that is 6 & 5 =
        // 4, so "3/6" is rejected; for d = 8 it is 8 & 7 = 0.
        if (slash == std::string::npos ||
            !ListHelpers::ParseSignedDecimal(std::string_view(*s).substr(0, slash), n) ||
            !ListHelpers::ParseSignedDecimal(std::string_view(*s).substr(slash + 1), d) || n < 1 ||
            n > 255 || d < 1 || d > 128 || (d & (d - 1)) != 0)
            return args.UsageError(
                Tr("zavtool", "--timesig は N/D (D は 1, 2, 4, ... 128) の形です: ") + *s);
        numerator = n;
        power = 0;
        // Finds log2 of d. For d = 8, power goes 0→1→2→3, stopping when 1 << 3 equals 8.
        while ((1 << power) < d)
            ++power;
    }
    // 1..32767 fits the uint16_t cast below and the SMF limit for ticks per quarter.
    int resolution = 480;
    if (const std::string* r = args.Get("--resolution");
        r &&
        (!ListHelpers::ParseSignedDecimal(*r, resolution) || resolution < 1 || resolution > 32767))
        return args.UsageError(Tr("zavtool", "--resolution は 1 から 32767 です: ") + *r);
    // Stays empty when --duration is absent, and the loop then runs until a signal or a lost
    // device.
    std::optional<int64_t> durationMicros;
    if (const std::string* d = args.Get("--duration")) {
        const auto v = ParseNumber(*d);
        if (!v || *v <= 0 || *v > 24 * 3600)
            return args.UsageError(Tr("zavtool", "--duration は 0 より大きい秒数です: ") + *d);
        // Rounded to microseconds: 1.5 s gives 1'500'000.
        durationMicros = static_cast<int64_t>(std::llround(*v * 1e6));
    }
    // Accepts 0, 1 or 2 measures of count-in.
    int countIn = 0;
    if (const std::string* c = args.Get("--count-in");
        c && (!ListHelpers::ParseSignedDecimal(*c, countIn) || countIn < 0 || countIn > 2))
        return args.UsageError(Tr("zavtool", "--count-in は 0, 1, 2 のどれかです: ") + *c);
    const bool metronome = args.Has("--metronome");

    if (const std::string warning = CheckMidiBackendChoice(); !warning.empty())
        std::fprintf(stderr, "zavtool: %s\n", warning.c_str());
    const CIniProfile profile = ReadCliProfile();
    SynthSettings synth;
    synth.Load(profile);
    CSynthBackend::Instance().SetSettings(synth);
    RecordSettings recordSettings;
    recordSettings.Load(profile);
    // A copy of the configured click sound, in which --click-out replaces only the device.
    MetronomeSound sound = recordSettings.sound;
    if (const std::string* click = args.Get("--click-out"))
        sound.device = *click;

    CSong song;
    // Starts from New(). Track 0 then gets the tempo, and track 1 receives the take.
    song.New();
    song.SetTicksPerQuarter(static_cast<uint16_t>(resolution));
    CTimeSigMap& map = song.GetTimeSigMap();
    // One time signature at the start of the song, then Recompute so measure and tick conversions
    // follow it.
    map.SetEntry({0, 0, static_cast<uint8_t>(numerator), static_cast<uint8_t>(power), 24, 8}, true);
    map.Recompute(true);
    // Microseconds per quarter note is 60e6 / bpm, clamped to the 24-bit range of a tempo event.
    // For example, 120 BPM gives 500'000, while 1 BPM would give 60'000'000 and is clamped to
    // 0xFFFFFF.
    const uint32_t usPerQuarter =
        static_cast<uint32_t>(std::clamp<long long>(std::llround(60e6 / bpm), 1, 0xFFFFFF));
    {
        CTrackGuard conductor(song.GetTrack(0));
        CMidiEvent tempo;
        tempo.Init(0x51, song);
        // Big-endian bytes of usPerQuarter: 500'000 = 0x07A120 gives 07 A1 20. 0x51, used above,
        // is the SMF set-tempo meta type.
        const uint8_t b[3] = {static_cast<uint8_t>(usPerQuarter >> 16),
                              static_cast<uint8_t>(usPerQuarter >> 8),
                              static_cast<uint8_t>(usPerQuarter)};
        tempo.SetData(b, song);
        conductor->InsertEvent(tempo, -1);
        conductor.SetChanged();
    }
    // One track for the take.
    while (song.GetTrackCount() > 2)
        song.DeleteTrack(static_cast<int>(song.GetTrackCount()) - 1);

    // Ctrl+C and kill are taken with sigtimedwait: blocked before any MIDI or
    // timer thread exists, so they reach no other thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The input callbacks push every message here with its time stamp, and the main loop drains
    // it.
    CMidiInputRing ring;
    CMidiInDev input;
    {
        const CMidiDevList devices;
        const int index = devices.FindByName(*in, true);
        if (index < 0) {
            std::fprintf(stderr,
                         Tr("zavtool", "zavtool record: MIDI 入力デバイスが見つかりません: %s\n"),
                         in->c_str());
            return kExitFailure;
        }
        // Set before Open so that system exclusive messages arriving right after the device opens
        // already reach the ring.
        input.SetLongHandler(
            [&ring](std::span<const uint8_t> m, int64_t stamp) { ring.Push(m, stamp); });
        // Failure of either Open or Start is reported with the device's last error and ends the
        // run before any player exists.
        if (!input.Open(devices.GetInput(static_cast<std::size_t>(index)),
                        [&ring](uint32_t m, int64_t stamp) { ring.PushShort(m, stamp); }) ||
            !input.Start()) {
            std::fprintf(
                stderr,
                Tr("zavtool", "zavtool record: %s: MIDI 入力デバイスが使用できません (%s)\n"),
                in->c_str(), input.GetLastError().c_str());
            return kExitFailure;
        }
    }

    // The player runs on the empty song from tick 0. Endless keeps its clock running past the
    // song's end, which gives the time base for stamping input.
    auto player = std::make_unique<CPlayer>(song, 0);
    player->SetEndless(true);
    // The metronome is set up for clicks or for a count-in alone. A count-in plays even without
    // --metronome.
    if (metronome || countIn > 0) {
        std::string error;
        if (!player->SetMetronome(sound, countIn, metronome, error)) {
            std::fprintf(stderr, Tr("zavtool", "zavtool record: メトロノームを鳴らせません: %s\n"),
                         error.c_str());
            return kExitFailure;
        }
    }
    if (!player->Start()) {
        std::fprintf(stderr, Tr("zavtool", "zavtool record: 録音を始められません\n"));
        return kExitFailure;
    }
    // A copy: the player goes before the stop tick is computed.
    const CPlayTimeMap times = player->GetTimeMap();
    // The take may spill to files in the song's temporary folder, and a spill error is reported
    // after recording.
    CTake take(song.GetTempDir());
    // Converts each stamp to a tick with the copied time map. A message starting with 0xF0 goes in
    // as a long (system exclusive) message; everything else is packed as a short message.
    const auto drain = [&] {
        ring.Drain([&](std::span<const uint8_t> m, int64_t stamp) {
            if (!m.empty() && m[0] == 0xF0)
                take.AddLong(m, times.TickAt(stamp));
            else
                take.AddShort(CMidiInputRing::Pack(m), times.TickAt(stamp));
        });
    };

    std::printf(Tr("zavtool", "録音: %s (%s)\n"), in->c_str(), out->c_str());
    std::fflush(stdout);
    // The duration is measured from the player's start due time, not from the moment the loop
    // begins.
    const int64_t startDue = times.GetStartDue();
    int64_t stopClock = 0;
    bool interrupted = false, lost = false;
    // The first check for a vanished input device comes 2 s after start, and later ones come every
    // 2 s.
    int64_t nextCheck = CSteadyPlayClock::Now() + 2'000'000;
    while (true) {
        drain();
        const int64_t now = CSteadyPlayClock::Now();
        // stopClock is set to the exact due time, not to now, so the take's length matches
        // --duration even if the loop wakes late.
        if (durationMicros && now >= startDue + *durationMicros) {
            stopClock = startDue + *durationMicros;
            break;
        }
        if (now >= nextCheck) {
            // Neither ALSA nor JACK tells an input that its device went away.
            nextCheck = now + 2'000'000;
            // A new device list is built for each check, and the input counts as lost once its
            // name is no longer listed.
            if (CMidiDevList().FindByName(*in, true) < 0) {
                lost = true;
                stopClock = now;
                break;
            }
        }
        // Waits 5 ms per round. The ticks come from the stamps, so this delay does not move
        // events; it only bounds how long messages sit in the ring.
        const timespec tick{0, 5'000'000};
        if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
            interrupted = true;
            stopClock = CSteadyPlayClock::Now();
            break;
        }
    }
    // The input first: once it is closed nothing more arrives.
    input.Close();
    // Picks up whatever arrived between the last drain and closing the input.
    drain();
    player.reset(); // clicks stop, the click output is reset
    // Uses the copy of the time map, because the player is already gone here.
    const uint32_t stopTick = times.TickAt(stopClock);
    // Ends the take at the stop tick before it is turned into an edit.
    take.Finish(stopTick);
    // Counts messages the ring could not hold. They are missing from the take, but the file is
    // still saved.
    if (ring.GetDropped() > 0)
        std::fprintf(stderr,
                     Tr("zavtool",
                        "zavtool record: 警告: 受け取りきれなかったメッセージが %llu 個あります\n"),
                     static_cast<unsigned long long>(ring.GetDropped()));
    if (!take.GetSpillError().empty())
        std::fprintf(
            stderr,
            Tr("zavtool",
               "zavtool record: 警告: 一時ファイルに書けないのでメモリに置きました (%s)\n"),
            take.GetSpillError().c_str());
    {
        // Track 1 is the one track left for the take.
        CTrackGuard track(song.GetTrack(1));
        CTrackEdit edit;
        std::string error;
        // Merges the take over 0..stopTick into track 1. If MakeTakeEdit returns false with an
        // empty error, the take is treated as having nothing to add, not as a failure.
        if (MakeTakeEdit(*track, take, TakeMode::kMerge, 0, stopTick, edit, error)) {
            if (!edit.Apply(*track)) {
                std::fprintf(stderr,
                             Tr("zavtool", "zavtool record: 録音をトラックに入れられません\n"));
                return kExitFailure;
            }
            track.SetChanged();
        } else if (!error.empty()) {
            std::fprintf(stderr, "zavtool record: %s\n", error.c_str());
            return kExitFailure;
        }
        // The track lasts at least until the stop tick, so trailing silence is kept in the saved
        // length.
        track->SetEndTime(std::max(track->GetEndTime(), stopTick));
    }
    {
        CTrackGuard conductor(song.GetTrack(0));
        // The conductor's end is set to the stop tick in every case, matching the recorded length.
        conductor->SetEndTime(stopTick);
        conductor.SetChanged();
    }
    if (!SaveSongOrReport(song, *out))
        return kExitFailure;
    // Reported after saving: the file holds what came in before the device disappeared.
    if (lost)
        std::fprintf(stderr,
                     Tr("zavtool", "zavtool record: MIDI 入力デバイス %s が見つからなくなりました。"
                                   "それまでの録音を保存しました\n"),
                     in->c_str());
    std::printf(Tr("zavtool", "%s録音したイベント: %llu\n"),
                interrupted ? Tr("zavtool", "録音を止めました。") : "",
                static_cast<unsigned long long>(take.GetCount()));
    // A lost device still makes the exit a failure, even though the file was saved.
    return lost ? kExitFailure : kExitOk;
}

} // namespace
