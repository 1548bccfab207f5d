#include "midi/MidiDeviceText.h"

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
constexpr uint32_t kSynthKinds = kSynth | kDirectSample | kSample | kSynthesizer;

struct FlagName {
    uint32_t bit;
    const char* text;
};
constexpr FlagName kFlagNames[] = {
    {1u << 0, "機種固有"},     {1u << 1, "汎用 MIDI"},      {1u << 2, "GM 対応"},
    {1u << 3, "GS 対応"},      {1u << 4, "XG 対応"},        {1u << 5, "MT-32 対応"},
    {1u << 6, "GM2 対応"},     {kSynth, "シンセサイザ"},    {kDirectSample, "サンプル直接再生"},
    {kSample, "サンプル再生"}, {kHardware, "ハードウェア"}, {kSoftware, "ソフトウェア"},
    {kSynthesizer, "音源"},    {kPort, "外部接続ポート"},   {kApplication, "アプリケーション"},
};

bool IsAlsa(const MidiDeviceInfo& d) {
    return !d.address.empty();
}

std::string Hex4(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}

std::string Kind(const MidiDeviceInfo& d) {
    if (!IsAlsa(d))
        return d.client == "Virtual" ? "仮想デバイス" : "JACK MIDI ポート";
    if (d.alsaType & kSynthKinds)
        return (d.alsaType & kHardware) ? "内蔵シンセサイザ" : "ソフトウェア シンセサイザ";
    if (d.alsaType & (kHardware | kPort))
        return "MIDIハードウェア ポート";
    if (d.alsaType & (kApplication | kSoftware))
        return "アプリケーション";
    return Hex4(d.alsaType);
}

std::string System(const MidiDeviceInfo& d) {
    if (IsAlsa(d))
        return "ALSA シーケンサ";
    return d.client == "Virtual" ? "仮想 MIDI" : "JACK MIDI";
}

// The facts of this platform that have no place in the classic layout.
std::string Facts(const MidiDeviceInfo& d) {
    return "方式 : " + System(d) + "\n方向 : " + (d.input ? "入力" : "出力") +
           "\nクライアント : " + d.client + "\nポート : " + d.port + "\n";
}

} // namespace

namespace MidiDeviceText {

std::string FormatOutput(const MidiDeviceInfo& d) {
    std::string text = d.name + "\n";
    if (d.client == "ZAV Synth") {
        text += "種類 : 内蔵シンセサイザ (General MIDI, libfluidsynth)\n";
        if (!d.detail.empty())
            text += d.detail + "\n";
        if (!d.problem.empty())
            text += "使用不可 : " + d.problem + "\n";
        return text;
    }
    if (IsAlsa(d))
        text += "ID   : " + d.address + "\n";
    text += "種類 : " + Kind(d) + "\n";
    if (IsAlsa(d)) {
        text += "機能 : " + Hex4(d.alsaType) + "\n";
        for (const FlagName& f : kFlagNames)
            if (d.alsaType & f.bit)
                text += std::string("　") + f.text + "\n";
        if (d.alsaType & kSynthKinds) {
            const uint32_t mask = d.midiChannels >= 16
                                      ? 0xFFFFu
                                      : (1u << (d.midiChannels > 0 ? d.midiChannels : 0)) - 1;
            char buf[96];
            std::snprintf(buf, sizeof buf, "音声数     : %d\n同時発音数 : %d\n有効 ch.   : %04X\n",
                          d.synthVoices, d.midiVoices, mask);
            text += buf;
        }
    }
    return text + Facts(d);
}

std::string FormatInput(const MidiDeviceInfo& d) {
    std::string text = d.name + "\n";
    if (IsAlsa(d))
        text += "ID : " + d.address + "\n";
    return text + Facts(d);
}

} // namespace MidiDeviceText
