/*
 * Tests CClipRange, which copies, cuts, deletes and pastes a rectangle of tracks and ticks, and
 * CClipPayload, which parses and displays the clip bytes passed between them. The payload starts
 * with five little-endian words: length in ticks, track count, total events, block count and total
 * block bytes. These are followed by each track's event count, the event records with times
 * relative to the range start, each block's length, and the block bytes. Long or pooled data goes
 * into a block; short data stays inline in the record. Tests compare payloads byte for byte, parse
 * them back, and check what paste, cut and malformed input leave in the song's tracks, end times
 * and pool.
 */
#include "model/ModelTestUtil.h"

#include "smf/CClipPayload.h"
#include "smf/CClipRange.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

using namespace testutil;

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian 32-bit words, as the payload stores its integers.
Bytes Words(std::initializer_list<uint32_t> words) {
    // Builds the words lowest byte first, matching how the payload stores integers.
    Bytes b;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return b;
}

Bytes Record(const CMidiEvent& e) {
    // One event record of CMidiEvent::kImageSize bytes, as ToBytes writes it into the payload.
    Bytes b(CMidiEvent::kImageSize);
    e.ToBytes(b.data());
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

CMidiEvent Sysex(CSong& song, uint32_t time, const Bytes& data) {
    CMidiEvent e;
    e.time = time;
    e.status = 0xF0;
    // SetData is given the song, so the event's data can live in that song's pool.
    e.SetData(data, song);
    return e;
}

CMidiEvent Tempo(uint32_t time) {
    return Meta(time, 0x51);
}

std::vector<std::pair<uint32_t, int>> TimesAndData1(CTrack* track) {
    // Reads under a CTrackGuard and returns each event's time and data1 in stored order, which is
    // what the paste tests compare.
    CTrackGuard g(track);
    std::vector<std::pair<uint32_t, int>> out;
    for (std::size_t i = 0; i < g->GetCount(); ++i)
        out.emplace_back(g->GetEvent(i).time, g->GetEvent(i).data1);
    return out;
}

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        song.New();
        other.New();
    }
    // first and last are track indices, and start and end are ticks. The range starts at start and
    // ends at end.
    CClipRange::Result Copy(int first, int last, uint32_t start, uint32_t end, int flags = 0) {
        return CClipRange(song, {first, last, start, end}).CopyCut(flags);
    }
    CSong song;
    CSong other;
};

TEST_F(ClipboardTest, EmptyRectangleOfTwoTracksIsTwentyEightBytes) {
    const auto r = Copy(1, 2, 1920, 3840);
    ASSERT_TRUE(r.ok) << r.error;
    // Seven words of 4 bytes make 28: length 1920 (3840 − 1920), 2 tracks, no events, no blocks,
    // no block bytes, and a count of 0 for each of the two tracks.
    EXPECT_EQ(r.payload, Words({1920, 2, 0, 0, 0, 0, 0}));
    // A plain copy changes no track.
    EXPECT_TRUE(r.changedTracks.empty());
}

TEST_F(ClipboardTest, CopyWritesTheLayoutByteForByte) {
    // Track 1: a note, a long sysex (block 0) and a tempo (inline, no block);
    // track 2: an empty meta text (block 1 of length 0) and a note outside.
    Fill(song.GetTrack(1),
         {Note(100, 60, 480), Sysex(song, 500, {0xF0, 1, 2, 3, 4, 0xF7}), Tempo(900)});
    CMidiEvent text = Meta(1000, 0x01);
    Fill(song.GetTrack(2), {text, Note(2000, 64, 10)});

    // The length word is 1100 − 100 = 1000. Each time is stored relative to 100, so the note moves
    // to 0, the sysex to 400, the tempo to 800 and the text to 900.
    const auto r = Copy(1, 2, 100, 1100);
    ASSERT_TRUE(r.ok) << r.error;

    CMidiEvent note = Note(0, 60, 480), sysex = Note(400, 0, 0), tempo = Tempo(800);
    sysex.status = 0xF0;
    sysex.data1 = 0;
    // A pooled sysex is stored with data2 = kPooled and its block index in value. The tempo stays
    // inline and has no block.
    sysex.data2 = CMidiEvent::kPooled;
    sysex.value = 0; // block 0
    text.time = 900;
    // The empty text still gets block 1, of length 0, so there are 2 blocks totalling 6 bytes, and
    // the length words read 6, 0.
    text.value = 1; // block 1
    const Bytes expected =
        Cat({Words({1000, 2, 4, 2, 6}), Words({3, 1}), Record(note), Record(sysex), Record(tempo),
             Record(text), Words({6, 0}), Bytes{0xF0, 1, 2, 3, 4, 0xF7}});
    EXPECT_EQ(r.payload, expected);
}

