/*
 * Checks FormatEventProperty, which describes one event as lines ending in CR LF. It starts with
 * "TIME:measure/beat/tick", then the status byte with the event's name and channel ("--" when the
 * event has no channel of its own). Next come the data bytes in hex, each with its meaning, and a
 * duration for notes. For meta and SysEx events it adds the type, the length, a hex dump and the
 * quoted text.
 */
#include "text/EventProperty.h"

#include "model/ModelTestUtil.h"

#include "model/CSong.h"
#include "util/Cp932.h"

#include <gtest/gtest.h>

namespace {

class EventPropertyTest : public ::testing::Test {
protected:
    EventPropertyTest() { song.New(); }
    CSong song;
};

// Only the note with kOwnChannel shows a channel, 0x90 as "ch.1", and keeps its full status byte.
// The others show the high nibble as "8x", "Bx" and so on. Status 0x85 is named Noff. Its duration
// of 1000 reads as 2 beats 40 ticks.
TEST_F(EventPropertyTest, ChannelMessages) {
    struct Case {
        const char* what;
        CMidiEvent e;
        const char* text;
    };
    const Case cases[] = {
        {"note, own channel", testutil::Event(1000, 0x90, 60, 100, 1000, CMidiEvent::kOwnChannel),
         "TIME:0000/03/0040\r\n90 NOTE (ch.1)\r\n3C C 4 \r\n64 (Velocity)\r\nDur. 2/  40\r\n"},
        {"note-off is Noff", testutil::Event(0, 0x85, 60, 0),
         "TIME:0000/01/0000\r\n8x Noff (ch.--)\r\n3C C 4 \r\n"
         "00 (Velocity)\r\nDur. 0/   0\r\n"},
        {"controller", testutil::Event(0, 0xB0, 10, 64),
         "TIME:0000/01/0000\r\nBx CTRL (ch.--)\r\n0A PANPOT \r\n40 (Value)\r\n"},
        {"controller without name", testutil::Event(0, 0xB0, 3, 1),
         "TIME:0000/01/0000\r\nBx CTRL (ch.--)\r\n03 \r\n01 (Value)\r\n"},
        {"program", testutil::Event(0, 0xC0, 0, 0),
         "TIME:0000/01/0000\r\nCx PROG (ch.--)\r\n00 Grand Piano    \r\n"},
        {"channel pressure", testutil::Event(0, 0xD0, 9, 0),
         "TIME:0000/01/0000\r\nDx ChPr (ch.--)\r\n09 (Velocity)\r\n"},
        {"bend centre", testutil::Event(0, 0xE0, 0x00, 0x40),
         "TIME:0000/01/0000\r\nEx BEND (ch.--)\r\n00 HEX    +0\r\n40 DEG   +0%\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatEventProperty(song, c.e), c.text) << c.what;
}

TEST_F(EventPropertyTest, KeyShiftIsNotApplied) {
    // The track shifts keys by 12, but the property still names the note by its number alone,
    // unlike the event row.
    song.GetTrack(1)->SetKeyShift(12);
    CMidiEvent e;
    e.Init(0x90, 480);
    EXPECT_NE(FormatEventProperty(song, e).find("3C C 4 \r\n"), std::string::npos);
}

TEST_F(EventPropertyTest, DataBlocks) {
    CMidiEvent text;
    text.Init(0x01, 480);
    // 30 bytes plus the two CP932 bytes make a length of 32, shown as hex 20.
    const std::string s = std::string(30, 'x') + *Cp932::FromUtf8("歌");
    ASSERT_TRUE(text.SetData(std::vector<uint8_t>(s.begin(), s.end()), song));
    const std::string prop = FormatEventProperty(song, text);
    EXPECT_EQ(prop.substr(0, 37), "TIME:0000/01/0000\r\nFF META\r\n01 Text\r\n");
    EXPECT_NE(prop.find("20 (Length)\r\n78 78 "), std::string::npos);
    // The hex dump ends with the last x and the two CP932 bytes. The text then follows in quotes,
    // decoded.
    EXPECT_NE(prop.find("78 89 CC \r\n\"" + std::string(30, 'x') + "歌\"\r\n"), std::string::npos);

    CMidiEvent empty;
    empty.Init(0xF0, 480);
    // A SysEx with no data has a length of 00 and no dump or text lines.
    EXPECT_EQ(FormatEventProperty(song, empty), "TIME:0000/01/0000\r\nF0 SYS.\r\n00 (Length)\r\n");

    CMidiEvent unknown;
    unknown.Init(0x33, 480);
    // Meta type 0x33 has no name, so nothing follows its hex on that line.
    EXPECT_EQ(FormatEventProperty(song, unknown),
              "TIME:0000/01/0000\r\nFF META\r\n33 \r\n00 (Length)\r\n");
}

} // namespace
