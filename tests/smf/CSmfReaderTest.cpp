/*
 * Tests how SmfFile::Read and CSmfReader turn Standard MIDI File bytes into a CSong. They cover
 * which chunk feeds which track, how note-offs become note lengths, and which meta events are
 * absorbed into song or track settings. They also cover how format 0 is split by port and channel,
 * and how time signatures land in the song's map. A table of malformed files checks each problem's
 * code and byte offset; in every case shown, 0x1xxx codes end the read with ok false while 0x2xxx
 * codes are warnings the read survives. Further tests cover the message texts, system errors from
 * opening the file or writing the work file, memory use over a huge time span, the cap on kept
 * problems, cancellation from the progress callback and the reader's scratch file.
 */
#include "SmfBuilder.h"
#include "SmfTestUtil.h"
#include "TestFiles.h"

#include "smf/CMemoryByteSource.h"
#include "smf/CSmfReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace smftest;

namespace {

// Keeps only the outcome and problem list of a read. Codes lists the codes in reported order so a
// test can compare them as one vector.
struct Loaded {
    bool ok = false;
    std::vector<SmfProblem> problems;
    std::vector<uint16_t> Codes() const {
        std::vector<uint16_t> c;
        for (const auto& p : problems)
            c.push_back(p.code);
        return c;
    }
};

// Reads with default options into the caller's song, so a test can check both the song and the
// problems.
Loaded Load(const Bytes& bytes, CSong& song) {
    auto r = SmfFile::Read(bytes, song);
    return {r.ok, r.problems};
}

// A track body with one note, channel 0, key 60, lasting 480 ticks, then End of Track.
Track Notes() {
    return Track().Ev(0, {0x90, 60, 100}).Ev(480, {0x80, 60, 0}).End();
}

} // namespace

// A first chunk holding only a tempo becomes track 0 itself, and each note chunk one more track,
// so no extra track appears.
TEST(SmfReader, FirstChunkOfOnlyMetaEventsGivesTrackZeroAndOneTrackPerFurtherChunk) {
    CSong song;
    auto r = Load(
        Smf(1, 480, {Track().Meta(0, 0x51, Bytes{7, 0xA1, 0x20}).End(), Notes(), Notes()}), song);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(song.GetTrackCount(), 3u);
    EXPECT_EQ(song.GetFormat(), 1);
    EXPECT_EQ(song.GetTicksPerQuarter(), 480);
    ASSERT_EQ(Events(song, 0).size(), 1u);
    EXPECT_TRUE(Events(song, 0)[0].IsMeta(0x51));
}

// The first chunk holds a tempo and a note, so the note moves to its own track at index 1 and the
// second chunk becomes track 2. The note lasts 960 ticks, and End(1000) puts the chunk's end at
// 960 + 1000 = 1960, which both track 0 and the split-off track take.
TEST(SmfReader, NotesInTheFirstChunkGoToAnExtraTrackThatEndsWithTheChunk) {
    CSong song;
    auto r = Load(Smf(1, 480,
                      {Track()
                           .Meta(0, 0x51, Bytes{7, 0xA1, 0x20})
                           .Ev(0, {0x92, 60, 100})
                           .Ev(960, {0x82, 60, 0})
                           .End(1000),
                       Notes()}),
                  song);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(song.GetTrackCount(), 3u);
    const auto notes = Events(song, 1);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].value, 960u);
    EXPECT_EQ(song.GetTrack(1)->GetChannel(), 2);
    EXPECT_EQ(song.GetTrack(0)->GetEndTime(), 1960u);
    EXPECT_EQ(song.GetTrack(1)->GetEndTime(), 1960u);
    ASSERT_GT(song.GetTrack(1)->GetSummaryLength(), 0);
    // Measure 0, which holds the note, has summary bits 0x01.
    EXPECT_EQ(song.GetTrack(1)->GetSummaryBits(0), 0x01);
}