TEST_F(ClipboardTest, LongSysexTravelsAsABlockAndGetsNewPoolDataInAnotherSong) {
    const Bytes data = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    Fill(song.GetTrack(1), {Sysex(song, 10, data), Tempo(20)});
    const auto copied = Copy(1, 1, 0, 1920);
    ASSERT_TRUE(copied.ok);

    CClipPayload p;
    ASSERT_TRUE(p.Parse(copied.payload));
    EXPECT_EQ(p.GetBlockCount(), 1u);
    EXPECT_EQ(p.GetDataSize(), data.size());
    // Event 1 is the tempo, whose data fits in the record.
    EXPECT_TRUE(p.GetEvent(1).HasInlineData()); // the tempo needs no block

    // Make the other song's pool differ, so equal indices would be a fault.
    Fill(other.GetTrack(3), {Sysex(other, 0, Bytes(40, 1))});
    // This is a Replace paste into track 5 at tick 3840 of the other song. The pool data must be
    // rebuilt there, not copied by index.
    const auto pasted = CClipRange(other, {5, 5, 3840, 3840}).Paste(CClipRange::kReplace, p);
    ASSERT_TRUE(pasted.ok) << pasted.error;
    EXPECT_EQ(pasted.changedTracks, std::vector<int>{5});
    CTrackGuard g(other.GetTrack(5));
    ASSERT_EQ(g->GetCount(), 2u);
    Bytes got;
    ASSERT_TRUE(g->GetEvent(0).GetData(got, other));
    EXPECT_EQ(got, data);
    // 3840 + 10: the sysex keeps its offset within the clip.
    EXPECT_EQ(g->GetEvent(0).time, 3850u);
    EXPECT_EQ(g->GetEvent(1).GetTempo(false), 500000u);
    // The end time falls on the last pasted event (3840 + 20), not at 3840 plus the clip length of
    // 1920.
    EXPECT_EQ(g->GetEndTime(), 3860u);
}

TEST_F(ClipboardTest, CutWithTheGapClosedOnATrackEndingInsideTheRange) {
    Fill(song.GetTrack(1), {Note(0, 60, 10), Note(1000, 61, 10)}, 3000);
    Fill(song.GetTrack(2), {Note(0, 60, 10), Note(2000, 61, 10), Note(4000, 62, 10)}, 5000);
    Fill(song.GetTrack(3), {Note(0, 60, 10)}, 1500);
    // Cuts ticks 1920 to 3840 from tracks 1 to 3 and closes the gap, moving later events back by
    // 1920.
    const auto r = Copy(1, 3, 1920, 3840, CClipRange::kDelete | CClipRange::kCloseGap);
    ASSERT_TRUE(r.ok);
    // Track 1 changes even though no event lies inside the range, because its end of 3000 falls in
    // the range. Track 3 ends at 1500, before the range, and is untouched.
    EXPECT_EQ(r.changedTracks, (std::vector<int>{1, 2}));
    EXPECT_EQ(song.GetTrack(1)->GetEndTime(), 1920u); // ended inside: now at the start
    EXPECT_EQ(TimesAndData1(song.GetTrack(2)),
              (std::vector<std::pair<uint32_t, int>>{{0, 60}, {4000 - 1920, 62}}));
    EXPECT_EQ(song.GetTrack(2)->GetEndTime(), 5000u - 1920);
    EXPECT_EQ(song.GetTrack(3)->GetEndTime(), 1500u); // ended before: stays

    CClipPayload p;
    ASSERT_TRUE(p.Parse(r.payload));
    // Payload track 1 is song track 2, which had one event inside the range. Its time is stored
    // relative to 1920.
    EXPECT_EQ(p.GetTrackEventCount(1), 1u);
    EXPECT_EQ(p.GetEvent(0).time, 2000u - 1920);
}

