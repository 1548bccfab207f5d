/*
 * Checks CEventRowText, which formats one MIDI event into a row of two layers. The main layer
 * holds values and the grey layer holds labels, and MergedUtf8 joins them with main taking
 * precedence. The time stamp reads measure/beat/tick and shows only the parts that changed since
 * the last row, until Reset. Texts are decoded in the song's encoding and cut by cells at the end
 * of the row, so a wide character is never split. The fixture builds meta and SysEx events against
 * a fresh song.
 */
#include "text/CEventRowText.h"

#include "model/ModelTestUtil.h"

#include "model/CSong.h"
#include "util/Cp932.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Strips only trailing blanks, so expected layers can be written without padding.
std::string Trim(const std::string& l) {
    std::string s = l;
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

class CEventRowTextTest : public ::testing::Test {
protected:
    CEventRowTextTest() { song.New(); }

    // When SetData refuses the data, the event keeps its length in data2 and its first four bytes
    // in value, low byte first. For example, tempo bytes {07, A1, 20} give value 0x20A107.
    CMidiEvent Meta(uint8_t type, std::vector<uint8_t> data, uint32_t time = 0) {
        CMidiEvent e;
        e.status = 0xFF;
        e.data1 = type;
        e.time = time;
        if (!e.SetData(data, song)) { // fixed length types: force it as a file would
            e.data2 = static_cast<uint8_t>(data.size());
            e.flags = CMidiEvent::kInlineData;
            for (std::size_t i = 0; i < data.size() && i < 4; ++i)
                e.value |= static_cast<uint32_t>(data[i]) << (8 * i);
        }
        return e;
    }
    CMidiEvent SysEx(std::vector<uint8_t> data) {
        CMidiEvent e;
        e.status = 0xF0;
        e.SetData(data, song);
        return e;
    }

    // Formats one event on a fresh row (full time stamp).
    std::pair<std::string, std::string> Row(const CMidiEvent& e, const CTrack* track = nullptr) {
        // Each call uses a new formatter with no earlier row, so the time stamp is always shown in
        // full.
        CEventRowText text(song, track);
        text.Format(e);
        return {Trim(text.GetMain()), Trim(text.GetGrey())};
    }

    CSong song;
};

// A layer as text: each piece written at its cell, trailing blanks removed.
std::string At(std::initializer_list<std::pair<int, const char*>> pieces) {
    // The row spans cells 0 to 40. The pieces are ASCII, so one byte is one cell.
    std::string s(41, ' ');
    for (const auto& [cell, text] : pieces)
        s.replace(static_cast<std::size_t>(cell), std::string(text).size(), text);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The stamps show that a measure is 1920 ticks and a beat 480. For example, 1000 = 2×480 + 40
// reads as beat 3 (beats count from 1), tick 40, and a duration of 1000 reads as "2/ 40". The
// tempo bytes 0x07A120 are 500000 µs per quarter note, shown as 120. Sequence bytes {1, 2} read as
// 1×256 + 2 = 258. Key 0xFD is −3, three flats. A SysEx of six bytes shows four of them and then
// "...". Texts end at cell 40, so @TXT keeps 20 characters and @NAME keeps 19.
TEST_F(CEventRowTextTest, RowsOfEveryKind) {
    struct Case {
        const char* what;
        CMidiEvent event;
        std::string main;
        std::string grey;
    };
    // Tick 0: measure 0, beat 1, tick 0.
    const char* t0 = "   0/ 1/   0";
    const std::string noChannel = At({{14, "-"}});
    const Case cases[] = {
        {"note, shorter than a quarter", testutil::Event(1000, 0x90, 60, 100, 240),
         At({{0, "   0/ 3/  40"}, {21, "C 4  60 100"}, {33, "     240"}}),
         At({{14, "-"}, {16, "NOTE"}})},
        {"note, own channel, long", testutil::Event(0, 0x93, 61, 90, 1000, CMidiEvent::kOwnChannel),
         At({{0, t0}, {13, "04"}, {21, "C#4  61  90"}, {33, "  2/  40"}}), At({{16, "NOTE"}})},
        {"key pressure", testutil::Event(0, 0xA0, 0, 5), At({{0, t0}, {21, "C -1  0   5"}}),
         At({{14, "-"}, {16, "KyPr"}})},
        {"controller with name", testutil::Event(0, 0xB0, 7, 100),
         At({{0, t0}, {21, "  7"}, {33, "100"}}), At({{14, "-"}, {16, "CTRL"}, {25, "VOLUME "}})},
        {"controller without name", testutil::Event(0, 0xB0, 2, 1),
         At({{0, t0}, {21, "  2"}, {33, "  1"}}), At({{14, "-"}, {16, "CTRL"}})},
        {"program", testutil::Event(0, 0xC0, 23), At({{0, t0}, {21, " 23"}}),
         At({{14, "-"}, {16, "PROG"}, {25, "Tango Accordion"}})},
        {"channel pressure", testutil::Event(0, 0xD0, 77), At({{0, t0}, {29, " 77"}}),
         At({{14, "-"}, {16, "ChPr"}})},
        {"bend centre", testutil::Event(0, 0xE0, 0x00, 0x40),
         At({{0, t0}, {21, "    0"}, {28, "   0"}}), At({{14, "-"}, {16, "BEND       <    >"}})},
        {"bend low", testutil::Event(0, 0xE0, 0, 0), At({{0, t0}, {21, "-8192"}, {28, "-100"}}),
         At({{14, "-"}, {16, "BEND       <    >"}})},
        {"tempo", Meta(0x51, {0x07, 0xA1, 0x20}), At({{0, t0}, {23, "120"}}), At({{16, "@TEMPO"}})},
        {"tempo of zero", Meta(0x51, {0, 0, 0}), At({{0, t0}, {23, "---"}}), At({{16, "@TEMPO"}})},
        {"port", Meta(0x21, {3}), At({{0, t0}, {23, "  3"}}), At({{16, "@PORT"}})},
        {"channel prefix", Meta(0x20, {9}), At({{0, t0}}), At({{16, "@Ch."}, {21, "10"}})},
        {"sequence number", Meta(0x00, {1, 2}), At({{0, t0}}), At({{16, "@SEQ"}, {21, "258"}})},
        {"end of track", testutil::Event(0, 0xFF, 0x2F), At({{0, t0}}),
         At({{16, "========================="}})},
        {"time signature", Meta(0x58, {3, 2, 24, 8}), At({{0, t0}}),
         At({{16, "BEAT"}, {25, " 03 02 18 08"}})},
        {"smpte", Meta(0x54, {1, 2, 3, 4, 5}), At({{0, t0}}),
         At({{16, "@SMPTE"}, {25, " 01 02 03 04 05"}})},
        {"unknown meta", Meta(0x33, {0xAB}), At({{0, t0}}), At({{16, "META 33 :"}, {25, " ab"}})},
        {"sequencer specific", Meta(0x7F, {0x41}), At({{0, t0}}),
         At({{16, "META 7f :"}, {25, " 41"}})},
        {"meta without data", Meta(0x01, {}), At({{0, t0}}), At({{16, "@TXT"}})},
        {"sysex of five bytes", SysEx({0xF0, 0x41, 0x10, 0x42, 0xF7}), At({{0, t0}}),
         At({{16, "SYS. f0 :"}, {25, " f0 41 10 42 f7"}})},
        {"sysex of six bytes", SysEx({0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}), At({{0, t0}}),
         At({{16, "SYS. f0 :"}, {25, " f0 41 10 42 ..."}})},
        {"text cut at cell 40", Meta(0x01, std::vector<uint8_t>(30, 'x')), At({{0, t0}}),
         At({{16, "@TXT"}, {21, "xxxxxxxxxxxxxxxxxxxx"}})},
        {"name starts one cell later", Meta(0x03, std::vector<uint8_t>(30, 'y')), At({{0, t0}}),
         At({{16, "@NAME"}, {22, "yyyyyyyyyyyyyyyyyyy"}})},
        {"key: three flats, minor", Meta(0x59, {0xFD, 1}), At({{0, t0}, {21, "-3"}, {29, "1"}}),
         At({{16, "@KEY"}, {23, "(bx3)"}, {30, "(C minor)"}})},
        {"key: six sharps, major", Meta(0x59, {6, 0}), At({{0, t0}, {21, " 6"}, {29, "0"}}),
         At({{16, "@KEY"}, {23, "(#x6)"}, {30, "(F#MAJOR)"}})},
        {"key: nine sharps name no key", Meta(0x59, {9, 0}), At({{0, t0}, {21, " 9"}, {29, "0"}}),
         At({{16, "@KEY"}, {23, "(#x9)"}, {30, "(??MAJOR)"}})},
        {"key: 120 flats", Meta(0x59, {0x88, 1}), At({{0, t0}, {21, "-*"}, {29, "1"}}),
         At({{16, "@KEY"}, {23, "(bx*)"}, {30, "(??minor)"}})},
    };
    for (const auto& c : cases) {
        const auto [main, grey] = Row(c.event);
        EXPECT_EQ(main, c.main) << c.what;
        EXPECT_EQ(grey, c.grey) << c.what;
    }
}

TEST_F(CEventRowTextTest, TimeStampShowsOnlyWhatChanged) {
    CEventRowText text(song, nullptr);
    std::vector<std::pair<std::string, std::string>> rows;
    // 1010 only changes the tick. 1500 = 3×480 + 60 changes beat and tick within measure 0. 1920
    // starts measure 1, so the full stamp is shown.
    for (uint32_t t : {1000u, 1000u, 1010u, 1500u, 1920u}) {
        text.Format(testutil::Event(t, 0xB0, 1, 1));
        // Only the first 12 cells, the time stamp, are compared.
        rows.push_back({Trim(text.GetMain()).substr(0, 12), Trim(text.GetGrey()).substr(0, 12)});
    }
    EXPECT_EQ(rows[0].first, "   0/ 3/  40");
    EXPECT_EQ(rows[1].first, "            ");
    EXPECT_EQ(rows[1].second, "          40"); // identical time: tick only, grey
    EXPECT_EQ(rows[2].first, "          50");
    EXPECT_EQ(rows[3].first, "      4/  60");
    EXPECT_EQ(rows[4].first, "   1/ 1/   0");
    // A fresh paint starts with the full stamp again.
    text.Reset();
    text.Format(testutil::Event(1920, 0xB0, 1, 1));
    EXPECT_EQ(Trim(text.GetMain()).substr(0, 12), "   1/ 1/   0");
}

TEST_F(CEventRowTextTest, KeyShiftMovesTheNameOnly) {
    CTrack* t = song.GetTrack(1);
    t->SetKeyShift(12);
    // A key shift of 12 on the track moves the note name up an octave, but the note number stays
    // 60.
    EXPECT_EQ(Row(testutil::Event(0, 0x90, 60, 100, 10), t).first.substr(21, 11), "C 5  60 100");
}

TEST_F(CEventRowTextTest, FullWidthTextIsNeverCutInHalf) {
    // 19 half-width cells, then a full-width character that would need cells 40-41.
    std::string text(19, 'a');
    // 19 bytes of 'a' fill cells 21 to 39. The CP932 character would need cells 40 and 41, so a
    // blank is left in its place.
    text += *Cp932::FromUtf8("あ");
    CEventRowText row(song, nullptr);
    row.Format(Meta(0x01, std::vector<uint8_t>(text.begin(), text.end())));
    const std::string grey = row.GetGrey();
    EXPECT_EQ(grey.substr(21), std::string(19, 'a') + " ");
    // Shown whole when it fits.
    row.Format(Meta(0x05, std::vector<uint8_t>(text.begin() + 10, text.end())));
    // The fresh song decodes the CP932 bytes as the same character. Nine cells plus two fit before
    // the end, so it is shown whole.
    EXPECT_EQ(row.MergedUtf8().substr(21), std::string(9, 'a') + "あ");
}

// A track name starts at cell 22, which leaves 19 cells. With 18 narrow characters plus あ, あ would
// end on cell 41 and is dropped. With 17 it fits. ♭♭ takes two cells when narrow, so it fits as
// well. The line feed and the byte pair 0xC2 0x85 are both shown as blanks.
TEST_F(CEventRowTextTest, TextsShowInTheSongsEncodingAndKeepToTheirCells) {
    struct Case {
        TextEncoding encoding;
        std::string bytes; // a track name, from cell 22 on
        std::string shown;
    };
    const Case cases[] = {
        {TextEncoding::kUtf8, "B\xE2\x99\xAD Clarinet", "B♭ Clarinet"},
        {TextEncoding::kCp932, "B\xE2\x99\xAD Clarinet", "B笙ｭ Clarinet"},
        {TextEncoding::kLatin1, "Sp\xE5r 1 \x96 Don\x92t", "Spår 1 – Don’t"},
        // 19 cells to the end of the row; a wide character never half shows.
        {TextEncoding::kUtf8, std::string(18, 'a') + "あ", std::string(18, 'a')},
        {TextEncoding::kUtf8, std::string(17, 'a') + "あ", std::string(17, 'a') + "あ"},
        // Ambiguous characters are narrow outside CP932 songs.
        {TextEncoding::kUtf8, std::string(17, 'a') + "♭♭", std::string(17, 'a') + "♭♭"},
        {TextEncoding::kUtf8,
         "A\nB\xC2\x85"
         "C",
         "A B C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The fixture's song is reused, so the encoding is set before each row is built.
        song.SetTextEncoding(c.encoding);
        CEventRowText row(song, nullptr);
        row.Format(Meta(0x03, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end())));
        EXPECT_EQ(row.MergedUtf8().substr(22), c.shown);
        // The text is in the grey layer, so merged and grey must agree.
        EXPECT_EQ(Trim(row.GetGrey()).substr(22), c.shown);
    }
}

TEST_F(CEventRowTextTest, MergedLineTakesMainOverGrey) {
    CEventRowText row(song, nullptr);
    row.Format(testutil::Event(0, 0xB0, 7, 100));
    EXPECT_EQ(row.MergedUtf8(), "   0/ 1/   0  - CTRL   7 VOLUME  100");
    EXPECT_STREQ(CEventRowText::HeaderText(), "TimeStamp    ch EVENT");
}

} // namespace