TEST(SmfReader, NoteOffsFoldIntoDurationsAndStrayOnesAreDropped) {
    CSong song;
    // Off without on; on/off at 0/480; on again at 0 and 100 with offs at 200, 300.
    auto r =
        Load(Smf(1, 480,
                 {Track().End(), Track()
                                     .Ev(0, {0x80, 50, 0})
                                     .Ev(0, {0x90, 60, 100})
                                     .Ev(480, {0x90, 60, 0}) // note-on of velocity 0 ends it too
                                     .Ev(0, {0x90, 62, 90})
                                     .Ev(100, {0x90, 62, 80})
                                     .Ev(100, {0x80, 62, 0})
                                     .Ev(100, {0x80, 62, 0})
                                     .End()}),
             song);
    ASSERT_TRUE(r.ok);
    const auto e = Events(song, 1);
    // Three notes remain of the seven events: the stray off at tick 0 leaves nothing, and each off
    // or velocity-0 on is folded into the note it closes.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].data1, 60);
    EXPECT_EQ(e[0].value, 480u);
    EXPECT_EQ(e[1].time, 480u);
    EXPECT_EQ(e[1].value, 100u); // closed by the repeated note-on
    EXPECT_EQ(e[2].time, 580u);
    EXPECT_EQ(e[2].data2, 80);
    EXPECT_EQ(e[2].value, 100u); // the off at 680; the one at 780 finds it closed
}

// On and off at tick 0 give a note of length 0. The on at 100 opens a new note, closed at 200,
// rather than reusing the first.
TEST(SmfReader, NoteOfLengthZeroKeepsItWhenItsKeyIsStruckAgain) {
    CSong song;
    ASSERT_TRUE(Load(Smf(1, 480,
                         {Track().End(), Track()
                                             .Ev(0, {0x90, 60, 100})
                                             .Ev(0, {0x80, 60, 0})
                                             .Ev(100, {0x90, 60, 100})
                                             .Ev(100, {0x80, 60, 0})
                                             .End()}),
                     song)
                    .ok);
    const auto e = Events(song, 1);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].value, 0u);
    EXPECT_EQ(e[1].value, 100u);
}

// Channels 0 and 1 both hold key 60 from tick 0. The channel-1 off at 100 closes only its own note
// (length 100), and the channel-0 off at 200 gives length 200.
TEST(SmfReader, NoteOffMatchesOnlyTheSameChannel) {
    CSong song;
    ASSERT_TRUE(Load(Smf(1, 480,
                         {Track().End(), Track()
                                             .Ev(0, {0x90, 60, 100})
                                             .Ev(0, {0x91, 60, 100})
                                             .Ev(100, {0x81, 60, 0})
                                             .Ev(100, {0x80, 60, 0})
                                             .End()}),
                     song)
                    .ok);
    const auto e = Events(song, 1);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].value, 200u);
    EXPECT_EQ(e[1].value, 100u);
}

TEST(SmfReader, AbsorbsCopyrightNamesAndThePortButKeepsLaterOnes) {
    CSong song;
    auto r = Load(
        Smf(1, 96,
            {Track().Meta(0, 0x02, "(c) Me").Meta(0, 0x03, "Song").Meta(0, 0x02, "again").End(),
             Track()
                 .Meta(0, 0x21, Bytes{2})
                 .Meta(0, 0x03, "Pno")
                 .Ev(0, {0xC0, 5})
                 .Meta(10, 0x21, Bytes{3})
                 .Meta(0, 0x03, "Second")
                 .Meta(0, 0x06, "M")
                 .End()}),
        song);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(song.GetPool().GetString(song.GetCopyrightIndex()), "(c) Me");
    EXPECT_EQ(song.GetTrack(0)->GetName(), "Song");
    ASSERT_EQ(Events(song, 0).size(), 1u); // the second copyright stays
    CTrack* t = song.GetTrack(1);
    EXPECT_EQ(t->GetPort(), 2);
    EXPECT_EQ(t->GetName(), "Pno");
    const auto e = Events(song, 1);
    // Four events remain: the program change, the later port, the second name and the marker.
    ASSERT_EQ(e.size(), 4u);
    EXPECT_TRUE(e[1].IsMeta(0x21));
    EXPECT_TRUE(e[1].HasInlineData());
    EXPECT_EQ(e[1].value, 3u);
    EXPECT_TRUE(e[2].IsMeta(0x03));
    EXPECT_EQ(e[2].data2, CMidiEvent::kPooled);
    // A marker stays in the pool even when it is short.
    EXPECT_EQ(e[3].data2, CMidiEvent::kPooled);
    EXPECT_EQ(song.GetPool().GetString(e[3].value), "M");
}

