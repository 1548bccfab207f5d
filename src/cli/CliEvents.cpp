// zavtool events FILE [--track N]: every track as the event list shows it.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"

#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "text/CEventRowText.h"
#include "text/ListHelpers.h"
#include "util/TextCodec.h"
#include "util/Tr.h"

#include <cstdio>

namespace {

int RunEvents(std::span<const std::string_view> argv);

} // namespace

extern const CliCommand kCliEvents{
    "events", TR_NOOP("zavtool", "トラックのイベントをイベントリストの形で表示する"),
    TR_NOOP("zavtool",
            "使い方: zavtool events FILE [--track N] [--encoding NAME]\n"
            "\n"
            "SMF を読み込み、トラックごとにイベントリストの行 (見出し行、イベントごとに1行、\n"
            "最後に End of Track の行) を表示します。--track でトラック番号 (0 から) を\n"
            "一つ選べます。ファイルの比較や検索に使えます。\n"
            "\n"
            "  --encoding NAME  テキストの文字コード: cp932, utf-8, latin-1, auto (自動判定)\n"
            "                   既定はエディタの設定 (ふつうは auto)\n"),
    RunEvents};

namespace {

// Prints one track: a heading with its decoded name, then, only if the guard could load the
// track's events, the header row and one row per event plus the End of Track row.
void PrintTrack(const CSong& song, std::size_t index) {
    CTrackGuard g(song.GetTrack(index));
    std::printf("== Track %zu: %s ==\n", index,
                TextCodec::DecodeLine(song.GetTextEncoding(), g->GetName()).c_str());
    // The heading with the name is printed even for a track whose events could not be loaded; only
    // the rows are skipped.
    if (!g.IsLoaded()) {
        std::printf(Tr("zavtool", "(トラックを読み込めません)\n"));
        return;
    }
    // One row formatter is reused for every event of the track.
    CEventRowText row(song, g.Get());
    std::printf("%s\n", CEventRowText::HeaderText());
    // One past the last event is the End of Track row.
    for (std::size_t i = 0; i <= g->GetCount(); ++i) {
        // For i equal to GetCount this asks for the event one past the last, which is how the End
        // of Track row is formatted.
        row.Format(g->GetEvent(i));
        std::printf("%s\n", row.MergedUtf8().c_str());
    }
}

int RunEvents(std::span<const std::string_view> argv) {
    const CliArgs args(kCliEvents, argv, {"--track", kEncodingOption});
    if (args.WantsHelp() || !args.GetError().empty())
        return args.Finish();
    if (args.GetPositional().size() != 1)
        return args.UsageError(Tr("zavtool", "ファイルを一つ指定してください"));
    // -1 means every track. An empty value is refused first, and a negative number parses but is
    // then refused, so "-3" gets the same usage error as text that is not a number.
    int only = -1;
    if (const std::string* t = args.Get("--track")) {
        if (t->empty() || !ListHelpers::ParseSignedDecimal(*t, only) || only < 0)
            return args.UsageError(
                Tr("zavtool", "--track にはトラック番号 (0 以上の整数) を指定してください"));
    }
    std::optional<TextEncoding> encoding;
    // An unknown --encoding name is a usage error (status 2), reported before the file is opened.
    if (std::string why; !GetCliTextEncoding(args, encoding, why))
        return args.UsageError(why);
    const std::string& file = args.GetPositional()[0];
    CSong song;
    if (!ReadSongOrReport(file, song, false, encoding))
        return kExitFailure;
    if (only >= 0) {
        // The track count is known only after reading, so a number past the end exits 1 rather
        // than 2; for example --track 5 on a file of 3 tracks reports track 5 missing with a count
        // of 3.
        if (static_cast<std::size_t>(only) >= song.GetTrackCount()) {
            std::fprintf(stderr,
                         Tr("zavtool", "zavtool: %s: トラック %d はありません (トラック数 %zu)\n"),
                         file.c_str(), only, song.GetTrackCount());
            return kExitFailure;
        }
        PrintTrack(song, static_cast<std::size_t>(only));
        return kExitOk;
    }
    for (std::size_t i = 0; i < song.GetTrackCount(); ++i)
        PrintTrack(song, i);
    return kExitOk;
}

} // namespace
