/*
 * Tests for CMidiEvent: its 12-byte image, the kind reported at each level, the defaults Init sets
 * per status, and data kept inline or in a CDataPool. They also cover the pitch-bend percent
 * mapping, tempo in microseconds and bpm, and the name and note-text helpers.
 */
#include "model/CMidiEvent.h"
#include "model/CSong.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

// Narrows a list of ints to bytes so tests can write data as literals.
std::vector<uint8_t> Bytes(std::initializer_list<int> l) {
    std::vector<uint8_t> v;
    for (int b : l)
        v.push_back(static_cast<uint8_t>(b));
    return v;
}

// Expected layout: time in bytes 0–3 with the low byte first, then status, data1, data2, the flags
// byte (kOwnChannel shows as 0x80), and value, also low byte first. FromBytes must restore time,
// value and flags from the same bytes.
TEST(CMidiEvent, ImageIsTwelveLittleEndianBytes) {
    CMidiEvent e;
    e.time = 0x04030201;
    e.status = 0x93;
    e.data1 = 60;
    e.data2 = 100;
    e.flags = CMidiEvent::kOwnChannel;
    e.value = 0x0C0B0A09;
    uint8_t img[12];
    e.ToBytes(img);
    const uint8_t expected[12] = {1, 2, 3, 4, 0x93, 60, 100, 0x80, 9, 10, 11, 12};
    EXPECT_EQ(0, std::memcmp(img, expected, 12));
    const CMidiEvent back = CMidiEvent::FromBytes(img);
    EXPECT_EQ(back.time, e.time);
    EXPECT_EQ(back.value, e.value);
    EXPECT_EQ(back.flags, e.flags);
}

// Per the table, level 0 reduces a status to its group (0x93→0x90, 0xFF and 0xF7→0xF0). Channel
// messages give 0x90 at every level. A meta shows 0xFF at levels 1–2 and its type 0x51 at level 3.
// 0xF7 stays 0xF0 up to level 1 and shows 0xF7 from level 2.
TEST(CMidiEvent, KindLevels) {
    struct Case {
        uint8_t status, data1;
        int level, kind;
    } cases[] = {
        {0x93, 0, 0, 0x90},    {0x93, 0, 3, 0x90},    {0xFF, 0x51, 0, 0xF0}, {0xFF, 0x51, 1, 0xFF},
        {0xFF, 0x51, 2, 0xFF}, {0xFF, 0x51, 3, 0x51}, {0xF7, 0, 0, 0xF0},    {0xF7, 0, 1, 0xF0},
        {0xF7, 0, 2, 0xF7},    {0xF0, 0, 3, 0xF0},
    };
    for (const auto& c : cases) {
        CMidiEvent e;
        e.status = c.status;
        e.data1 = c.data1;
        EXPECT_EQ(e.GetKind(c.level), c.kind) << std::hex << int(c.status) << " level " << c.level;
    }
}

// Init also resets time to 0, and for a note the second argument lands in value. Passing a meta
// type such as 0x51 builds an 0xFF meta of that type. Its tempo of 500000 µs per quarter reads as
// 60,000,000 / 500,000 = 120 bpm.
TEST(CMidiEvent, InitDefaults) {
    CMidiEvent e;
    e.time = 99;
    e.Init(0x92, 480);
    EXPECT_EQ(e.time, 0u);
    EXPECT_EQ(e.status, 0x92);
    EXPECT_EQ(e.data1, 60);
    EXPECT_EQ(e.data2, 64);
    EXPECT_EQ(e.value, 480u);

    e.Init(0xE0, 480);
    EXPECT_EQ(e.GetBend(), 8192);

    e.Init(0x51, 480);
    EXPECT_EQ(e.status, 0xFF);
    EXPECT_EQ(e.data1, 0x51);
    EXPECT_EQ(e.GetTempo(false), 500000u);
    EXPECT_EQ(e.GetTempo(true), 120u);

    e.Init(0x59, 480);
    EXPECT_TRUE(e.HasInlineData());
    EXPECT_EQ(e.data2, 2);
    EXPECT_EQ(e.value, 0u);

    e.Init(0x58, 480);
    EXPECT_EQ(e.data2, 0);
    EXPECT_FALSE(e.HasInlineData());
}

// The text meta keeps 4 bytes inline: data2 holds the length and value holds the bytes, first byte
// lowest ('a' = 0x61 ends up in the low byte, giving 0x64636261). The marker and the sysex go to
// the pool even at this size, with data2 = 255 and value as the pool index.
TEST(CMidiEvent, SetDataChoosesInlineOrPool) {
    CDataPool pool;
    CMidiEvent text;
    text.Init(0x01, 480);
    ASSERT_TRUE(text.SetData(Bytes({'a', 'b', 'c', 'd'}), pool));
    EXPECT_TRUE(text.HasInlineData());
    EXPECT_EQ(text.data2, 4);
    EXPECT_EQ(text.value, 0x64636261u);

    CMidiEvent marker;
    marker.Init(0x06, 480);
    ASSERT_TRUE(marker.SetData(Bytes({'a', 'b', 'c', 'd'}), pool));
    EXPECT_FALSE(marker.HasInlineData());
    EXPECT_EQ(marker.data2, 255);
    EXPECT_EQ(pool.GetLength(marker.value), 4u);

    CMidiEvent sysex;
    sysex.Init(0xF0, 480);
    ASSERT_TRUE(sysex.SetData(Bytes({1, 2, 3, 4, 5}), pool));
    EXPECT_EQ(sysex.data2, 255);
    std::vector<uint8_t> out;
    ASSERT_TRUE(sysex.GetData(out, pool));
    EXPECT_EQ(out, Bytes({1, 2, 3, 4, 5}));

    // Replacing pooled data with nothing frees the entry.
    const uint32_t index = sysex.value;
    ASSERT_TRUE(sysex.SetData({}, pool));
    EXPECT_EQ(sysex.data2, 0);
    EXPECT_EQ(sysex.value, 0u);
    EXPECT_FALSE(sysex.HasInlineData());
    EXPECT_EQ(pool.GetLength(index), 0u);
}

