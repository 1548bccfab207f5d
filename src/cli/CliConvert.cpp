// zavtool convert IN OUT [--format 0|1]: read a file and write it back.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"

#include "model/CSong.h"
#include "util/Tr.h"

#include <cstdio>

namespace {

int RunConvert(std::span<const std::string_view> argv);

} // namespace

extern const CliCommand kCliConvert{
    "convert", TR_NOOP("zavtool", "SMF を読み込んで書き直す (フォーマット変更も可)"),
    TR_NOOP(
        "zavtool",
        "使い方: zavtool convert IN OUT [--format 0|1]\n"
        "\n"
        "SMF IN を読み込み、OUT に書き直します。OUT は書き込みがすべて成功したときにだけ\n"
        "置き換えられ、失敗したときは元のまま残ります。IN と OUT は同じファイルでもかまいません。\n"
        "OUT がデバイスや FIFO (/dev/stdout など) のときは、置き換えずにそこへ書きます。\n"
        "\n"
        "  --format 0|1   フォーマットを変えて書く (0: 一つのトラックにまとめる,\n"
        "                 1: トラックごとに書く; 既定: 元のフォーマット)\n"
        "\n"
        "読み込みで見つかった警告は標準エラーに出します。\n"),
    RunConvert};

namespace {

int RunConvert(std::span<const std::string_view> argv) {
    // --format is the one option that takes a value; a help request or a malformed command line
    // ends here through Finish, which returns 0 or 2.
    const CliArgs args(kCliConvert, argv, {"--format"});
    if (args.WantsHelp() || !args.GetError().empty())
        return args.Finish();
    if (args.GetPositional().size() != 2)
        return args.UsageError(Tr("zavtool", "入力ファイルと出力ファイルを指定してください"));
    // -1 means keep the format the file was read with; only the exact texts "0" and "1" are
    // accepted, so "01" or "2" is a usage error with exit status 2.
    int format = -1;
    if (const std::string* f = args.Get("--format")) {
        if (*f != "0" && *f != "1")
            return args.UsageError(Tr("zavtool", "--format は 0 か 1 です: ") + *f);
        format = *f == "0" ? 0 : 1;
    }
    const std::string& in = args.GetPositional()[0];
    const std::string& out = args.GetPositional()[1];

    CSong song;
    // A failed read has already printed its problems on stderr, so only the status 1 is left to
    // return.
    if (!ReadSongOrReport(in, song))
        return kExitFailure;
    if (format >= 0)
        song.SetFormat(static_cast<uint16_t>(format));
    return SaveSongOrReport(song, out) ? kExitOk : kExitFailure;
}

} // namespace
