/*
 * Tests the MIDI device layer against the virtual backend that VirtualMidiTest provides. It covers
 * listing and name lookup in CMidiDevList, what CMidiOutDev sends for short, long and reset
 * messages and how it reports failures, and what CMidiInDev delivers between Start and Reset.
 * Further tests check pure helpers: stripping volatile numbers from ALSA names, recognising the
 * program's own clients by name, and the text shown for a device. Fixture tests call the device
 * first and then read the sent messages in order through Sent(). The last test uses the real
 * backend choice with a JACK server name that cannot exist, and expects no extra devices and no
 * console output.
 */
#include "MidiTestUtil.h"

#include "midi/CMidiDevList.h"
#include "midi/CMidiInDev.h"
#include "midi/CMidiLongMsg.h"
#include "midi/CMidiOutDev.h"
#include "midi/MidiDeviceText.h"
#include "midi/backend/CAlsaBackend.h"
#include "midi/backend/CJackBackend.h"
#include "midi/backend/CRtMidiBackend.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace miditest;

namespace {

class MidiDevices : public VirtualMidiTest {};

TEST_F(MidiDevices, ListsTheVirtualDevicesAndFindsTheFirstOfEqualNames) {
    // Two outputs share the name "A", so FindByName must return the first match, 0, not 2. The
    // second argument selects the input list, which is why "In" is found only when it is true.
    Virtual().SetDevices({"A", "B", "A"}, {"In"});
    CMidiDevList list;
    ASSERT_EQ(list.GetOutputCount(), 3u);
    ASSERT_EQ(list.GetInputCount(), 1u);
    EXPECT_EQ(list.FindByName("A", false), 0);
    EXPECT_EQ(list.FindByName("B", false), 1);
    EXPECT_EQ(list.FindByName("In", true), 0);
    EXPECT_EQ(list.FindByName("In", false), -1);
    EXPECT_EQ(list.FindByName("a", false), -1); // case matters
    EXPECT_EQ(list.FindByName("", false), -1);
}

TEST_F(MidiDevices, NoDevicesGiveEmptyLists) {
    Virtual().SetDevices({}, {});
    CMidiDevList list;
    EXPECT_EQ(list.GetOutputCount(), 0u);
    EXPECT_EQ(list.GetInputCount(), 0u);
    EXPECT_EQ(list.FindByName("Virtual Out 1", false), -1);
}

// No SetDevices call is made here, so the outputs are the fixture's default set, which this test
// expects to include index 0.
TEST_F(MidiDevices, ShortMessagesSendOnlyTheBytesTheirStatusNeeds) {
    CMidiDevList list;
    CMidiOutDev dev;
    ASSERT_TRUE(dev.Open(list.GetOutput(0)));
    // Messages are packed low byte first: 0x00643C90 gives status 0x90, then 0x3C (60), then 0x64
    // (100), which matches sent[0].
    EXPECT_TRUE(dev.ShortMsg(0x00643C90));  // note-on 60, 100
    EXPECT_TRUE(dev.ShortMsg(0x00FF05C1));  // program change: the stray byte is not sent
    EXPECT_TRUE(dev.ShortMsg(0x000000FE));  // active sensing
    // Each data byte is masked to 7 bits: 0x8B becomes 0x0B and 0xFF becomes 0x7F, as sent[3]
    // shows.
    EXPECT_TRUE(dev.ShortMsg(0x00FF8BB0));  // data bytes are kept to 7 bits
    EXPECT_FALSE(dev.ShortMsg(0x000000F0)); // a system exclusive is no short message
    EXPECT_EQ(dev.GetLastResult(), CMidiOutDev::kBadMessage);
    // A lone data byte without a status byte is also rejected, so only four messages reach the
    // device.
    EXPECT_FALSE(dev.ShortMsg(0x00000040));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].bytes, Bytes({0x90, 60, 100}));
    EXPECT_EQ(sent[1].bytes, Bytes({0xC1, 5}));
    EXPECT_EQ(sent[2].bytes, Bytes({0xFE}));
    EXPECT_EQ(sent[3].bytes, Bytes({0xB0, 0x0B, 0x7F}));
}

