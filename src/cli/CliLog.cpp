// zavtool log FILE [-o OUT]: the load log of a file.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"

#include "model/CSong.h"
#include "smf/CFileByteSink.h"
#include "smf/SmfFile.h"
#include "util/CReplaceFile.h"
#include "util/Tr.h"

#include <filesystem>

#include <cstdio>
#include <unistd.h>

namespace {

int RunLog(std::span<const std::string_view> argv);

} // namespace

extern const CliCommand kCliLog{
    "log", TR_NOOP("zavtool", "SMF の読み込みログを出力する"),
    TR_NOOP("zavtool",
            "使い方: zavtool log FILE [-o OUT] [--encoding NAME]\n"
            "\n"
            "SMF を読み込み、ヘッダとすべてのイベントを、時刻 (ティックと 小節/拍/ティック)\n"
            "とともに一行ずつ書いたログを出力します (UTF-8, 改行 CR LF)。ノートオフの行には\n"
            "それが閉じたノートが続き、テキストのイベントの行にはそのテキストが続きます。\n"
            "\n"
            "  -o OUT           ログをファイル OUT に書く (既定: 標準出力)\n"
            "  --encoding NAME  テキストの文字コード: cp932, utf-8, latin-1, auto (自動判定)\n"
            "                   既定はエディタの設定 (ふつうは auto)\n"
            "\n"
            "読み込みが失敗したときも、ログはそこまでの内容を持ち、理由を標準エラーに出して\n"
            "終了コード 1 で終わります。\n"),
    RunLog};

namespace {

int RunLog(std::span<const std::string_view> argv) {
    const CliArgs args(kCliLog, argv, {"-o", kEncodingOption});
    if (args.WantsHelp() || !args.GetError().empty())
        return args.Finish();
    if (args.GetPositional().size() != 1)
        return args.UsageError(Tr("zavtool", "ファイルを一つ指定してください"));
    const std::string& file = args.GetPositional()[0];

    SmfFile::ReadOptions options;
    if (std::string why; !GetCliTextEncoding(args, options.encoding, why))
        return args.UsageError(why);
    CFileByteSink out;
    CReplaceFile target;
    // The name used in error messages: the -o path, or the word for standard output.
    std::string outName = Tr("zavtool", "標準出力");
    if (const std::string* path = args.Get("-o")) {
        outName = *path;
        std::error_code ec;
        // Writing the log over the file being read is refused; when equivalent fails, for example
        // because OUT does not exist yet, it yields false and the paths count as different.
        if (std::filesystem::equivalent(file, *path, ec)) {
            std::fprintf(
                stderr,
                Tr("zavtool", "zavtool: ログを書けません: %s: 読み込むファイルと同じです\n"),
                path->c_str());
            return kExitFailure;
        }
        // Written beside and renamed over: a full disk never leaves half a log.
        CReplaceFile::Options open;
        open.waitForReader = true;
        if (!target.Open(*path, open)) {
            std::fprintf(stderr, Tr("zavtool", "zavtool: ログを書けません: %s\n"),
                         target.GetError().c_str());
            return kExitFailure;
        }
        // The sink writes into the file being prepared for OUT; OUT itself changes only when
        // Commit succeeds below.
        out.Attach(target.GetFd(), false);
    } else {
        // stdout's buffer is flushed first so earlier printf output does not land after the log
        // bytes written straight to the descriptor.
        std::fflush(stdout);
        out.Attach(STDOUT_FILENO, false);
    }
    // The reader writes the log into the sink as it reads, so a read that fails partway still
    // leaves the log up to that point.
    options.logSink = &out;
    CSong song;
    const auto r = SmfFile::Read(file, song, options);
    // Errors are checked in order: a failed write or close of the sink, then a log the reader
    // lost, then the replacement of OUT; only the first is reported, and Commit runs only when the
    // first two passed, so a broken log never replaces OUT.
    bool logOk = out.Close();
    if (!logOk) {
        std::fprintf(stderr, Tr("zavtool", "zavtool: ログを書けません: %s: %s\n"), outName.c_str(),
                     out.GetError().c_str());
    } else if (!r.logError.empty()) {
        // The log held back until the texts' encoding was known was lost.
        logOk = false;
        std::fprintf(stderr, Tr("zavtool", "zavtool: ログを書けません: %s: %s\n"), outName.c_str(),
                     r.logError.c_str());
    } else if (target.GetFd() >= 0 && !target.Commit()) {
        logOk = false;
        std::fprintf(stderr, Tr("zavtool", "zavtool: ログを書けません: %s\n"),
                     target.GetError().c_str());
    }
    // The reader's problems are printed whether or not the read succeeded; the status is 0 only
    // when both the read and the log succeeded.
    PrintProblems(stderr, file, r.problems, r.problemCount);
    return r.ok && logOk ? kExitOk : kExitFailure;
}

} // namespace