TEST_F(ClipboardTest, CutWithoutTheGapAndDeleteWithoutCopy) {
    Fill(song.GetTrack(1), {Note(0, 60, 10), Note(2000, 61, 10), Note(4000, 62, 10)}, 5000);
    // kNoCopy gives an empty payload. Without kCloseGap, the note at 4000 and the end of 5000 stay
    // where they were.
    const auto del = Copy(1, 1, 1920, 3840, CClipRange::kNoCopy | CClipRange::kDelete);
    EXPECT_TRUE(del.payload.empty());
    EXPECT_EQ(TimesAndData1(song.GetTrack(1)),
              (std::vector<std::pair<uint32_t, int>>{{0, 60}, {4000, 62}}));
    EXPECT_EQ(song.GetTrack(1)->GetEndTime(), 5000u);
}

TEST_F(ClipboardTest, InsertOf1920At960MovesLaterEventsAndFillsTheGap) {
    Fill(song.GetTrack(1), {Note(0, 60, 10), Note(960, 61, 10), Note(1500, 62, 10)}, 2000);
    const Bytes payload = BuildClipPayload(1920, {{Note(0, 70, 5), Note(1919, 71, 5)}}, {});
    // An Insert paste at 960 opens a gap of the clip length, 1920 ticks, before placing the clip
    // there.
    const auto r = CClipRange(song, {1, 1, 960, 960}).Paste(CClipRange::kInsert, payload);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(TimesAndData1(song.GetTrack(1)),
              (std::vector<std::pair<uint32_t, int>>{
                  {0, 60}, {960, 70}, {2879, 71}, {2880, 61}, {3420, 62}}));
    EXPECT_EQ(song.GetTrack(1)->GetEndTime(), 2000u + 1920);
}

TEST_F(ClipboardTest, ReplaceDeletesTheTargetIntervalFirst) {
    Fill(song.GetTrack(1), {Note(0, 60, 10), Note(1000, 61, 10), Note(1920, 62, 10)}, 1920);
    const Bytes payload = BuildClipPayload(1920, {{Note(500, 70, 5)}}, {});
    // Replace at tick 0 with a clip length of 1920 first removes every event in ticks 0 to 1919.
    const auto r = CClipRange(song, {1, 1, 0, 0}).Paste(CClipRange::kReplace, payload);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(TimesAndData1(song.GetTrack(1)),
              (std::vector<std::pair<uint32_t, int>>{{500, 70}, {1920, 62}}));
}

TEST_F(ClipboardTest, MixPutsPastedEventsBehindTheExistingOnesOfEachTick) {
    Fill(song.GetTrack(1),
         {Note(0, 60, 10), Note(100, 61, 10), Note(100, 62, 10), Note(300, 63, 10)}, 300);
    const Bytes payload =
        BuildClipPayload(480, {{Note(0, 70, 5), Note(100, 71, 5), Note(200, 72, 5)}}, {});
    // Flags 0 mix the clip into the track. Nothing is deleted or moved.
    const auto r = CClipRange(song, {1, 1, 0, 0}).Paste(0, payload);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(TimesAndData1(song.GetTrack(1)),
              (std::vector<std::pair<uint32_t, int>>{
                  {0, 60}, {0, 70}, {100, 61}, {100, 62}, {100, 71}, {200, 72}, {300, 63}}));
    // A mix does not stretch the end time to the clip length of 480. The last pasted event at 200
    // is before the old end of 300.
    EXPECT_EQ(song.GetTrack(1)->GetEndTime(), 300u);
}

