/*
 * Tests how MIDI device settings are read from and written to the "[Midi Device]" section of an
 * INI profile, how a default output is proposed, and how COutPortMap turns the port rows into
 * opened virtual devices and routes a port byte to one of them. Settings tests use a bare
 * CIniProfile; the routing tests inherit VirtualMidiTest, so each starts and ends with a reset
 * virtual backend and checks what each virtual output received.
 */
#include "MidiTestUtil.h"
#include "FileNodes.h"

#include "midi/CMidiDevList.h"
#include "midi/COutPortMap.h"
#include "midi/MidiDeviceSettings.h"
#include "util/CIniProfile.h"

#include <gtest/gtest.h>

using namespace miditest;

namespace {

// Load resets every field, including ones set beforehand, so a profile without the section yields
// default-constructed settings.
TEST(MidiDeviceSettings, EmptyProfileMeansNoDevicesAndNoPorts) {
    CIniProfile ini;
    MidiDeviceSettings s;
    s.nameIn = "old";
    s.ports = {{1, "x"}};
    s.Load(ini);
    EXPECT_EQ(s, MidiDeviceSettings{});
}

// The row with Port1=-1 is dropped on load, and Save writes the two remaining rows as indices 0
// and 1 with OutCount=2.
TEST(MidiDeviceSettings, RowsWithNegativePortsAreDroppedAndSavedRenumbered) {
    CIniProfile ini;
    ini.Parse("[Midi Device]\nNameIn=Virtual In 1\nNameThru=\nNameOut=Virtual Out 1\nOutCount=3\n"
              "Port0=1\nName0=Virtual Out 2\nPort1=-1\nName1=gone\nPort2=5\nName2=ALSA: a:b\n");
    MidiDeviceSettings s;
    s.Load(ini);
    EXPECT_EQ(s.nameIn, "Virtual In 1");
    EXPECT_EQ(s.nameThru, "");
    EXPECT_EQ(s.nameOut, "Virtual Out 1");
    EXPECT_EQ(s.ports, (std::vector<MidiPortRow>{{1, "Virtual Out 2"}, {5, "ALSA: a:b"}}));

    // Re-parsing replaces the profile; the result shows that Save keeps the other section and
    // drops the stray "Stale" key from its own section.
    ini.Parse("[Other]\nx=1\n[Midi Device]\nStale=1\n");
    ASSERT_TRUE(s.Save(ini));
    EXPECT_EQ(ini.ToText(), "[Other]\nx=1\n[Midi Device]\nNameIn=Virtual In 1\nNameThru=\n"
                            "NameOut=Virtual Out 1\nOutCount=2\nPort0=1\nName0=Virtual Out 2\n"
                            "Port1=5\nName1=ALSA: a:b\n");
    MidiDeviceSettings back;
    back.Load(ini);
    EXPECT_EQ(back, s);
}

TEST(MidiDeviceSettings, GarbageCountsAreHarmless) {
    CIniProfile ini;
    // The lowercase "port1" key is still read as row 1, so key lookup ignores case.
    ini.Parse("[Midi Device]\nOutCount=2000000000\nport1=3\nName1=x\n");
    MidiDeviceSettings s;
    s.Load(ini); // must not walk two billion keys
    EXPECT_EQ(s.ports, (std::vector<MidiPortRow>{{3, "x"}}));
    // A negative or non-numeric OutCount yields no rows even though Port0 exists.
    ini.Parse("[Midi Device]\nOutCount=-4\nPort0=3\n");
    s.Load(ini);
    EXPECT_TRUE(s.ports.empty());
    ini.Parse("[Midi Device]\nOutCount=abc\nPort0=3\n");
    s.Load(ini);
    EXPECT_TRUE(s.ports.empty());
}

// The last possible row named: only the rows whose keys exist are read, not
// two billion missing ones before it (a start that took minutes).
TEST(MidiDeviceSettings, AHostileCountReadsOnlyTheRowsThatExist) {
    // Port07 is not taken as row 7, and rows come back in index order, 1 before 2147483646; the
    // load runs inside testutil::RunInChild, whose status must be 0.
    CIniProfile ini;
    ini.Parse("[Midi Device]\nOutCount=2147483647\nPort2147483646=0\nName2147483646=far\n"
              "Port07=9\nPORT1=4\nname1=near\n");
    const int status = testutil::RunInChild([&] {
        MidiDeviceSettings s;
        s.Load(ini);
        return s.ports == std::vector<MidiPortRow>{{4, "near"}, {0, "far"}} ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

// ProposeOutput sets nameOut to the first listed output without a problem, and returns true, only
// when neither nameOut nor any port row is set.
TEST(MidiDeviceSettings, TheFirstOutputIsProposedOnlyWhenNoOutputIsChosen) {
    std::vector<MidiDeviceInfo> outputs(2);
    outputs[0].name = "ZAV Synth";
    outputs[1].name = "ALSA: FLUID Synth:Synth input port";
    MidiDeviceSettings none;
    EXPECT_TRUE(none.ProposeOutput(outputs));
    EXPECT_EQ(none.nameOut, "ZAV Synth");
    EXPECT_FALSE(MidiDeviceSettings().ProposeOutput({}));
    MidiDeviceSettings chosen;
    chosen.nameOut = "JACK: synth:in";
    EXPECT_FALSE(chosen.ProposeOutput(outputs));
    EXPECT_EQ(chosen.nameOut, "JACK: synth:in");
    MidiDeviceSettings portsOnly;
    portsOnly.ports = {{1, "ALSA: FLUID Synth:Synth input port"}};
    EXPECT_FALSE(portsOnly.ProposeOutput(outputs));
    EXPECT_EQ(portsOnly.nameOut, "");
    // A device listed with a problem (ZAV Synth without a SoundFont) is passed over.
    outputs[0].problem = "SoundFont がありません";
    MidiDeviceSettings unusable;
    EXPECT_TRUE(unusable.ProposeOutput(outputs));
    EXPECT_EQ(unusable.nameOut, "ALSA: FLUID Synth:Synth input port");
    // With only the problem device left there is nothing to propose.
    outputs.resize(1);
    EXPECT_FALSE(MidiDeviceSettings().ProposeOutput(outputs));
}

TEST(MidiDeviceSettings, SaveReportsAFailedWrite) {
    // The profile's directory does not exist, so the write fails and Save must return false.
    CIniProfile ini("/nonexistent-dir-for-zav/zav.ini");
    MidiDeviceSettings s;
    s.nameOut = "x";
    EXPECT_FALSE(s.Save(ini));
}

class OutPortMap : public VirtualMidiTest {
protected:
    // Sends note 60 on channel 0 for a port byte; returns the device that got it.
    std::string Route(COutPortMap& map, uint8_t port) {
        // 0x00403C90 packs status 0x90 (note on, channel 0), note 0x3C (60) and velocity 0x40
        // (64); the first output that received anything is returned, or "" when DeviceFor gave no
        // device or nothing arrived.
        Virtual().ClearMessages();
        if (CMidiOutDev* d = map.DeviceFor(port))
            d->ShortMsg(0x00403C90);
        for (const char* n : {"Virtual Out 1", "Virtual Out 2", "Virtual Out 3"})
            if (!Sent(n).empty())
                return n;
        return "";
    }
};

TEST_F(OutPortMap, PortsFallBackToTheDefaultOnlyWhenNotListed) {
    MidiDeviceSettings s;
    s.nameOut = "Virtual Out 1";
    s.ports = {{5, "Missing device"}, {2, "Virtual Out 2"}, {3, "Virtual Out 3"}, {4, ""}};
    COutPortMap map;
    map.Build(s, CMidiDevList());
    ASSERT_EQ(map.GetEntries().size(), 5u);
    // Only the three existing distinct devices open; "Missing device" and the empty row open
    // nothing.
    EXPECT_EQ(map.Open(), 3);
    struct Case {
        uint8_t port;
        const char* device;
    } cases[] = {
        {0x80, "Virtual Out 1"}, // no port
        {0x85, "Virtual Out 1"}, // bit 7 wins over the number
        {7, "Virtual Out 1"},    // not listed
        {2, "Virtual Out 2"},
        {3, "Virtual Out 3"},
        {5, ""}, // listed, device absent: plays nowhere
        {4, ""}, // listed with no device
    };
    for (const Case& c : cases)
        EXPECT_EQ(Route(map, c.port), c.device) << int(c.port);
}

TEST_F(OutPortMap, ADeviceNamedTwiceIsOpenedOnce) {
    MidiDeviceSettings s;
    // Both rows name the same device, so they share device index 0 and it is opened once.
    s.ports = {{1, "Virtual Out 2"}, {2, "Virtual Out 2"}};
    COutPortMap map;
    map.Build(s, CMidiDevList());
    EXPECT_EQ(map.Open(), 1);
    EXPECT_EQ(Virtual().GetOpenCount("Virtual Out 2"), 1);
    EXPECT_EQ(map.DeviceIndexFor(1), 0);
    EXPECT_EQ(map.DeviceIndexFor(2), 0);
    EXPECT_EQ(map.DeviceIndexFor(0x80), -1); // no default device
    EXPECT_EQ(Route(map, 2), "Virtual Out 2");
}

TEST_F(OutPortMap, NothingOpensWhenNoDeviceIsPresentOrOneFails) {
    MidiDeviceSettings s;
    s.nameOut = "Gone";
    // First case: neither named device exists, so Open opens nothing.
    s.ports = {{1, "Also gone"}};
    {
        COutPortMap map;
        map.Build(s, CMidiDevList());
        EXPECT_EQ(map.Open(), 0);
    }
    s.nameOut = "Virtual Out 1";
    s.ports = {{1, "Virtual Out 2"}};
    // Second case: one device fails to open, so Open returns 0 and names it, while the device that
    // did open stays open until the map is destroyed.
    Virtual().SetOpenFails("Virtual Out 2", true);
    {
        COutPortMap map;
        map.Build(s, CMidiDevList());
        EXPECT_EQ(map.Open(), 0);
        EXPECT_EQ(map.GetFailedDevice(), "Virtual Out 2");
        EXPECT_EQ(Virtual().GetOpenCount("Virtual Out 1"), 1); // closed with the map
    }
    // The map left scope, so Virtual Out 1 is closed again.
    EXPECT_EQ(Virtual().GetOpenCount("Virtual Out 1"), 0);
}

} // namespace
