/*
 * Turns a MidiDeviceInfo into the multi-line text shown for a device. A non-empty address marks an
 * ALSA port; any other port counts as JACK, or as virtual when its client is "Virtual".
 * FormatOutput gives ZAV Synth its own short form. For ALSA ports it adds the address, a kind
 * chosen from the port-type bits, the name of each set flag and, for synth kinds, voice counts and
 * a channel mask. Both formats end with Facts: system, direction, client and port.
 */
#include "midi/MidiDeviceText.h"
#include "util/Tr.h"

#include <cstdio>

namespace {

// SND_SEQ_PORT_TYPE_* (alsa/seq.h), spelled out so that this file needs no ALSA header.
constexpr uint32_t kSynth = 1u << 10;
constexpr uint32_t kDirectSample = 1u << 11;
constexpr uint32_t kSample = 1u << 12;
constexpr uint32_t kHardware = 1u << 16;
constexpr uint32_t kSoftware = 1u << 17;
constexpr uint32_t kSynthesizer = 1u << 18;
constexpr uint32_t kPort = 1u << 19;
constexpr uint32_t kApplication = 1u << 20;
// Any of these bits makes an ALSA port count as a synthesizer in Kind and FormatOutput.
constexpr uint32_t kSynthKinds = kSynth | kDirectSample | kSample | kSynthesizer;

struct FlagName {
    uint32_t bit;
    const char* text;
};
// Each flag set in alsaType adds one line with its name, in this order; the texts are only marked
// for translation here and are translated when shown.
constexpr FlagName kFlagNames[] = {
    {1u << 0, TR_NOOP("MidiDeviceText", "機種固有")},
    {1u << 1, TR_NOOP("MidiDeviceText", "汎用 MIDI")},
    {1u << 2, TR_NOOP("MidiDeviceText", "GM 対応")},
    {1u << 3, TR_NOOP("MidiDeviceText", "GS 対応")},
    {1u << 4, TR_NOOP("MidiDeviceText", "XG 対応")},
    {1u << 5, TR_NOOP("MidiDeviceText", "MT-32 対応")},
    {1u << 6, TR_NOOP("MidiDeviceText", "GM2 対応")},
    {kSynth, TR_NOOP("MidiDeviceText", "シンセサイザ")},
    {kDirectSample, TR_NOOP("MidiDeviceText", "サンプル直接再生")},
    {kSample, TR_NOOP("MidiDeviceText", "サンプル再生")},
    {kHardware, TR_NOOP("MidiDeviceText", "ハードウェア")},
    {kSoftware, TR_NOOP("MidiDeviceText", "ソフトウェア")},
    {kSynthesizer, TR_NOOP("MidiDeviceText", "音源")},
    {kPort, TR_NOOP("MidiDeviceText", "外部接続ポート")},
    {kApplication, TR_NOOP("MidiDeviceText", "アプリケーション")},
};

bool IsAlsa(const MidiDeviceInfo& d) {
    return !d.address.empty();
}

std::string Hex4(uint32_t v) {
    char buf[16];
    // Four uppercase hex digits, zero padded, more when needed: 0x400 gives "0400", 0x10400 gives
    // "10400".
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}

// Order matters: a port with both synth and hardware bits is a built-in synthesizer before it can
// count as a hardware port, and with none of the known bits the raw type shows in hex.
std::string Kind(const MidiDeviceInfo& d) {
    if (!IsAlsa(d))
        return d.client == "Virtual" ? Tr("MidiDeviceText", "仮想デバイス")
                                     : Tr("MidiDeviceText", "JACK MIDI ポート");
    if (d.alsaType & kSynthKinds)
        return (d.alsaType & kHardware) ? Tr("MidiDeviceText", "内蔵シンセサイザ")
                                        : Tr("MidiDeviceText", "ソフトウェア シンセサイザ");
    if (d.alsaType & (kHardware | kPort))
        return Tr("MidiDeviceText", "MIDIハードウェア ポート");
    if (d.alsaType & (kApplication | kSoftware))
        return Tr("MidiDeviceText", "アプリケーション");
    return Hex4(d.alsaType);
}

std::string System(const MidiDeviceInfo& d) {
    if (IsAlsa(d))
        return Tr("MidiDeviceText", "ALSA シーケンサ");
    return d.client == "Virtual" ? Tr("MidiDeviceText", "仮想 MIDI") : "JACK MIDI";
}

// The facts of this platform that have no place in the classic layout.
std::string Facts(const MidiDeviceInfo& d) {
    return Tr("MidiDeviceText", "方式 : ") + System(d) + Tr("MidiDeviceText", "\n方向 : ") +
           (d.input ? Tr("MidiDeviceText", "入力") : Tr("MidiDeviceText", "出力")) +
           Tr("MidiDeviceText", "\nクライアント : ") + d.client +
           Tr("MidiDeviceText", "\nポート : ") + d.port + "\n";
}

} // namespace

namespace MidiDeviceText {

std::string FormatOutput(const MidiDeviceInfo& d) {
    std::string text = d.name + "\n";
    // A ZAV Synth output gets a fixed kind line, its detail and any problem, and none of the ALSA
    // or Facts lines.
    if (d.client == "ZAV Synth") {
        text += Tr("MidiDeviceText", "種類 : 内蔵シンセサイザ (General MIDI, libfluidsynth)\n");
        if (!d.detail.empty())
            text += d.detail + "\n";
        if (!d.problem.empty())
            text += Tr("MidiDeviceText", "使用不可 : ") + d.problem + "\n";
        return text;
    }
    if (IsAlsa(d))
        text += "ID   : " + d.address + "\n";
    text += Tr("MidiDeviceText", "種類 : ") + Kind(d) + "\n";
    if (IsAlsa(d)) {
        text += Tr("MidiDeviceText", "機能 : ") + Hex4(d.alsaType) + "\n";
        for (const FlagName& f : kFlagNames)
            if (d.alsaType & f.bit)
                text +=
                    std::string(Tr("MidiDeviceText", "　")) + Tr("MidiDeviceText", f.text) + "\n";
        if (d.alsaType & kSynthKinds) {
            // Mask of the first midiChannels channels: 4 channels give 0x000F, 16 or more cap at
            // 0xFFFF, and 0 or a negative count gives 0.
            const uint32_t mask = d.midiChannels >= 16
                                      ? 0xFFFFu
                                      : (1u << (d.midiChannels > 0 ? d.midiChannels : 0)) - 1;
            char buf[96];
            std::snprintf(
                buf, sizeof buf,
                Tr("MidiDeviceText", "音声数     : %d\n同時発音数 : %d\n有効 ch.   : %04X\n"),
                d.synthVoices, d.midiVoices, mask);
            text += buf;
        }
    }
    return text + Facts(d);
}

// Input ports show only the name, the ALSA address when there is one, and the common facts.
std::string FormatInput(const MidiDeviceInfo& d) {
    std::string text = d.name + "\n";
    if (IsAlsa(d))
        text += "ID : " + d.address + "\n";
    return text + Facts(d);
}

} // namespace MidiDeviceText
