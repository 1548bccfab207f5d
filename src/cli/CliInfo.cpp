// zavtool info FILE: what a file holds and what the reader thought of it.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"

#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "smf/SmfFile.h"
#include "util/TextCodec.h"
#include "util/Tr.h"

#include <algorithm>
#include <cstdio>

namespace {

int RunInfo(std::span<const std::string_view> argv);

} // namespace

extern const CliCommand kCliInfo{
    "info", TR_NOOP("zavtool", "SMF の内容 (フォーマット, トラック, 問題) を表示する"),
    TR_NOOP("zavtool",
            "使い方: zavtool info FILE [--encoding NAME]\n"
            "\n"
            "SMF を読み込み、フォーマット、トラック数、分解能 (4分音符あたりのティック数)、\n"
            "テキストの文字コード、著作権、拍子、長さ、トラックごとのポート、チャンネル、\n"
            "イベント数と名前、読み込みで見つかった問題を表示します。\n"
            "文字コードの自動判定: すべてのテキストが UTF-8 として正しく ASCII 以外の文字を\n"
            "含めば UTF-8、CP932 として正しければ CP932、どちらでもなければ Latin-1。\n"
            "\n"
            "  --encoding NAME  テキストの文字コード: cp932, utf-8, latin-1, auto (自動判定)\n"
            "                   既定はエディタの設定 (ふつうは auto)\n"
            "\n"
            "読み込めないファイルは理由 (問題コード、意味、ファイル位置) を標準エラーに出し、\n"
            "終了コード 1 で終わります。\n"),
    RunInfo};

namespace {

// Decodes text bytes from the file with the encoding the song was read with, whether given or
// detected.
std::string Text(const CSong& song, const std::string& bytes) {
    return TextCodec::DecodeLine(song.GetTextEncoding(), bytes);
}

int RunInfo(std::span<const std::string_view> argv) {
    const CliArgs args(kCliInfo, argv, {kEncodingOption});
    if (args.WantsHelp() || !args.GetError().empty())
        return args.Finish();
    if (args.GetPositional().size() != 1)
        return args.UsageError(Tr("zavtool", "ファイルを一つ指定してください"));
    const std::string& file = args.GetPositional()[0];
    // The read options carry the --encoding choice; when it stays empty the reader detects the
    // encoding, and the summary later marks which of the two happened.
    SmfFile::ReadOptions options;
    if (std::string why; !GetCliTextEncoding(args, options.encoding, why))
        return args.UsageError(why);

    CSong song;
    // Read directly rather than through ReadSongOrReport, so that the problems of a successful
    // read can be printed on stdout after the summary.
    const auto r = SmfFile::Read(file, song, options);
    // A failed read prints its problems on stderr and exits 1 with none of the summary.
    if (!r.ok) {
        PrintProblems(stderr, file, r.problems, r.problemCount);
        return kExitFailure;
    }

    const CTimeSigMap& map = song.GetTimeSigMap();
    std::printf(Tr("zavtool", "ファイル: %s\n"), file.c_str());
    std::printf(Tr("zavtool", "フォーマット: %u\n"), song.GetFormat());
    std::printf(Tr("zavtool", "トラック数: %zu\n"), song.GetTrackCount());
    std::printf(Tr("zavtool", "分解能: %u (4分音符あたりのティック数)\n"),
                song.GetTicksPerQuarter());
    std::printf(options.encoding ? Tr("zavtool", "文字コード: %s (指定)\n")
                                 : Tr("zavtool", "文字コード: %s (自動判定)\n"),
                TextCodec::GetId(song.GetTextEncoding()));
    if (song.GetCopyrightIndex() != 0)
        std::printf(Tr("zavtool", "著作権: %s\n"),
                    Text(song, song.GetPool().GetString(song.GetCopyrightIndex())).c_str());
    std::printf(Tr("zavtool", "拍子:"));
    // Each time signature prints as its position and numerator/denominator, the denominator being
    // 2 to the stored power: power 3 gives 8. A power of 32 or more would overflow the shift, so 0
    // is printed instead.
    for (const auto& e : map.GetEntries())
        std::printf(" %s %u/%u", map.FormatTime(e.tick).c_str(), e.numerator,
                    e.denominatorPower < 32 ? 1u << e.denominatorPower : 0u);
    std::printf("\n");
    // The song's length is the latest end time of any track; with no tracks it stays 0.
    uint32_t end = 0;
    for (std::size_t i = 0; i < song.GetTrackCount(); ++i)
        end = std::max(end, song.GetTrack(i)->GetEndTime());
    std::printf(Tr("zavtool", "長さ: %s (%u ティック)\n"), map.FormatTime(end).c_str(), end);
    // Whether the song carries ZAV parameters decides the extra mode and key columns in both the
    // header and every track row.
    const bool param = song.GetParameterFlag();
    std::printf(Tr("zavtool", "ZAV パラメータ: %s\n"),
                param ? Tr("zavtool", "あり") : Tr("zavtool", "なし"));

    std::printf(Tr("zavtool", "\nトラック ポート チャンネル   イベント%s 名前\n"),
                param ? Tr("zavtool", " モード キー") : "");
    for (std::size_t i = 0; i < song.GetTrackCount(); ++i) {
        CTrackGuard g(song.GetTrack(i));
        // The port column shows "-" when the track has none; snprintf keeps the number within the
        // buffer.
        char port[8] = "-";
        if (g->HasPort())
            std::snprintf(port, sizeof port, "%u", g->GetPort());
        // Channels are shown counting from 1, and a track whose events could not be loaded shows 0
        // events.
        std::printf("%8zu %6s %10d %10zu", i, port, g->GetChannel() + 1,
                    g.IsLoaded() ? g->GetCount() : 0);
        if (param)
            std::printf(" %6d %4d", g->GetPlayMode(), g->GetKeyShift());
        std::printf(" %s\n", Text(song, g->GetName()).c_str());
    }
    // Problems of a successful read go to stdout after the summary, and the exit status stays 0.
    if (r.problemCount > 0) {
        std::printf(Tr("zavtool", "\n問題: %zu 件\n"), r.problemCount);
        PrintProblems(stdout, file, r.problems, r.problemCount);
    }
    return kExitOk;
}

} // namespace