TEST_F(MidiDevices, ResetSwitchesOffWhatSoundsThenSilencesEveryChannel) {
    CMidiDevList list;
    {
        CMidiOutDev dev;
        ASSERT_TRUE(dev.Open(list.GetOutput(0)));
        dev.ShortMsg(0x00643C90); // 60 on, channel 0
        dev.ShortMsg(0x00504093); // 64 on, channel 3
        // Velocity 0 counts as a release, so only note 60 on channel 0 and note 64 on channel 3
        // are still held when Reset runs.
        dev.ShortMsg(0x00004393); // 67 on with velocity 0: off
        dev.ShortMsg(0x00503E90); // 62 on ...
        dev.ShortMsg(0x00003E80); // ... and off
        // Clearing here leaves only the reset's own messages to check.
        Virtual().ClearMessages();
        EXPECT_TRUE(dev.Reset());
        const auto sent = Sent();
        // The count is two note-offs for the held notes, plus three controller messages for each
        // of the 16 channels.
        ASSERT_EQ(sent.size(), 2u + 16 * 3);
        EXPECT_EQ(sent[0].bytes, Bytes({0x80, 60, 0}));
        EXPECT_EQ(sent[1].bytes, Bytes({0x83, 64, 0}));
        for (int c = 0; c < 16; ++c) {
            // For each channel the order is controller 120 (all sound off), 123 (all notes off),
            // then 64 (sustain) with value 0, and the channel sits in the low nibble of 0xB0.
            EXPECT_EQ(sent[2 + 3 * c].bytes, Bytes({0xB0 | c, 120, 0}));
            EXPECT_EQ(sent[3 + 3 * c].bytes, Bytes({0xB0 | c, 123, 0}));
            EXPECT_EQ(sent[4 + 3 * c].bytes, Bytes({0xB0 | c, 64, 0}));
        }
        // Nothing sent since: closing (which resets) sends nothing more.
        Virtual().ClearMessages();
    }
    // Leaving the scope destroyed the device; Reset had left nothing held, so no further messages
    // appear, and the port is no longer open.
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Virtual().GetOpenCount("Virtual Out 1"), 0);
}