// The three bytes after F0 pack little-endian into value, with data2 holding the count: 7E 7F F7
// give 0xF77F7E. The five-byte sysex goes to the pool, while the four-byte text is still held
// inline.
TEST(SmfReader, ShortDataIsHeldInlineLongDataInThePool) {
    CSong song;
    ASSERT_TRUE(Load(Smf(1, 480,
                         {Track().End(), Track()
                                             .Sysex(0, 0xF0, {0x7E, 0x7F, 0xF7})
                                             .Sysex(0, 0xF0, {0x41, 0x10, 0x42, 0x12, 0xF7})
                                             .Meta(0, 0x01, "abcd")
                                             .End()}),
                     song)
                    .ok);
    const auto e = Events(song, 1);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_TRUE(e[0].HasInlineData());
    EXPECT_EQ(e[0].data2, 3);
    EXPECT_EQ(e[0].value, 0xF77F7Eu);
    EXPECT_EQ(e[1].data2, CMidiEvent::kPooled);
    EXPECT_EQ(song.GetPool().GetLength(e[1].value), 5u);
    EXPECT_TRUE(e[2].HasInlineData());
}

// A parameter text sets per-track settings only after a version text in the first chunk has set
// the song's parameter flag. It is then consumed and leaves no event, while the version text
// leaves track 0 empty.
TEST(SmfReader, ParameterTextsNeedTheVersionTextFirst) {
    const Track param = Track().Meta(0, 0x01, "%%ZAV-PARAM%%=148").Ev(0, {0x90, 60, 1}).End();
    {
        CSong song;
        ASSERT_TRUE(
            Load(Smf(1, 480, {Track().Meta(0, 0x01, "%%ZAV-PARAM%%=VER(0.00)").End(), param}), song)
                .ok);
        EXPECT_TRUE(song.GetParameterFlag());
        EXPECT_EQ(song.GetTrack(1)->GetPlayMode(), 1);
        EXPECT_EQ(song.GetTrack(1)->GetKeyShift(), 12);
        EXPECT_TRUE(Events(song, 0).empty());
        EXPECT_EQ(Events(song, 1).size(), 1u);
    }
    {
        CSong song;
        // Without the version text the same line stays an ordinary text event ahead of the note.
        ASSERT_TRUE(Load(Smf(1, 480, {Track().End(), param}), song).ok);
        EXPECT_FALSE(song.GetParameterFlag());
        EXPECT_EQ(song.GetTrack(1)->GetPlayMode(), 0);
        const auto e = Events(song, 1);
        ASSERT_EQ(e.size(), 2u);
        EXPECT_TRUE(e[0].IsMeta(0x01));
    }
    {
        // Digits the writer never makes are not taken as settings.
        CSong song;
        // A value of unexpected form draws warning 0x2002 and leaves play mode and key shift at 0.
        auto r = Load(Smf(1, 480,
                          {Track().Meta(0, 0x01, "%%ZAV-PARAM%%=VER(0.00)").End(),
                           Track().Meta(0, 0x01, "%%ZAV-PARAM%%=9x9").End()}),
                      song);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.Codes(), std::vector<uint16_t>{0x2002});
        EXPECT_EQ(song.GetTrack(1)->GetPlayMode(), 0);
        EXPECT_EQ(song.GetTrack(1)->GetKeyShift(), 0);
    }
}

// Ten controller events on channel 3 outweigh two program changes on channel 5, so the track takes
// channel 3. Because more than one channel appears, every event keeps its own channel, the text
// meta included.
TEST(SmfReader, ChoosesTheMostUsedChannelAndMarksOwnChannelsWhenMixed) {
    CSong song;
    Track t;
    for (int i = 0; i < 10; ++i)
        t.Ev(10, {0xB3, 7, static_cast<uint8_t>(i)});
    t.Ev(0, {0xC5, 1}).Ev(0, {0xC5, 2}).Meta(0, 0x01, "x").End();
    ASSERT_TRUE(Load(Smf(1, 480, {Track().End(), t}), song).ok);
    EXPECT_EQ(song.GetTrack(1)->GetChannel(), 3);
    for (const auto& e : Events(song, 1))
        EXPECT_TRUE(e.HasOwnChannel()) << std::hex << int(e.status);

    // A track whose only event is on channel 9 takes channel 9, and that event carries no
    // own-channel mark.
    CSong single;
    ASSERT_TRUE(Load(Smf(1, 480, {Track().End(), Track().Ev(0, {0xC9, 1}).End()}), single).ok);
    EXPECT_EQ(single.GetTrack(1)->GetChannel(), 9);
    EXPECT_FALSE(Events(single, 1)[0].HasOwnChannel());
}

