// zavtool devices: the MIDI outputs and inputs, with their information texts.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"

#include "midi/CMidiDevList.h"
#include "midi/MidiDeviceText.h"
#include "midi/backend/CSynthBackend.h"
#include "midi/backend/MidiBackends.h"
#include "midi/synth/SynthSettings.h"
#include "util/CIniProfile.h"
#include "util/Tr.h"

#include <cstdio>

namespace {

int RunDevices(std::span<const std::string_view> argv);

} // namespace

extern const CliCommand kCliDevices{
    "devices", TR_NOOP("zavtool", "MIDI の出力デバイスと入力デバイスを表示する"),
    TR_NOOP(
        "zavtool",
        "使い方: zavtool devices\n"
        "\n"
        "MIDI の出力デバイスと入力デバイスを、名前と装置の情報とともに表示します。\n"
        "名前は play の --out と --port、設定ファイルの [Midi Device] で使うものです。\n"
        "ALSA のデバイスが先、JACK のデバイスが後です。環境変数 ZAV_MIDI_BACKEND に\n"
        "alsa、jack、virtual (試験用の仮想デバイス) を指定すると、そのシステムだけを使います。\n"),
    RunDevices};

namespace {

// Prints a title with its device count, then each device's formatted text: the first line after
// two spaces, every further line after six. For "A\nB\n" it prints "  A" and "      B" and stops,
// since the trailing newline leaves pos + 1 equal to the size; without a trailing newline, next is
// npos and substr takes the rest of the text.
void PrintSection(const char* title, const std::vector<MidiDeviceInfo>& devices,
                  std::string (*format)(const MidiDeviceInfo&)) {
    std::printf("%s (%zu)\n", title, devices.size());
    if (devices.empty())
        std::printf(Tr("zavtool", "  (なし)\n"));
    for (const MidiDeviceInfo& d : devices) {
        // The text starts with the name; the rest is indented under it.
        const std::string text = format(d);
        std::size_t pos = text.find('\n');
        std::printf("  %s\n", text.substr(0, pos).c_str());
        while (pos != std::string::npos && pos + 1 < text.size()) {
            const std::size_t next = text.find('\n', pos + 1);
            std::printf("      %s\n", text.substr(pos + 1, next - pos - 1).c_str());
            pos = next;
        }
    }
}

int RunDevices(std::span<const std::string_view> argv) {
    const CliArgs args(kCliDevices, argv, {});
    if (args.WantsHelp() || !args.GetError().empty())
        return args.Finish();
    // The command takes no positional arguments, and no options were declared for it.
    if (!args.GetPositional().empty())
        return args.UsageError(Tr("zavtool", "引数は要りません"));
    // A problem with the backend choice is only reported; the listing still goes on.
    if (const std::string warning = CheckMidiBackendChoice(); !warning.empty())
        std::fprintf(stderr, "zavtool: %s\n", warning.c_str());
    // The profile's synth settings are handed to the backend singleton before the device list is
    // constructed, and this order is kept so the list is built with those settings in force.
    SynthSettings synth;
    synth.Load(ReadCliProfile());
    CSynthBackend::Instance().SetSettings(synth);
    const CMidiDevList list;
    PrintSection(Tr("zavtool", "出力デバイス"), list.GetOutputs(), &MidiDeviceText::FormatOutput);
    std::printf("\n");
    PrintSection(Tr("zavtool", "入力デバイス"), list.GetInputs(), &MidiDeviceText::FormatInput);
    return kExitOk;
}

} // namespace