TEST_F(MidiDevices, ClosedDevicesSendNothing) {
    {
        // A device that was never opened rejects sends with kNotOpen, and its Reset returns false.
        CMidiOutDev never;
        EXPECT_FALSE(never.ShortMsg(0x00643C90));
        EXPECT_EQ(never.GetLastResult(), CMidiOutDev::kNotOpen);
        EXPECT_FALSE(never.Reset());
    }
    CMidiDevList list;
    // Opening the second virtual output is made to fail, to check the result code and that the
    // error text is not empty.
    Virtual().SetOpenFails("Virtual Out 2", true);
    CMidiOutDev refused;
    EXPECT_FALSE(refused.Open(list.GetOutput(1)));
    EXPECT_EQ(refused.GetLastResult(), CMidiOutDev::kOpenFailed);
    EXPECT_FALSE(refused.GetLastError().empty());
    // The info is copied before the device list is emptied, so opening it afterwards must fail
    // because the device no longer exists.
    MidiDeviceInfo gone = list.GetOutput(0);
    Virtual().SetDevices({}, {});
    EXPECT_FALSE(refused.Open(gone));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(MidiDevices, LongMessagesGoOutWhole) {
    // A default-constructed long message has length zero, and LongMsg refuses to send it.
    CMidiLongMsg empty;
    EXPECT_EQ(empty.GetLength(), 0u);
    CMidiLongMsg msg(Bytes({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    CMidiDevList list;
    CMidiOutDev dev;
    ASSERT_TRUE(dev.Open(list.GetOutput(0)));
    EXPECT_TRUE(dev.LongMsg(msg));
    EXPECT_FALSE(dev.LongMsg(empty));
    // SetData with an empty buffer empties the message again; this runs after sending, so Sent()
    // still holds only the one message.
    msg.SetData({});
    EXPECT_EQ(msg.GetLength(), 0u);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, Bytes({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
}

TEST_F(MidiDevices, InputDeliversShortMessagesBetweenStartAndResetWithTheirStamps) {
    CMidiDevList list;
    std::vector<std::pair<uint32_t, int64_t>> got;
    // The callback receives the packed short message and its timestamp; for messages fed without a
    // stamp, the time source set below supplies it.
    CMidiInDev in(list.GetInput(0), [&](uint32_t m, int64_t stamp) { got.emplace_back(m, stamp); });
    ASSERT_TRUE(in.IsOpen());
    Virtual().SetTimeSource([] { return int64_t{777}; });
    const auto noteOn = Bytes({0x90, 60, 100});
    // Feed succeeds because the port is open, yet nothing is delivered before Start.
    EXPECT_TRUE(Virtual().Feed("Virtual In 1", noteOn)); // not started: dropped
    ASSERT_TRUE(in.Start());
    Virtual().Feed("Virtual In 1", noteOn, 5'000'123); // stamped by the system
    Virtual().Feed("Virtual In 1", Bytes({0xFE}));     // stamped on arrival
    // The system exclusive message is fed but never delivered, so got ends with just two entries.
    Virtual().Feed("Virtual In 1", Bytes({0xF0, 0x01, 0xF7})); // no system exclusive input
    in.Reset();
    Virtual().Feed("Virtual In 1", noteOn);
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, int64_t>>{{0x00643C90, 5'000'123},
                                                              {0x000000FE, 777}}));
    // After Close the port is gone: feeding fails and Start cannot succeed.
    in.Close();
    EXPECT_FALSE(Virtual().Feed("Virtual In 1", noteOn));
    EXPECT_FALSE(in.Start());
}

// StableName drops a parenthesised number, or number:number, together with the space before it,
// and returns the trailing client:port address separately. Parentheses that hold other text stay,
// as the fourth case shows, and a name without an address gives an empty address.
TEST(AlsaNames, VolatileNumbersAreLeftOut) {
    struct Case {
        const char* rtName;
        const char* stable;
        const char* address;
    } cases[] = {
        {"FLUID Synth (1234):Synth input port (1234:0) 128:0", "FLUID Synth:Synth input port",
         "128:0"},
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0", "14:0"},
        {"TiMidity:TiMidity port 1 129:1", "TiMidity:TiMidity port 1", "129:1"},
        {"FLUID Synth (qsynth):Synth input port (qsynth:0) 130:0",
         "FLUID Synth (qsynth):Synth input port (qsynth:0)", "130:0"},
        {"Client:Port 2", "Client:Port 2", ""},
        {"(12):x 20:0", ":x", "20:0"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string address;
        EXPECT_EQ(CAlsaBackend::StableName(c.rtName, &address), c.stable) << c.rtName;
        EXPECT_EQ(address, c.address) << c.rtName;
    }
}

// Only the exact name, or the name followed by a hyphen and digits, counts as an own client; case
// matters, so "ZAV-" and "ZAV-out" fail.
TEST(RtMidiBackend, OwnClientsAreRecognised) {
    EXPECT_TRUE(CRtMidiBackend::IsOwnClient("ZAV"));
    EXPECT_TRUE(CRtMidiBackend::IsOwnClient("ZAV-01"));
    EXPECT_FALSE(CRtMidiBackend::IsOwnClient("ZAV-"));
    EXPECT_FALSE(CRtMidiBackend::IsOwnClient("ZAVx"));
    EXPECT_FALSE(CRtMidiBackend::IsOwnClient("zav"));
    EXPECT_FALSE(CRtMidiBackend::IsOwnClient("ZAV-out"));
}

// The type flags are raw bits. Bits 1, 17, 18 and 20 make 0x160002, which the text shows in hex
// before one line per capability. 16 MIDI channels appear as the mask FFFF.
TEST(MidiDeviceText, AlsaSynthesizerShowsItsFlagsAndVoices) {
    MidiDeviceInfo d;
    d.name = "ALSA: FLUID Synth:Synth input port";
    d.client = "FLUID Synth (1234)";
    d.port = "Synth input port (1234:0)";
    d.address = "128:0";
    d.alsaType = (1u << 1) | (1u << 17) | (1u << 18) | (1u << 20);
    d.midiChannels = 16;
    d.midiVoices = 64;
    d.synthVoices = 256;
    EXPECT_EQ(MidiDeviceText::FormatOutput(d),
              "ALSA: FLUID Synth:Synth input port\n"
              "ID   : 128:0\n"
              "種類 : ソフトウェア シンセサイザ\n"
              "機能 : 160002\n"
              "　汎用 MIDI\n　ソフトウェア\n　音源\n　アプリケーション\n"
              "音声数     : 256\n同時発音数 : 64\n有効 ch.   : FFFF\n"
              "方式 : ALSA シーケンサ\n方向 : 出力\n"
              "クライアント : FLUID Synth (1234)\nポート : Synth input port (1234:0)\n");
    // The input text leaves out the type, capability and voice lines, and uses a shorter ID label.
    d.input = true;
    EXPECT_EQ(MidiDeviceText::FormatInput(d),
              "ALSA: FLUID Synth:Synth input port\nID : 128:0\n"
              "方式 : ALSA シーケンサ\n方向 : 入力\n"
              "クライアント : FLUID Synth (1234)\nポート : Synth input port (1234:0)\n");
}

// Checks by substring: a hardware port gets its own type line and no voice lines. A JACK port with
// no address or type bits gets no ID line at all.
TEST(MidiDeviceText, HardwarePortsAndJackPortsHaveNoVoices) {
    MidiDeviceInfo hw;
    hw.name = "ALSA: UM-ONE:UM-ONE MIDI 1";
    hw.client = "UM-ONE";
    hw.port = "UM-ONE MIDI 1";
    hw.address = "20:0";
    hw.alsaType = (1u << 1) | (1u << 16) | (1u << 19);
    const std::string text = MidiDeviceText::FormatOutput(hw);
    EXPECT_NE(text.find("種類 : MIDIハードウェア ポート\n"), std::string::npos);
    EXPECT_EQ(text.find("音声数"), std::string::npos);

    MidiDeviceInfo jack;
    jack.name = "JACK: fluidsynth:midi_00";
    jack.client = "fluidsynth";
    jack.port = "midi_00";
    EXPECT_EQ(MidiDeviceText::FormatOutput(jack),
              "JACK: fluidsynth:midi_00\n種類 : JACK MIDI ポート\n方式 : JACK MIDI\n方向 : 出力\n"
              "クライアント : fluidsynth\nポート : midi_00\n");
}

} // namespace

namespace {

TEST(AbsentSystems, ContributeNoDevicesAndPrintNothing) {
    // ZAV_MIDI_BACKEND is saved so it can be restored at the end, because the test unsets it to
    // get the default backend choice.
    const char* oldBackend = std::getenv("ZAV_MIDI_BACKEND");
    const std::string savedBackend = oldBackend ? oldBackend : "";
    // The default choice (ALSA, then JACK) with a JACK server that is not there.
    setenv("JACK_DEFAULT_SERVER", ("zav-absent-" + std::to_string(getpid())).c_str(), 1);
    unsetenv("ZAV_MIDI_BACKEND");
    // Whether the ALSA sequencer is accessible decides how many devices the test can demand below.
    const bool alsaHere = access("/dev/snd/seq", R_OK | W_OK) == 0;
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    // Building the list and opening a JACK port on the absent server both run while stdout and
    // stderr are captured, so any text either path prints fails the test.
    CMidiDevList list;
    CMidiOutDev out;
    MidiDeviceInfo ghost;
    ghost.name = "JACK: nobody:in";
    // The device is bound to the JACK backend directly, so Open has to go to the missing server.
    ghost.backend = &CJackBackend::Instance();
    EXPECT_FALSE(out.Open(ghost));
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string outText = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(err, "");
    EXPECT_EQ(outText, "");
    // ZAV Synth is always there, first.
    ASSERT_GE(list.GetOutputCount(), 1u);
    EXPECT_EQ(list.GetOutput(0).name, "ZAV Synth");
    // rfind with position 0 tests for a prefix, so every entry after the first must be an ALSA
    // device and none may come from JACK.
    for (std::size_t i = 1; i < list.GetOutputCount(); ++i)
        EXPECT_EQ(list.GetOutput(i).name.rfind("ALSA: ", 0), 0u) << list.GetOutput(i).name;
    // Without ALSA access, only the first entry can remain.
    if (!alsaHere) {
        EXPECT_EQ(list.GetOutputCount(), 1u);
        EXPECT_EQ(list.GetInputCount(), 0u);
    }
    unsetenv("JACK_DEFAULT_SERVER");
    if (oldBackend)
        setenv("ZAV_MIDI_BACKEND", savedBackend.c_str(), 1);
}

} // namespace