// A fixed-length meta refuses data and the event stays byte-identical. A note accepts and yields
// no data.
TEST(CMidiEvent, SetDataRefusesWrongKindOrFixedLength) {
    CDataPool pool;
    CMidiEvent tempo;
    tempo.Init(0x51, 480);
    const CMidiEvent before = tempo;
    EXPECT_FALSE(tempo.SetData(Bytes({1, 2}), pool));
    EXPECT_EQ(0, std::memcmp(&before, &tempo, sizeof tempo));

    CMidiEvent note;
    note.Init(0x90, 480);
    EXPECT_FALSE(note.SetData(Bytes({1}), pool));
    std::vector<uint8_t> out;
    EXPECT_FALSE(note.GetData(out, pool));
}

// The 14-bit bend (low 7 bits in data1, high in data2) maps linearly onto -100..100 with 8192 as
// 0. SetBendPercent clamps -150 to the lowest bend.
TEST(CMidiEvent, BendPercent) {
    struct Case {
        int value, percent;
    } cases[] = {{0, -100}, {8192, 0}, {16383, 100}};
    for (const auto& c : cases) {
        CMidiEvent e;
        e.status = 0xE0;
        e.data1 = c.value & 0x7F;
        e.data2 = c.value >> 7;
        EXPECT_EQ(e.GetBendPercent(), c.percent) << c.value;
    }
    CMidiEvent e;
    e.SetBendPercent(100);
    EXPECT_EQ(e.data1, 0x7F);
    EXPECT_EQ(e.data2, 0x7F);
    e.SetBendPercent(-150);
    EXPECT_EQ(e.data1, 0);
    EXPECT_EQ(e.data2, 0);
    e.SetBendPercent(0);
    EXPECT_EQ(e.GetBend(), 8192);
}

// A zero tempo gives 0 bpm instead of dividing by zero.
TEST(CMidiEvent, TempoOfZeroHasNoBpm) {
    CMidiEvent e;
    e.Init(0x51, 480);
    e.value = 0;
    EXPECT_EQ(e.GetTempo(false), 0u);
    EXPECT_EQ(e.GetTempo(true), 0u);
}

// GetMetaLength gives 3 for tempo, -1 for the variable-length text meta, -2 for types 0x7F and
// 0x33, and -3 for a non-meta event. Unnamed meta types and controllers give nullptr, and every
// program name is 15 characters long.
TEST(CMidiEvent, NamesAndMetaLengths) {
    CMidiEvent e;
    e.Init(0x51, 480);
    EXPECT_EQ(e.GetMetaLength(), 3);
    EXPECT_STREQ(e.GetMetaName(), "Set Tempo");
    e.data1 = 0x7F;
    EXPECT_EQ(e.GetMetaLength(), -2);
    e.data1 = 0x01;
    EXPECT_EQ(e.GetMetaLength(), -1);
    e.data1 = 0x33;
    EXPECT_EQ(e.GetMetaLength(), -2);
    EXPECT_EQ(e.GetMetaName(), nullptr);
    e.Init(0xB0, 480);
    EXPECT_EQ(e.GetMetaLength(), -3);
    e.data1 = 7;
    EXPECT_STREQ(e.GetControllerName(), "VOLUME ");
    e.data1 = 2;
    EXPECT_EQ(e.GetControllerName(), nullptr);
    for (int p = 0; p < 128; ++p) {
        e.data1 = static_cast<uint8_t>(p);
        EXPECT_EQ(std::string(e.GetProgramName()).size(), 15u) << p;
    }
    e.Init(0x80, 480);
    EXPECT_STREQ(e.GetKindName(), "Noff");
}

// The format is the note name and octave, then the key number and velocity. Key 60 is C 4, so key
// 0 is C -1 and 127 is G 9.
TEST(CMidiEvent, NoteText) {
    CSong song;
    song.New();
    CMidiEvent e;
    e.Init(0x90, 480);
    e.data1 = 60;
    e.data2 = 100;
    EXPECT_EQ(e.FormatNote(), "C 4  60 100");
    e.data1 = 0;
    EXPECT_EQ(e.FormatNote().substr(0, 4), "C -1");
    e.data1 = 127;
    EXPECT_EQ(e.FormatNote().substr(0, 4), "G 9 ");
    // The key shift moves the name, never the number.
    CTrack* t = song.GetTrack(1);
    t->SetKeyShift(12);
    e.data1 = 60;
    EXPECT_EQ(e.FormatNote(t), "C 5  60 100");
}

} // namespace
