// zavtool: the command line of ZAV. "zavtool <command> [arguments]"; each
// command is a CliCommand listed in CliCommands.cpp.
#include "cli/CliCommand.h"

#include "model/TempFiles.h"
#include "util/Tr.h"
#include "util/UiLanguage.h"

#include "TrTableEn.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <vector>

namespace {

void PrintUsage(std::FILE* out) {
    std::fputs(Tr("zavtool", "使い方: zavtool <コマンド> [引数...]\n"
                             "        zavtool <コマンド> --help\n"
                             "\n"
                             "コマンド:\n"),
               out);
    for (const CliCommand* c : GetCliCommands())
        std::fprintf(out, "  %-9s %s\n", c->name, Tr("zavtool", c->summary));
    std::fputs(
        Tr("zavtool", "\n終了コード: 0 成功, 1 読み込みまたは書き込みの失敗, 2 使い方の誤り\n"),
        out);
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (SystemLanguage() == UiLanguage::kEnglish)
        SetTrTable(GetEnglishTrTable());
    // Ctrl+C or a kill leaves no work folder behind.
    TempFiles::InstallSignalCleanup();
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(stdout);
        return kExitOk;
    }
    for (const CliCommand* c : GetCliCommands()) {
        if (name != c->name)
            continue;
        std::vector<std::string_view> args(argv + 2, argv + argc);
        int status = kExitFailure;
        // Work folders of runs that were killed would otherwise pile up.
        TempFiles::RemoveStaleSongDirectories();
        try {
            status = c->run(args);
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, Tr("zavtool", "zavtool: メモリが足りません\n"));
            return kExitFailure;
        } catch (const std::exception& e) {
            // A song without its work folder (TMPDIR missing or not writable).
            std::fprintf(stderr, "zavtool: %s\n", e.what());
            return kExitFailure;
        }
        if (std::fflush(stdout) != 0 && status == kExitOk) {
            std::fprintf(stderr, Tr("zavtool", "zavtool: 標準出力に書き込めません: %s\n"),
                         std::strerror(errno));
            return kExitFailure;
        }
        return status;
    }
    std::fprintf(stderr, Tr("zavtool", "zavtool: 不明なコマンド: %s\n\n"), argv[1]);
    PrintUsage(stderr);
    return kExitUsage;
}
