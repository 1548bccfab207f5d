#pragma once

#include "util/Tr.h"

#include <span>
#include <string_view>

// One zavtool subcommand. Each lives in a source file of its own and is
// listed once in CliCommands.cpp.
struct CliCommand {
    const char* name;
    // Both marked with TR_NOOP("zavtool", ...) and shown through Tr.
    // summary and usage are marked with TR_NOOP("zavtool", ...) and shown through Tr.
    const char* summary; // one line for the command list
    const char* usage;   // the full text of "zavtool <name> --help"
    // Runs with the arguments after the command name; returns the exit status.
    int (*run)(std::span<const std::string_view> args);
};

// Exit statuses of every command.
enum CliExit { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// All commands, in the order "zavtool --help" lists them.
std::span<const CliCommand* const> GetCliCommands();