// One format 0 chunk splits into three tracks. Track 0 holds the title and tempo, track 1 channel
// 0 with no port, and track 2 port 1, channel 9, named by the text after the prefix. The piano
// note runs 0 to 100 and the drum note 100 to 200, giving end times 100 and 200; End(20) after
// tick 200 gives track 0 its end of 220.
TEST(SmfReader, FormatZeroIsSplitByPortAndChannel) {
    CSong song;
    auto r = Load(Smf(0, 480,
                      {Track()
                           .Meta(0, 0x03, "Title")
                           .Meta(0, 0x51, Bytes{7, 0xA1, 0x20})
                           .Ev(0, {0x90, 60, 100})
                           .Ev(100, {0x80, 60, 0})
                           .Meta(0, 0x21, Bytes{1})
                           .Ev(0, {0x99, 36, 100})
                           .Ev(100, {0x89, 36, 0})
                           .Meta(0, 0x20, Bytes{9})
                           .Meta(0, 0x03, "Drums")
                           .End(20)}),
                  song);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(song.GetTrackCount(), 3u);
    EXPECT_EQ(song.GetTrack(0)->GetName(), "Title");
    EXPECT_EQ(Events(song, 0).size(), 1u); // the tempo
    CTrack* piano = song.GetTrack(1);
    EXPECT_EQ(piano->GetPort(), CTrack::kNoPort);
    EXPECT_EQ(piano->GetChannel(), 0);
    ASSERT_EQ(Events(song, 1).size(), 1u);
    EXPECT_EQ(Events(song, 1)[0].value, 100u);
    EXPECT_EQ(piano->GetEndTime(), 100u);
    CTrack* drums = song.GetTrack(2);
    EXPECT_EQ(drums->GetPort(), 1);
    EXPECT_EQ(drums->GetChannel(), 9);
    EXPECT_EQ(drums->GetName(), "Drums");
    EXPECT_EQ(drums->GetEndTime(), 200u);
    ASSERT_EQ(Events(song, 2).size(), 1u);
    EXPECT_EQ(Events(song, 2)[0].value, 100u);
    // End of Track belongs to track 0, even under a port and a prefix.
    EXPECT_EQ(song.GetTrack(0)->GetEndTime(), 220u);
}

// With no meta before the notes track 0 has no events. End(50) after the last off at 200 still
// sets its end to 250.
TEST(SmfReader, FormatZeroEndOfTrackMakesNoTrackOfItsOwn) {
    CSong song;
    auto r = Load(Smf(0, 480,
                      {Track()
                           .Ev(0, {0x90, 60, 100})
                           .Ev(100, {0x80, 60, 0})
                           .Meta(0, 0x21, Bytes{1})
                           .Ev(0, {0x99, 36, 100})
                           .Ev(100, {0x89, 36, 0})
                           .End(50)}),
                  song);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(song.GetTrackCount(), 3u);
    EXPECT_EQ(song.GetTrack(0)->GetEndTime(), 250u);
    EXPECT_TRUE(Events(song, 0).empty());
    EXPECT_EQ(song.GetTrack(1)->GetPort(), CTrack::kNoPort);
    EXPECT_EQ(song.GetTrack(1)->GetChannel(), 0);
    EXPECT_EQ(song.GetTrack(2)->GetPort(), 1);
    EXPECT_EQ(song.GetTrack(2)->GetChannel(), 9);
}