TEST_F(ClipboardTest, APayloadWiderThanTheSongIsCutOffAtTheLastTrack) {
    const Bytes payload =
        BuildClipPayload(100, {{Note(0, 1, 1)}, {Note(0, 2, 1)}, {Note(0, 3, 1)}}, {});
    // A new song's last track is 16, so of the three payload tracks pasted from track 15 the third
    // is dropped. The last argument is the copying song's resolution of 96.
    const auto r = CClipRange(song, {15, 15, 0, 0}).Paste(CClipRange::kReplace, payload, 96);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.changedTracks, (std::vector<int>{15, 16}));
    EXPECT_TRUE(r.resolutionDiffers); // copied at 96 ticks per quarter, pasted at 480
    // Track 16 receives the second payload track, whose note has data1 2.
    EXPECT_EQ(TimesAndData1(song.GetTrack(16)), (std::vector<std::pair<uint32_t, int>>{{0, 2}}));
}

TEST_F(ClipboardTest, CopyThenPasteRoundTripsTheSameBytes) {
    Fill(song.GetTrack(0), {Tempo(0), Sysex(song, 5, {1, 2, 3, 4, 5}), Meta(7, 0x06)});
    Fill(song.GetTrack(1), {Note(3, 60, 100), Control(4, 7, 99)});
    const auto copied = Copy(0, 1, 0, 960);
    ASSERT_TRUE(copied.ok);
    const auto pasted = CClipRange(other, {0, 1, 0, 0}).Paste(CClipRange::kReplace, copied.payload);
    ASSERT_TRUE(pasted.ok);
    // Copying the pasted range from the other song must give exactly the bytes first copied, pool
    // data included.
    EXPECT_EQ(CClipRange(other, {0, 1, 0, 960}).CopyCut(0).payload, copied.payload);
    // Track 0's marker list follows its events.
    ASSERT_NE(other.GetTrack(0)->GetMarkers(), nullptr);
    // Meta 0x06 is the marker event, and the pasted copy of it gives the other song's track 0 a
    // one-entry marker list.
    EXPECT_EQ(other.GetTrack(0)->GetMarkers()->GetSize(), 1u);
}

TEST_F(ClipboardTest, TheDisplayTextShowsHeaderTracksEventsAndBlocks) {
    const Bytes one = BuildClipPayload(1920, {{Note(0, 60, 480)}}, {});
    CClipPayload p;
    ASSERT_TRUE(p.Parse(one));
    // Header values are shown in hex (0x780 = 1920). Each event line gives the time, status,
    // data1, data2, flags and value; here value is the note length 0x1e0 = 480.
    EXPECT_EQ(FormatClipPayloadText(p), "ZAV Data (Ver 0.00)\r\n"
                                        "記録長    = 00000780\r\n"
                                        "Track数   = 00000001\r\n"
                                        "総EVENT数 = 00000001\r\n"
                                        "登録MB数  = 00000000\r\n"
                                        "登録MB量  = 00000000\r\n"
                                        "\r\n"
                                        "Track:000 [00000001]\r\n"
                                        "00000000 90 3c 64 00 000001e0\r\n"
                                        "\r\n");

    CMidiEvent sx = Note(0, 0, 0);
    sx.status = 0xF0;
    sx.data1 = 0;
    sx.data2 = CMidiEvent::kPooled;
    CMidiEvent empty = sx;
    empty.data2 = 0;
    // The first payload track is empty and the second has two sysex events, with one 3-byte block
    // and one empty block.
    const Bytes blocks = BuildClipPayload(10, {{}, {sx, empty}}, {{0xF0, 0xAB, 0xF7}, {}});
    ASSERT_TRUE(p.Parse(blocks));
    const std::string text = FormatClipPayloadText(p);
    // In the text, an empty track shows just its header line. Blocks follow the last track, each
    // as [index](length) and its bytes.
    EXPECT_NE(text.find("\r\nTrack:000 [00000000]\r\n\r\nTrack:001 [00000002]\r\n"
                        "00000000 f0 00 ff 00 00000000\r\n00000000 f0 00 00 00 00000001\r\n"
                        "\r\n[00000000](00000003): f0 ab f7\r\n[00000001](00000000):\r\n"),
              std::string::npos)
        << text;
    // The empty block's line has no bytes, and it is the last line of the text.
    EXPECT_TRUE(text.ends_with("(00000000):\r\n"));
}

