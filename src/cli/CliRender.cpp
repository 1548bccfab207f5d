// zavtool render IN -o OUT.wav [--soundfont SF2] [--rate 44100|48000]
// [--tracks A-B] [--from MEASURE] [--format 16|float] [--threads N]
// [--normalize]: the song rendered offline through ZAV Synth into a WAV file.
// The peak goes to stdout with the summary (to stderr when OUT is stdout);
// samples beyond full scale are warned about on stderr.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"

#include "midi/synth/CSynthRenderer.h"
#include "midi/synth/SynthSettings.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "text/ListHelpers.h"
#include "util/CIniProfile.h"
#include "util/Tr.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Declared ahead so kCliRender can name RunRender before its definition.
int RunRender(std::span<const std::string_view> argv);

} // namespace

// The help text's options must match the lists given to CliArgs in RunRender.
extern const CliCommand kCliRender{
    "render", TR_NOOP("zavtool", "SMF を内蔵シンセサイザ ZAV Synth で WAV ファイルに書き出す"),
    TR_NOOP("zavtool",
            "使い方: zavtool render IN -o OUT.wav [--soundfont SF2] [--rate 44100|48000]\n"
            "                      [--tracks A-B] [--from MEASURE] [--format 16|float]\n"
            "                      [--threads N] [--normalize]\n"
            "\n"
            "SMF IN を ZAV Synth (General MIDI SoundFont による内蔵シンセサイザ) で演奏した音を、\n"
            "実時間より速くステレオの WAV ファイル OUT に書き出します。演奏と同じく、トラックの\n"
            "ソロとミュート、テンポ変更、開始位置までの状態 (チェイス) が反映されます。\n"
            "イベントはそれぞれの時刻のサンプルで発音されます。OUT は書き出しがすべて成功\n"
            "したときにだけ作られ (置き換えられ) ます。OUT が FIFO か装置 (/dev/stdout など)\n"
            "なら置き換えずにそのまま書き込み、WAV ヘッダの長さは 0xFFFFFFFF (長さ不明、\n"
            "--normalize では正確な長さ) になります。要約と進行状況は、OUT が標準出力なら\n"
            "標準エラーに出ます。\n"
            "\n"
            "  -o OUT.wav        出力する WAV ファイル (必須)\n"
            "  --soundfont SF2   使う SoundFont (既定: 設定ファイルの [ZAV Synth] SoundFont、\n"
            "                    なければシステムの GM SoundFont)\n"
            "  --rate HZ         サンプリング周波数 44100 か 48000 (既定: 44100)\n"
            "  --tracks A-B      トラック A〜B だけを鳴らす (A だけでも可)。範囲外のトラックは\n"
            "                    ミュートになりますが、トラック 0 (テンポなど) は常に鳴ります\n"
            "  --from MEASURE    書き出しを始める小節 (0 から、画面と同じ番号)\n"
            "  --format 16|float 16 ビット整数 (既定) か 32 ビット浮動小数点\n"
            "  --threads N       チャンネルを N 組に分けて並列に書き出す (1〜16、既定: CPU\n"
            "                    コア 2 つに 1 組)。1 組が 2 スレッドを使います。音は同じ\n"
            "                    ですが、同時発音数 256 は組ごとです\n"
            "  --normalize       ピークが -1 dBFS になるように音量をそろえる (書き出し先の\n"
            "                    フォルダ、FIFO や装置なら一時フォルダに一時ファイルを使います)\n"
            "\n"
            "音量、リバーブ、コーラスは設定ファイル zav.ini の [ZAV Synth] に従います\n"
            "(Gain, Reverb, Chorus)。書き出しの後にピークを表示し、フルスケールを超えた\n"
            "サンプル (16 ビットではクリップしたサンプル) があれば、その数を警告します。\n"),
    RunRender};