// The 3/4 at tick 2000 falls inside measure 1 under the initial 4/4. At division 480 that measure
// starts at 4 * 480 = 1920, so the map entry is placed at 1920.
TEST(SmfReader, TimeSignaturesGoToTheMapAtTheStartOfTheirMeasure) {
    CSong song;
    auto r =
        Load(Smf(1, 480,
                 {Track().Meta(2000, 0x58, Bytes{3, 2, 24, 8}).End(),
                  Track().Meta(5000, 0x58, Bytes{0, 2, 24, 8}).Meta(0, 0x58, Bytes{6, 3}).End()}),
             song);
    ASSERT_TRUE(r.ok);
    // In a later chunk: warned about but taken; a numerator of 0 never.
    EXPECT_EQ(r.Codes(), (std::vector<uint16_t>{0x2002, 0x2005, 0x2002, 0x2002}));
    const auto& map = song.GetTimeSigMap();
    // The numerator-0 signature is not among the three entries. The two-byte one keeps numerator 6
    // with clocks per click left at 0.
    ASSERT_EQ(map.GetCount(), 3u);
    EXPECT_EQ(map.GetEntry(1).tick, 1920u);
    EXPECT_EQ(map.GetEntry(1).measure, 1);
    EXPECT_EQ(map.GetEntry(1).numerator, 3);
    EXPECT_EQ(map.GetEntry(2).numerator, 6);
    EXPECT_EQ(map.GetEntry(2).clocksPerClick, 0);
}

// One malformed file: whether Read still succeeds, the codes expected in order, and the byte
// offset of the last problem.
struct BadFile {
    const char* name;
    Bytes bytes;
    bool ok;
    std::vector<uint16_t> codes;
    uint64_t offset; // of the last problem
};

// Test names show the case's name instead of its bytes.
void PrintTo(const BadFile& f, std::ostream* os) {
    *os << f.name;
}

class SmfReaderProblems : public testing::TestWithParam<BadFile> {};

// Besides code and offset, every reported problem must have a meaning text other than that of code
// 0.
TEST_P(SmfReaderProblems, AreReportedWithCodeAndPosition) {
    const BadFile& f = GetParam();
    CSong song;
    auto r = Load(f.bytes, song);
    EXPECT_EQ(r.ok, f.ok);
    EXPECT_EQ(r.Codes(), f.codes);
    ASSERT_FALSE(r.problems.empty());
    EXPECT_EQ(r.problems.back().offset, f.offset);
    for (const auto& p : r.problems)
        EXPECT_STRNE(p.GetMeaning(), SmfProblem::GetMeaning(0));
}

namespace {

// Joins byte pieces in the order given.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        Append(out, p);
    return out;
}

const Track kEnd = Track().End();

