#pragma once

#include "util/Tr.h"

#include <filesystem>
#include <string>
#include <string_view>

// The editor's command line: "zav [--debug-event-list N] [FILE]". The file
// name stays as the system's bytes (a name need not be valid UTF-8).
struct CommandLine {
    bool help = false;
    std::string error; // bad usage, in the interface language; empty when none
    std::filesystem::path file;

    // Shown through Tr("CommandLine", kUsage).
    static constexpr const char* kUsage =
        TR_NOOP("CommandLine",
                "使い方: zav [SMF ファイル]\n"
                "\n"
                "ZAV (スタンダード MIDI ファイルのエディタ) を起動します。ファイルを指定すると\n"
                "それを開きます。\n"
                "\n"
                "  --help, -h               この説明を表示する\n"
                "  --debug-event-list N     起動後、トラック N のイベントを一覧で表示する\n"
                "\n"
                "Qt のオプション (-platform など) も使えます。\n");

    // "--help" or "-h" anywhere on the raw command line.
    static bool WantsHelp(int argc, char** argv) {
        for (int i = 1; i < argc; ++i)
            if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h")
                return true;
        return false;
    }

    // `argv` as QApplication leaves it (Qt's own options taken out).
    static CommandLine Parse(int argc, char** argv) {
        CommandLine c;
        for (int i = 1; i < argc; ++i) {
            const std::string_view a = argv[i];
            if (a == "--help" || a == "-h") {
                c.help = true;
            } else if (a == "--debug-event-list") {
                ++i; // main takes the option and checks its number
            } else if (a.size() > 1 && a[0] == '-') {
                c.error = Tr("CommandLine", "不明なオプションです: ") + std::string(a);
                return c;
            } else if (!c.file.empty()) {
                c.error = Tr("CommandLine", "ファイルは一つだけ指定できます");
                return c;
            } else {
                c.file = std::filesystem::path(std::string(a));
            }
        }
        return c;
    }
};
