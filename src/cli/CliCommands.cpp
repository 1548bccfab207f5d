#include "cli/CliCommand.h"

extern const CliCommand kCliInfo;
extern const CliCommand kCliLog;
extern const CliCommand kCliConvert;
extern const CliCommand kCliEvents;

std::span<const CliCommand* const> GetCliCommands() {
    static const CliCommand* const commands[] = {
        &kCliInfo,
        &kCliLog,
        &kCliConvert,
        &kCliEvents,
    };
    return commands;
}