// Offsets count from the file start. The header takes 14 bytes and a chunk header 8, so the first
// track body starts at 22, and a file with one End-of-Track-only track is 26 bytes long.
std::vector<BadFile> BadFiles() {
    const Bytes good = Smf(1, 480, {kEnd});
    Bytes truncated = good;
    truncated.pop_back();
    Bytes noTag = good;
    noTag[0] = 'R';
    Bytes eotTwice = Smf(1, 480, {Track().End().End()});
    // Sixteen gaps of 0x0FFFFFFF sum to 0xFFFFFFF0, still within 32 bits, and the seventeenth
    // passes that. Each text meta takes 7 bytes (4 for the delta, 3 for FF 01 00), so the failing
    // delta ends at 22 + 16 * 7 + 4.
    Track longWait; // 16 text events 0x0FFFFFFF ticks apart, then one more
    for (int i = 0; i < 17; ++i)
        longWait.Meta(0x0FFFFFFF, 0x01, Bytes{});
    // MissingTrackChunk reports 26, the end of the one-track file. FiveByteVarLen reports 26,
    // where the fifth delta byte sits after 22 + 4. PrefixAndPortOfWrongLength reports 32, just
    // past the 4-byte prefix event and the 6-byte port event.
    return {
        {"EmptyFile", {}, false, {0x1002}, 0},
        {"ShortHeader", Bytes(good.begin(), good.begin() + 10), false, {0x1002}, 0},
        {"NotMThd", noTag, true, {0x2001}, 4},
        {"LongerHeaderIsSkipped",
         Cat({Header(1, 1, 480, 8), {0, 0}, Chunk("MTrk", kEnd.body)}),
         true,
         {0x2002},
         14},
        {"ZeroDivision", Smf(1, 0, {kEnd}), false, {0x1007}, 14},
        {"FormatZeroWithTwoTracks",
         Cat({Header(0, 2, 480), Chunk("MTrk", kEnd.body)}),
         true,
         {0x2002},
         14},
        {"ChunkPastEndOfFile", truncated, false, {0x1002}, 22},
        {"MissingTrackChunk",
         Cat({Header(1, 2, 480), Chunk("MTrk", kEnd.body)}),
         false,
         {0x1002},
         26},
        {"NoEndOfTrack", Smf(1, 480, {Track().Ev(0, {0x90, 1, 1})}), false, {0x1003}, 26},
        {"BytesAfterEndOfTrack", eotTwice, false, {0x1003}, 26},
        {"EndOfTrackWithData", Smf(1, 480, {Track().Meta(0, 0x2F, Bytes{1})}), true, {0x2002}, 27},
        {"EventPastChunkEnd", Smf(1, 480, {Track().Raw({0x00, 0x90, 0x3C})}), false, {0x1003}, 25},
        {"SysexPastChunkEnd",
         Smf(1, 480, {Track().Raw({0x00, 0xF0, 0x05, 1, 2})}),
         false,
         {0x1003},
         25},
        {"DataByteWithoutStatus",
         Smf(1, 480, {Track().Raw({0x00, 0x3C, 0x40}).End()}),
         false,
         {0x1004},
         24},
        {"RunningStatusAfterMeta",
         Smf(1, 480, {Track().Ev(0, {0x90, 60, 1}).Meta(0, 0x01, "t").Ev(0, {61, 1}).End()}),
         false,
         {0x1004},
         33},
        {"FiveByteVarLen",
         Smf(1, 480, {Track().Raw({0x81, 0x80, 0x80, 0x80, 0x00}).End()}),
         false,
         {0x1005},
         26},
        {"TimePastTheLastTick", Smf(1, 480, {longWait}), false, {0x1006}, 22 + 16 * 7 + 4},
        {"UnknownChunkIsSkipped",
         Cat({Header(1, 1, 480), Chunk("XFIH", {1, 2, 3}), Chunk("MTrk", kEnd.body)}),
         true,
         {0x2003},
         22},
        {"UnknownChunkPastEnd",
         Cat({Header(1, 1, 480), Chunk("XFIH", {1, 2, 3}), {0}}),
         false,
         {0x2003, 0x1002},
         25},
        {"TrailingBytes", Cat({good, {0x2A}}), true, {0x2004}, 26},
        {"ChunkLengthClaimsFourGiB",
         Cat({Header(1, 1, 480), {'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xFF}, kEnd.body}),
         false,
         {0x1002},
         22},
        {"PrefixAndPortOfWrongLength",
         Smf(1, 480, {Track().Meta(0, 0x20, Bytes{}).Meta(0, 0x21, Bytes{1, 2}).End()}),
         true,
         {0x2002, 0x2002},
         32},
    };
}

} // namespace

// The lambda names each generated test after the case's name field rather than its index.
INSTANTIATE_TEST_SUITE_P(Files, SmfReaderProblems, testing::ValuesIn(BadFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// A file whose only track lacks End of Track fails with 1003 at offset 26. Format joins kind,
// code, meaning, position, track and detail in one line.
TEST(SmfReader, ProblemTextNamesCodeMeaningAndPosition) {
    CSong song;
    auto r = SmfFile::Read(Smf(1, 480, {Track().Ev(0, {0x90, 1, 1})}), song);
    ASSERT_FALSE(r.ok);
    const SmfProblem* p = r.GetFatal();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->track, 0);
    EXPECT_EQ(p->Format(),
              "エラー 1003: トラックチャンクの長さとイベントが合いません。 (ファイル位置 26, "
              "トラック 0) End of Track がありません。");
}

// A missing path and a directory both fail with 0x100B, and the detail equals the C library's text
// for ENOENT or EISDIR.
TEST(SmfReader, FileThatCannotBeOpenedSaysSoWithTheSystemsReason) {
    CSong song;
    for (const auto& [path, reason] :
         {std::pair<std::string, int>{"/nonexistent/x.mid", ENOENT}, {"/", EISDIR}}) {
        auto r = SmfFile::Read(std::filesystem::path(path), song);
        ASSERT_FALSE(r.ok);
        ASSERT_NE(r.GetFatal(), nullptr);
        EXPECT_EQ(r.GetFatal()->code, 0x100B) << path;
        EXPECT_STREQ(r.GetFatal()->GetMeaning(), "ファイルを開けません。");
        EXPECT_EQ(r.GetFatal()->detail, std::strerror(reason)) << path;
    }
}

// 0xE728 has its top bit set, the SMPTE form. The reader still takes all 16 bits, 59176, as ticks
// per quarter and warns with 0x2006.
TEST(SmfReader, TimeCodeDivisionIsReadAsTicksButWarnedAbout) {
    CSong song;
    // -25 frames per second, 40 ticks per frame.
    auto r = Load(Smf(1, 0xE728, {Notes()}), song);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(song.GetTicksPerQuarter(), 0xE728);
    EXPECT_EQ(r.Codes(), std::vector<uint16_t>{0x2006});
    EXPECT_NE(r.problems[0].detail.find("25 フレーム/秒"), std::string::npos);
    // The load log says so right after the header.
    CMemoryByteSink log;
    SmfFile::ReadOptions options;
    options.logSink = &log;
    ASSERT_TRUE(SmfFile::Read(Smf(1, 0xE728, {Notes()}), song, options).ok);
    const std::vector<uint8_t> bytes = log.TakeBytes();
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_TRUE(
        text.starts_with("Format:1, Ntrks:1, Division:59176\r\n警告 2006: SMPTE 形式の分解能"))
        << text;
}

// No reader takes a format past 2: such a file is read like format 1, the
// user is warned (problem list and load log), and a save writes format 1.
TEST(SmfReader, FormatThatSmfDoesNotDefineIsWarnedAboutAndWrittenAsFormatOne) {
    // Format 3 is the first past 2, and 0xFFFF the largest a header can hold.
    for (uint16_t format : {3, 0xFFFF}) {
        SCOPED_TRACE(format);
        CSong song;
        CMemoryByteSink log;
        SmfFile::ReadOptions options;
        options.logSink = &log;
        const auto r = SmfFile::Read(Smf(format, 480, {Track().End(), Notes()}), song, options);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(
            r.problems[0].Format(),
            "警告 2007: SMF にないフォーマットをフォーマット 1 として読みました。 (ファイル位置 "
            "14) フォーマット " +
                std::to_string(format));
        const std::string text(log.GetBytes().begin(), log.GetBytes().end());
        EXPECT_TRUE(text.starts_with("Format:" + std::to_string(format) +
                                     ", Ntrks:2, Division:480\r\n警告 2007: "))
            << text;
        EXPECT_EQ(song.GetFormat(), 1);
        EXPECT_EQ(song.GetTrackCount(), 2u);
        // The first 14 bytes written must be a format 1 header with the same track count and
        // division.
        const Bytes written = Write(song);
        ASSERT_GE(written.size(), 14u);
        EXPECT_EQ(Bytes(written.begin(), written.begin() + 14), Header(1, 2, 480));
        // However a song came by a format past 2, it is saved as format 1.
        song.SetFormat(format);
        EXPECT_TRUE(Write(song) == written);
    }
}

TEST(SmfReader, LaterTimeSignatureRenumbersTheSummariesOfEarlierTracks) {
    CSong song;
    // The note at 1920 is in measure 1 under 4/4, in measure 2 under the 2/4
    // that only the third chunk brings.
    auto r = Load(Smf(1, 480,
                      {Track().End(), Track().Ev(1920, {0x90, 60, 100}).End(10),
                       Track().Meta(0, 0x58, Bytes{2, 2, 24, 8}).End()}),
                  song);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(song.GetTrackCount(), 3u);
    const CTrack* t = song.GetTrack(1);
    EXPECT_EQ(t->GetSummaryBits(1), 0);
    EXPECT_EQ(t->GetSummaryBits(2), 0x01);
    // Under 2/4 at 480 a measure is 960 ticks, so the note at 1920 opens measure 2 and the end at
    // 1930 makes three measures.
    EXPECT_EQ(t->GetSummaryLength(), 3);
}

// A disk that fills up while the tracks are paged out is not a fault of the
// file: the message says what happened and why.
TEST(SmfReader, UnwritableWorkFileIsReportedWithTheSystemsReason) {
    // 10,000 controller events make the paged-out track file larger than the limit set below.
    Track big;
    for (int i = 0; i < 10000; ++i)
        big.Ev(1, {0xB0, 7, 100});
    const Bytes bytes = Smf(1, 480, {Track().End(), big.End()});
    CSong song;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that writing past the size limit makes the write fail with EFBIG
    // instead of ending the process.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64 * 1024; // the track file needs 120,000 bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto r = Load(bytes, song);
    // The limit and signal handling are restored before any assertion can leave the test early.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.problems.back().code, 0x100A);
    EXPECT_STREQ(r.problems.back().GetMeaning(), "作業ファイルに書き込めません。");
    EXPECT_NE(r.problems.back().detail.find(std::strerror(EFBIG)), std::string::npos)
        << r.problems.back().detail;
}

// Five chunks of a note and an End of Track, each 2^28 - 1 ticks apart at a
// division of 1: a billion measures of time around ten events.
TEST(SmfReader, HugeTimeSpanCostsMemoryByEventsNotByMeasures) {
    const std::string bytes =
        testutil::ReadWholeFile(std::filesystem::path(ZAV_TEST_DATA_DIR) / "huge-span.mid");
    ASSERT_EQ(bytes.size(), 124u);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    CSong song;
    auto r = Load(Bytes(bytes.begin(), bytes.end()), song);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    ASSERT_TRUE(r.ok);
    // ru_maxrss is in kibibytes on Linux, so peak memory may grow by at most 16 MiB.
    EXPECT_LE(after.ru_maxrss - before.ru_maxrss, 16 * 1024) << "KiB";
    ASSERT_EQ(song.GetTrackCount(), 6u);
    const CTrack* t = song.GetTrack(1);
    // At division 1 and 4/4 a measure is 4 ticks, so the note at 0x0FFFFFFF lies in measure
    // 0x0FFFFFFF / 4. The summary spans 0x1FFFFFFE / 4 measures.
    const int32_t noteMeasure = 0x0FFFFFFF / 4;
    EXPECT_EQ(t->GetSummaryLength(), 0x1FFFFFFE / 4);
    EXPECT_EQ(t->GetSummaryBits(noteMeasure), 0x01);
    EXPECT_EQ(t->GetSummaryBits(noteMeasure - 1), 0);
    EXPECT_EQ(t->GetSummaryBits(0), 0);
}

// Each of the 1500 empty prefix metas draws 0x2002. The reader keeps kMaxKeptProblems of them,
// counts all 1500 and still succeeds.
TEST(SmfReader, KeepsAtMostAThousandProblemsButCountsThemAll) {
    Track t;
    for (int i = 0; i < 1500; ++i)
        t.Meta(0, 0x20, Bytes{});
    CSong song;
    const Bytes bytes = Smf(1, 480, {t.End()});
    CMemoryByteSource src(bytes);
    CSmfReader reader(src, song);
    EXPECT_TRUE(reader.Read());
    EXPECT_EQ(reader.GetProblems().size(), CSmfReader::kMaxKeptProblems);
    EXPECT_EQ(reader.GetProblemCount(), 1500u);
    EXPECT_EQ(reader.GetFirstProblemCode(), 0x2002);
}

TEST(SmfReader, ProgressCanStopTheRead) {
    CSong song;
    const Bytes bytes = Smf(1, 480, {kEnd, kEnd});
    CMemoryByteSource src(bytes);
    CSmfReader reader(src, song);
    int calls = 0;
    // The callback returns false on its first call, which ends Read after exactly one call with a
    // kCancelled fatal problem.
    reader.SetProgress([&](uint64_t done, uint64_t total) {
        EXPECT_LE(done, total);
        ++calls;
        return false;
    });
    EXPECT_FALSE(reader.Read());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(reader.GetFatalProblem()->code, SmfProblem::kCancelled);
}

TEST(SmfReader, ScratchErrorFileIsRemovedWithTheReader) {
    CSong song;
    // Counts the entries in the song's temp directory.
    auto count = [&] {
        return std::distance(std::filesystem::directory_iterator(song.GetTempDir()),
                             std::filesystem::directory_iterator());
    };
    const auto before = count();
    const Bytes bytes = Smf(1, 480, {kEnd});
    {
        CMemoryByteSource src(bytes);
        CSmfReader reader(src, song);
        // Building the reader adds one file before any read. After the read and the reader's
        // destruction the count is still before + 1, that one file now being the track file.
        EXPECT_EQ(count(), before + 1);
        ASSERT_TRUE(reader.Read());
    }
    EXPECT_EQ(count(), before + 1); // the one track file
}
