/*
 * Gathers the subcommand definitions, each defined in its own source file, into one static array
 * whose order is the order GetCliCommands hands out; the array lives for the whole program, so the
 * returned span never dangles.
 */
#include "cli/CliCommand.h"

extern const CliCommand kCliInfo;
extern const CliCommand kCliLog;
extern const CliCommand kCliConvert;
extern const CliCommand kCliEvents;
extern const CliCommand kCliSheet;
extern const CliCommand kCliModify;
extern const CliCommand kCliDevices;
extern const CliCommand kCliPlay;
extern const CliCommand kCliRender;
extern const CliCommand kCliQuantize;
extern const CliCommand kCliRecord;

std::span<const CliCommand* const> GetCliCommands() {
    static const CliCommand* const commands[] = {
        &kCliInfo,  &kCliLog,    &kCliConvert, &kCliEvents,
        &kCliSheet, &kCliModify, &kCliQuantize, &kCliDevices, &kCliPlay, &kCliRecord, &kCliRender,
    };
    return commands;
}