TEST_F(ClipboardTest, TheDisplayTextShowsTextEventsDecodedInTheSongsEncoding) {
    CMidiEvent name = Note(0, 0, 0);
    name.status = 0xFF;
    name.data1 = 0x03;
    name.data2 = CMidiEvent::kPooled;
    CMidiEvent lyric = name; // "Bé" inline
    lyric.data1 = 0x05;
    lyric.data2 = 3;
    // An inline event carries its data2 = 3 bytes in value instead of in a block.
    lyric.flags = CMidiEvent::kInlineData;
    lyric.value = 0xA9C342;
    CMidiEvent sysex = name;
    sysex.status = 0xF0;
    sysex.data1 = 0;
    sysex.value = 1;
    const std::string flat = "B\xE2\x99\xAD";
    const Bytes payload = BuildClipPayload(
        10, {{name, lyric, sysex}}, {Bytes(flat.begin(), flat.end()), {0xF0, 0xC3, 0xA9, 0xF7}});
    CClipPayload p;
    ASSERT_TRUE(p.Parse(payload));
    // Text meta events, inline or in a block, get their bytes decoded in the given encoding and
    // quoted. The sysex block is shown as bytes only.
    const std::string text = FormatClipPayloadText(p, TextEncoding::kUtf8);
    EXPECT_NE(text.find("00000000 ff 05 03 40 00a9c342 \"Bé\"\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[00000000](00000004): 42 e2 99 ad \"B♭\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("[00000001](00000004): f0 c3 a9 f7\r\n"), std::string::npos);
    // The same bytes decoded as Latin-1 give a different quoted text.
    EXPECT_NE(FormatClipPayloadText(p, TextEncoding::kLatin1).find("\"BÃ©\""), std::string::npos);
}

// A payload that does not fit its bytes is refused whole, and the song stays.
TEST_F(ClipboardTest, UntrustedPayloadsThatDoNotFitAreRefusedWithNothingChanged) {
    Fill(song.GetTrack(1), {Note(0, 60, 10), Note(100, 61, 10)}, 200);
    const std::vector<std::pair<uint32_t, int>> before = TimesAndData1(song.GetTrack(1));

    CMidiEvent sx = Note(0, 0, 0);
    sx.status = 0xF0;
    sx.data1 = 0;
    sx.data2 = CMidiEvent::kPooled;
    CMidiEvent inlineBad = Tempo(0);
    inlineBad.data2 = 0;
    CMidiEvent status7F = Note(0, 0, 0);
    status7F.status = 0x7F;
    CMidiEvent bigData = Note(0, 0x80, 0);
    CMidiEvent flag20 = Note(0, 60, 10);
    flag20.flags = 0x20;
    CMidiEvent metaType = Meta(0, 0x01);
    metaType.data1 = 0x80;
    CMidiEvent blockNumber = sx;
    blockNumber.value = 1;
    // Parse accepts good, as the end of the test confirms, so each case below fails only because
    // of the change it makes.
    const Bytes good = BuildClipPayload(10, {{sx}}, {{1, 2, 3, 4, 5}});

    // Copies good with one 32-bit word overwritten at byte offset at.
    auto with = [](Bytes b, std::size_t at, uint32_t word) {
        const Bytes w = Words({word});
        std::copy(w.begin(), w.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // The word offsets follow the header: 4 is the track count and 8 the event count. In "counts
    // do not add up", two per-track counts of 1 sum to 2 while the header says 1 event. Offset 20
    // + 4 + 12 is good's first block length, found past the 20-byte header, its one track count
    // and its one record. Record times must be below the clip length and must not decrease.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"shorter than the header", Bytes(19, 0)},
        {"one byte missing", Bytes(good.begin(), good.end() - 1)},
        {"one byte too many", Cat({good, Bytes{0}})},
        {"huge track count", with(good, 4, 0x40000000)},
        {"huge event count", with(good, 8, 0xFFFFFFFF)},
        {"counts do not add up", Cat({Words({10, 2, 1, 0, 0, 1, 1}), Record(Note(0, 1, 1))})},
        {"block lengths do not add up", with(good, 20 + 4 + 12, 4)},
        {"block number out of order",
         Cat({Words({10, 1, 1, 1, 0, 1}), Record(blockNumber), Words({0})})},
        {"event without its block", Cat({Words({10, 1, 1, 0, 0, 1}), Record(sx)})},
        {"block without its event",
         Cat({Words({10, 1, 1, 1, 1, 1}), Record(Note(0, 1, 1)), Words({1}), Bytes{5}})},
        {"empty block but marked as data",
         Cat({Words({10, 1, 1, 1, 0, 1}), Record(sx), Words({0})})},
        {"time at the length", BuildClipPayload(10, {{Note(10, 1, 1)}}, {})},
        {"times out of order", BuildClipPayload(10, {{Note(5, 1, 1), Note(4, 1, 1)}}, {})},
        {"inline flag with no bytes", BuildClipPayload(10, {{inlineBad}}, {})},
        {"status below 80", BuildClipPayload(10, {{status7F}}, {})},
        {"data byte of 80", BuildClipPayload(10, {{bigData}}, {})},
        {"unknown flag bit", BuildClipPayload(10, {{flag20}}, {})},
        {"meta type 80", BuildClipPayload(10, {{metaType}}, {{}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CClipPayload p;
        std::string why;
        // Every refusal must come with a reason.
        EXPECT_FALSE(p.Parse(c.bytes, &why));
        EXPECT_FALSE(why.empty());
        // Mix, Replace and Insert must each refuse the same bytes before touching a track.
        for (int flags : {0, CClipRange::kReplace, CClipRange::kInsert}) {
            const auto r = CClipRange(song, {1, 1, 0, 0}).Paste(flags, c.bytes);
            EXPECT_FALSE(r.ok);
            EXPECT_FALSE(r.error.empty());
            EXPECT_TRUE(r.changedTracks.empty());
        }
        // Track 1 keeps its events and its end of 200 after every refused paste.
        EXPECT_EQ(TimesAndData1(song.GetTrack(1)), before);
        EXPECT_EQ(song.GetTrack(1)->GetEndTime(), 200u);
    }
    CClipPayload p;
    EXPECT_TRUE(p.Parse(good));
}

TEST_F(ClipboardTest, APasteThatWouldPassTheLastTickChangesNothing) {
    // 4294967000 leaves 295 ticks below the 32-bit maximum of 4294967295. Inserting the 1000-tick
    // clip would move track 1's end past that maximum.
    Fill(song.GetTrack(1), {Note(0, 60, 10)}, 4294967000u);
    Fill(song.GetTrack(2), {Note(0, 60, 10)}, 100);
    const Bytes payload = BuildClipPayload(1000, {{Note(0, 1, 1)}, {Note(0, 1, 1)}}, {});
    // Inserting moves track 1's end past the last tick.
    auto r = CClipRange(song, {1, 1, 0, 0}).Paste(CClipRange::kInsert, payload);
    EXPECT_FALSE(r.ok);
    // Track 2 is also in the payload but is left as it was. The paste fails as a whole.
    EXPECT_EQ(TimesAndData1(song.GetTrack(2)), (std::vector<std::pair<uint32_t, int>>{{0, 60}}));
    // A note pasted at the very end would end after the last tick.
    r = CClipRange(song, {2, 2, 4294967000u, 0})
            .Paste(CClipRange::kReplace, BuildClipPayload(1000, {{Note(0, 1, 400)}}, {}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(song.GetTrack(2)->GetEndTime(), 100u);
}

TEST_F(ClipboardTest, ATrackThatCannotBeReadLeavesTheWholeCutUndone) {
    Fill(song.GetTrack(1), {Note(0, 60, 10)}, 100);
    Fill(song.GetTrack(2), {Note(0, 60, 10)}, 100);
    // Deleting track 2's file means the track cannot be read when the cut runs.
    std::filesystem::remove(song.GetTrack(2)->GetFilePath());
    const auto r = Copy(1, 2, 0, 1920, CClipRange::kDelete);
    EXPECT_FALSE(r.ok);
    // The error names the track that failed.
    EXPECT_NE(r.error.find("Track 2"), std::string::npos);
    // Track 1's note is still there, so no track's deletion was applied.
    EXPECT_EQ(TimesAndData1(song.GetTrack(1)), (std::vector<std::pair<uint32_t, int>>{{0, 60}}));
}

TEST_F(ClipboardTest, ChangesGoThroughTheGivenApplier) {
    Fill(song.GetTrack(1), {Note(0, 60, 10)}, 100);
    std::vector<std::size_t> seen;
    const auto r = CClipRange(song, {1, 1, 0, 1920})
                       .CopyCut(CClipRange::kDelete, [&](CTrack& t, const CTrackEdit& edit) {
                           seen.push_back(edit.removeCount);
                           return edit.Apply(t);
                       });
    ASSERT_TRUE(r.ok);
    // The callback ran once, for the one track with one event removed.
    EXPECT_EQ(seen, std::vector<std::size_t>{1});
    EXPECT_TRUE(TimesAndData1(song.GetTrack(1)).empty());
}

} // namespace

namespace {

TEST_F(ClipboardTest, CutFreesThePoolDataAndRebuildsTheSummaryOfAnOpenTrack) {
    Fill(song.GetTrack(1), {Sysex(song, 0, Bytes(20, 1)), Note(2000, 60, 10)}, 2000);
    Fill(song.GetTrack(2), {Note(0, 60, 10), Note(4000, 60, 10)}, 4000);
    // The pool's live count before the cut, to show that the cut sysex's data is freed.
    const std::size_t live = song.GetPool().GetLiveCount();
    // Track 2 is held open, as an event list window does.
    CTrack* open = song.GetTrack(2);
    open->Open();
    ASSERT_TRUE(open->Load());
    // Builds the open track's per-measure summary. Bit 0x01 is set for measure 0, which holds the
    // note at 0.
    open->RebuildCache(false);
    EXPECT_EQ(open->GetSummaryBits(0), 0x01);

    // With 480 ticks per quarter, a measure of the default time signature is 1920 ticks. Closing
    // the gap moves track 2's note from 4000 to 2080, which is in measure 1.
    const auto r = Copy(1, 2, 0, 1920, CClipRange::kDelete | CClipRange::kCloseGap);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(song.GetPool().GetLiveCount(), live - 1); // the sysex data is gone
    EXPECT_TRUE(open->IsOpen());
    EXPECT_EQ(open->GetSummaryBits(0), 0x00); // measure 0 is empty now
    EXPECT_EQ(open->GetSummaryBits(1), 0x01); // the note moved up from measure 2
    // Save and Close end the Open above, as a window holding the track would.
    open->Save();
    open->Close();
}

} // namespace