namespace {

// "3" gives 3..3, and "2-5" gives 2..5. "5-2" fails on last >= first, and a negative first number
// fails on first < 0.
bool ParseTrackRange(const std::string& text, int& first, int& last) {
    const std::size_t dash = text.find('-');
    const std::string_view a = std::string_view(text).substr(0, dash);
    if (!ListHelpers::ParseSignedDecimal(a, first) || first < 0)
        return false;
    last = first;
    // Without a dash, substr(0, npos) above took the whole text as the single track.
    if (dash == std::string::npos)
        return true;
    // Track numbers above the song's count are checked in RunRender, once the song has been read.
    return ListHelpers::ParseSignedDecimal(std::string_view(text).substr(dash + 1), last) &&
           last >= first;
}

// Whether `path` is where standard output goes.
bool IsStdout(const std::string& path) {
    // Compares the device and inode of path with those of file descriptor 1. This is true for
    // /dev/stdout or for the very file stdout is redirected to, and false when path does not exist
    // yet.
    struct stat target {};
    struct stat out {};
    return ::stat(path.c_str(), &target) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 &&
           target.st_dev == out.st_dev && target.st_ino == out.st_ino;
}

// "ピーク -3.1 dBFS", with the change that normalizing made.
std::string PeakText(const CSynthRenderer::Result& result, bool normalized) {
    // snprintf truncates into the 96-byte buffer instead of overrunning it.
    char text[96];
    // !(peak > 0) also catches NaN, not only zero, and reports silence.
    if (!(result.peak > 0.0f))
        return Tr("zavtool", "無音");
    // 20·log10 of the linear peak: a peak of 0.5 gives about -6.0 dBFS.
    const double dB = 20 * std::log10(static_cast<double>(result.peak));
    // A peak below kSilence was left unscaled by normalizing. Otherwise the gain is shown in dB,
    // so a gain of 2 shows as +6.0 dB.
    if (normalized && result.peak < CSynthRenderer::kSilence)
        std::snprintf(text, sizeof text, Tr("zavtool", "ピーク %+.1f dBFS (無音のため正規化なし)"),
                      dB);
    else if (normalized)
        std::snprintf(text, sizeof text, Tr("zavtool", "ピーク %+.1f dBFS (正規化 %+.1f dB)"), dB,
                      20 * std::log10(result.gain));
    else
        std::snprintf(text, sizeof text, Tr("zavtool", "ピーク %+.1f dBFS"), dB);
    return text;
}

int RunRender(std::span<const std::string_view> argv) {
    const CliArgs args(
        kCliRender, argv,
        {"-o", "--soundfont", "--rate", "--tracks", "--from", "--format", "--threads"},
        {"--normalize"});
    if (args.WantsHelp() || !args.GetError().empty())
        return args.Finish();
    if (args.GetPositional().size() != 1)
        return args.UsageError(Tr("zavtool", "入力ファイルを一つ指定してください"));
    const std::string* out = args.Get("-o");
    if (!out || out->empty())
        return args.UsageError(Tr("zavtool", "出力ファイルを -o で指定してください"));

    CSynthRenderer::Options options;
    // Only these two exact strings are accepted; "44.1k" or "44100.0" are usage errors.
    if (const std::string* rate = args.Get("--rate")) {
        if (*rate != "44100" && *rate != "48000")
            return args.UsageError(Tr("zavtool", "--rate は 44100 か 48000 です: ") + *rate);
        options.sampleRate = *rate == "44100" ? 44100 : 48000;
    }
    if (const std::string* format = args.Get("--format")) {
        if (*format != "16" && *format != "float")
            return args.UsageError(Tr("zavtool", "--format は 16 か float です: ") + *format);
        options.floatSamples = *format == "float";
    }
    if (const std::string* threads = args.Get("--threads")) {
        // Parsed straight into options.groups, so a rejected value ends the run before that field
        // is used.
        if (!ListHelpers::ParseSignedDecimal(*threads, options.groups) || options.groups < 1 ||
            options.groups > 16)
            return args.UsageError(
                Tr("zavtool", "--threads には 1〜16 の整数を指定してください: ") + *threads);
    }
    options.normalize = args.Has("--normalize");
    int measure = 0;
    if (const std::string* from = args.Get("--from")) {
        if (!ListHelpers::ParseSignedDecimal(*from, measure) || measure < 0)
            return args.UsageError(
                Tr("zavtool", "--from には小節番号 (0 以上の整数) を指定してください"));
    }
    // -1 means no --tracks, and nothing is muted.
    int firstTrack = -1;
    int lastTrack = -1;
    if (const std::string* tracks = args.Get("--tracks")) {
        if (!ParseTrackRange(*tracks, firstTrack, lastTrack))
            return args.UsageError(Tr("zavtool", "--tracks は A-B (0 ≦ A ≦ B) か A の形です: ") +
                                   *tracks);
    }
    SynthSettings synth;
    // File settings first, then --soundfont replaces only the SoundFont path.
    synth.Load(ReadCliProfile());
    if (const std::string* sf = args.Get("--soundfont")) {
        if (sf->empty())
            return args.UsageError(Tr("zavtool", "--soundfont にファイルを指定してください"));
        synth.soundFont = *sf;
    }

    const std::string& file = args.GetPositional()[0];
    CSong song;
    if (!ReadSongOrReport(file, song))
        return kExitFailure;
    // The upper bound needs the song's track count, so this check waits until the song is read.
    // The message lists the valid range 0..count-1.
    if (firstTrack >= 0) {
        if (static_cast<std::size_t>(lastTrack) >= song.GetTrackCount())
            return args.UsageError(
                Tr("zavtool", "--tracks の範囲にないトラックがあります (トラックは 0〜") +
                std::to_string(song.GetTrackCount() - 1) + ")");
        // As if muted on the sheet; the conductor track keeps the tempo.
        for (std::size_t t = 1; t < song.GetTrackCount(); ++t)
            if (static_cast<int>(t) < firstTrack || static_cast<int>(t) > lastTrack)
                song.GetTrack(t)->SetPlayMode(CTrack::kMute);
    }
    // Converts the 0-based --from measure to the tick where rendering starts, and fails if the
    // song has no such measure.
    if (!song.GetTimeSigMap().TryMeasureToTick(measure, 0, 0, options.startTick)) {
        std::fprintf(stderr, Tr("zavtool", "zavtool render: 小節 %d は範囲外です\n"), measure);
        return kExitFailure;
    }

    // "-o /dev/stdout": the summary must not land in the WAV stream.
    FILE* report = IsStdout(*out) ? stderr : stdout;
    // Progress is drawn only when the report stream is a terminal. Redirected output gets just the
    // summary.
    const bool terminal = isatty(fileno(report)) == 1;
    int shown = -1;
    if (terminal) {
        // Receives the fraction done and redraws only when the whole percent changes, so 0.503 and
        // 0.507 both show 50%. It always returns true.
        options.progress = [&shown, report](double done) {
            const int percent = static_cast<int>(done * 100);
            if (percent != shown) {
                shown = percent;
                std::fprintf(report, Tr("zavtool", "\r書き出し中 %3d%%"), percent);
                std::fflush(report);
            }
            return true;
        };
    }
    options.waitForReader = true; // as the shell's own redirection does
    const auto started = std::chrono::steady_clock::now();
    const CSynthRenderer::Result result = CSynthRenderer::RenderToFile(song, synth, options, *out);
    // Ends the '\r' progress line before the summary or an error.
    if (terminal)
        std::fprintf(report, "\n");
    if (!result.ok) {
        std::fprintf(stderr, "zavtool render: %s: %s\n", file.c_str(), result.error.c_str());
        return kExitFailure;
    }
    // Length in seconds is frames divided by the sample rate: 441'000 frames at 44100 Hz gives
    // 10.0 s.
    const double seconds = static_cast<double>(result.frames) / options.sampleRate;
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The summary goes to report, which is stderr when OUT is standard output, so it never mixes
    // into the WAV data.
    std::fprintf(report, Tr("zavtool", "書き出しました: %s (%.1f 秒, %d Hz, %s, %s, %.1f 秒で)\n"),
                 out->c_str(), seconds, options.sampleRate,
                 options.floatSamples ? Tr("zavtool", "32 ビット浮動小数点")
                                      : Tr("zavtool", "16 ビット"),
                 PeakText(result, options.normalize).c_str(), took);
    // report is flushed first so the summary comes before the warning. The warning's wording
    // depends on the format: float samples exceed full scale, while 16-bit samples were clipped.
    if (result.overFullScale > 0) {
        std::fflush(report);
        std::fprintf(stderr,
                     options.floatSamples
                         ? Tr("zavtool",
                              "zavtool render: 警告: %llu サンプルがフルスケール (0 dBFS) を超えて"
                              "います。再生や 16 ビットへの変換でクリップします。[ZAV Synth] の "
                              "Gain を下げるか、--normalize を指定してください\n")
                         : Tr("zavtool",
                              "zavtool render: 警告: %llu サンプルがクリップしました。[ZAV Synth] "
                              "の Gain を下げるか、--normalize を指定してください\n"),
                     static_cast<unsigned long long>(result.overFullScale));
    }
    return kExitOk;
}

} // namespace
