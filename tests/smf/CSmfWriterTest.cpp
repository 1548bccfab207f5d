/*
 * Checks the Standard MIDI File bytes that CSmfWriter makes from a CSong: chunk layout, running
 * status, channel and port prefixes, the format 0 merge, the delta limit, sink failures, the
 * scratch file for long chunks, and the counts of silent and shortened notes. Each test starts
 * from New, changes tracks through the model test helpers, and writes with Write or a CSmfWriter
 * over a memory sink. It then compares one chunk body, usually as a hex string. Several tests read
 * the bytes back with SmfFile::Read to check what a reader sees, and some write that result again
 * to prove the bytes are stable.
 */
#include "SmfBuilder.h"
#include "SmfTestUtil.h"

#include "../model/ModelTestUtil.h"
#include "smf/CFileByteSink.h"

#include <gtest/gtest.h>

using namespace smftest;

namespace {

// The body of chunk `index` of a written file.
Bytes ChunkBody(const Bytes& file, int index) {
    // Skips the 14-byte MThd header. Each later chunk has an 8-byte header: 4 type bytes and a
    // 4-byte big-endian length, then its body.
    std::size_t at = 14;
    for (;;) {
        // An index past the last chunk gives an empty body, which the first test uses to prove
        // there are exactly 17 chunks.
        if (at + 8 > file.size())
            return {};
        const uint32_t len =
            (file[at + 4] << 24) | (file[at + 5] << 16) | (file[at + 6] << 8) | file[at + 7];
        // Counts down through the chunks, so index 0 is the first chunk after the header.
        if (index-- == 0)
            return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                         file.begin() + static_cast<std::ptrdiff_t>(at + 8 + len));
        at += 8 + len;
    }
}

} // namespace

TEST(SmfWriter, NewSongWritesSeventeenChunksAndTheDefaultTimeSignature) {
    CSong song;
    song.New();
    const Bytes file = Write(song);
    // Header(1, 17, 480) means format 1, 17 track chunks and 480 ticks per quarter: one chunk per
    // track of a new song.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 14), Header(1, 17, 480));
    // Only chunk 0 carries the FF 58 time-signature event. The other 16 chunks hold just the
    // end-of-track event FF 2F 00.
    EXPECT_EQ(Hex(ChunkBody(file, 0)), "00 ff 58 04 04 02 18 08 00 ff 2f 00");
    for (int i = 1; i < 17; ++i)
        EXPECT_EQ(Hex(ChunkBody(file, i)), "00 ff 2f 00") << i;
    EXPECT_TRUE(ChunkBody(file, 17).empty());
}

TEST(SmfWriter, PortAndNameOpenTheChunk) {
    CSong song;
    song.New();
    song.GetTrack(1)->SetPort(2);
    song.GetTrack(1)->SetName("Bass");
    // FF 21 (port 2) comes first, then FF 03 with the four name bytes, and only then any event.
    EXPECT_EQ(Hex(ChunkBody(Write(song), 1)), "00 ff 21 01 02 00 ff 03 04 42 61 73 73 00 ff 2f 00");
}

TEST(SmfWriter, NotesUseRunningStatusUntilAMetaEvent) {
    CSong song;
    song.New();
    CTrack* t = song.GetTrack(3); // channel 2
    testutil::Fill(t, {testutil::Note(0, 60, 240, 100), testutil::Note(480, 60, 240, 100),
                       testutil::Meta(960, 0x01), testutil::Note(960, 62, 10, 90)});
    // Deltas of 240 are written as the variable-length quantity 81 70 (1×128 + 0x70). Note-offs
    // are written as note-ons of velocity 0, so the status 92 appears once. The meta event at 960
    // breaks running status, so 92 is written again before the last note, whose length of 10
    // becomes delta 0a.
    EXPECT_EQ(Hex(ChunkBody(Write(song), 3)), "00 92 3c 64 81 70 3c 00 81 70 3c 64 81 70 3c 00 "
                                              "81 70 ff 01 00 00 92 3e 5a 0a 3e 00 00 ff 2f 00");
}

TEST(SmfWriter, OwnChannelEventsKeepTheirChannel) {
    CSong song;
    song.New();
    CMidiEvent own = testutil::Control(0, 7, 100, 9);
    own.flags = CMidiEvent::kOwnChannel;
    testutil::Fill(song.GetTrack(1), {own, testutil::Control(0, 7, 90, 9)});
    // The flagged event keeps channel 9 (b9). The unflagged one is written on track 1's own
    // channel (b0), so its status byte is repeated.
    EXPECT_EQ(Hex(ChunkBody(Write(song), 1)), "00 b9 07 64 00 b0 07 5a 00 ff 2f 00");
}

TEST(SmfWriter, ParameterTextsCarryPlayModeAndKeyShift) {
    CSong song;
    song.New();
    song.SetParameterFlag(true);
    song.GetTrack(1)->SetPlayMode(2);
    song.GetTrack(1)->SetKeyShift(-5);
    const Bytes file = Write(song);
    // With the parameter flag set, chunk 0 starts with a parameter text of version 0.00 before the
    // time signature.
    EXPECT_EQ(ChunkBody(file, 0), Track()
                                      .Meta(0, 0x01, "%%ZAV-PARAM%%=VER(0.00)")
                                      .Meta(0, 0x58, Bytes{4, 2, 24, 8})
                                      .End()
                                      .body);
    // Track 1's play mode and key shift are written as one parameter text at tick 0. Its exact
    // digits are the writer's own encoding.
    EXPECT_EQ(ChunkBody(file, 1), Track().Meta(0, 0x01, "%%ZAV-PARAM%%=231").End().body);
}

TEST(SmfWriter, FormatZeroMergesTracksWithPortChangesAndChannelPrefixes) {
    CSong song;
    song.New();
    song.SetFormat(0);
    song.GetTrack(0)->SetName("T");
    song.GetTrack(2)->SetName("A"); // channel 1, no port
    song.GetTrack(3)->SetPort(1);   // channel 2
    testutil::Fill(song.GetTrack(2), {testutil::Note(0, 60, 10)});
    testutil::Fill(song.GetTrack(3), {testutil::Control(5, 7, 1), testutil::Meta(5, 0x01)});
    // In format 0 every track goes into chunk 0. The song name comes first, and track 0 gets no
    // port prefix. Before another track's events, the writer emits a port prefix FF 21 when the
    // port changes and a channel prefix FF 20 before that track's meta events. At tick 5 the port
    // switches to 1 for track 3 and back to 0 for track 2's note-off.
    EXPECT_EQ(Hex(ChunkBody(Write(song), 0)),
              "00 ff 03 01 54 "                               // the song's name
              "00 ff 58 04 04 02 18 08 "                      // track 0's events: no port yet
              "00 ff 21 01 00 00 ff 20 01 01 00 ff 03 01 41 " // track 2: port 0, channel 1, name
              "00 91 3c 64 "
              "05 ff 21 01 01 00 b2 07 01 00 ff 20 01 02 00 ff 01 00 "
              "05 ff 21 01 00 00 91 3c 00 "
              "00 ff 2f 00");
}

TEST(SmfWriter, RefusesGapsThatNoVariableLengthQuantityHolds) {
    CSong song;
    song.New();
    // 0x10000000 is one more than 0x0FFFFFFF (268435455), the largest value a four-byte
    // variable-length quantity holds, so this first delta cannot be written.
    testutil::Fill(song.GetTrack(1), {testutil::Control(0x10000000, 7, 1)});
    CMemoryByteSink out;
    CSmfWriter writer(out, song);
    EXPECT_FALSE(writer.Write());
    EXPECT_NE(writer.GetError().find("268435455"), std::string::npos);
}

TEST(SmfWriter, ReportsAFailingSinkWithTheSystemReason) {
    CSong song;
    song.New();
    CFileByteSink sink;
    // Writes to /dev/full fail with ENOSPC, and the error text is expected to carry the system
    // message for that code.
    ASSERT_TRUE(sink.Create("/dev/full"));
    CSmfWriter writer(sink, song);
    EXPECT_FALSE(writer.Write());
    EXPECT_NE(writer.GetError().find("No space left on device"), std::string::npos)
        << writer.GetError();
}

TEST(SmfWriter, LongChunksGoThroughTheScratchFileWhichIsRemovedAfterwards) {
    CSong song;
    song.New();
    {
        CTrackGuard g(song.GetTrack(1));
        // 500000 control events make the chunk body larger than 1 MiB, which is enough to send the
        // chunk through the scratch file.
        for (uint32_t i = 0; i < 500000; ++i)
            g->InsertEvent(testutil::Control(i, 7, i % 128), -1);
        g->SetEndTime(500000);
        g.SetChanged();
    }
    auto files = [&] {
        return std::distance(std::filesystem::directory_iterator(song.GetTempDir()),
                             std::filesystem::directory_iterator());
    };
    const auto before = files();
    Bytes file;
    {
        CMemoryByteSink out;
        CSmfWriter writer(out, song);
        ASSERT_TRUE(writer.Write());
        // The scratch file still exists after Write returns, while the writer is alive.
        EXPECT_EQ(files(), before + 1);
        file = out.TakeBytes();
    }
    // Destroying the writer at the end of the scope removes the scratch file.
    EXPECT_EQ(files(), before);
    EXPECT_GT(ChunkBody(file, 1).size(), 1024u * 1024u);
    CSong back;
    ASSERT_TRUE(SmfFile::Read(file, back).ok);
    // The long chunk must read back into the same song description as before.
    EXPECT_EQ(DescribeSong(back), DescribeSong(song));
}

// A note struck again while it sounds ends at the re-strike in the file, so
// that a reader gives the later note its whole length; the writer counts the
// notes it shortened, and what it wrote writes back to the same bytes.
// A note of velocity 0 cannot be written as a note (its note-on is a
// note-off): the save counts it so that the user is told, not left to find
// it gone after reopening.
TEST(SmfWriter, NotesOfVelocityZeroAreCountedAndTold) {
    CSong song;
    song.New();
    {
        CTrackGuard g(song.GetTrack(1));
        g->InsertEventByTime(testutil::Note(0, 60, 480, 0));
        g->InsertEventByTime(testutil::Note(480, 62, 480, 90));
        g->InsertEventByTime(testutil::Note(960, 64, 480, 0));
        g.SetChanged();
    }
    CMemoryByteSink out;
    CSmfWriter writer(out, song);
    ASSERT_TRUE(writer.Write());
    // The two notes of velocity 0 are counted as silent. The note of velocity 90 overlaps no other
    // note of its key, so nothing is shortened.
    EXPECT_EQ(writer.GetSilentNotes(), 2u);
    EXPECT_EQ(writer.GetShortenedNotes(), 0u);

    CSong back;
    ASSERT_TRUE(SmfFile::Read(out.TakeBytes(), back).ok);
    std::size_t notes = 0;
    for (const CMidiEvent& e : Events(back, 1))
        notes += (e.status & 0xF0) == 0x90;
    // Only the velocity-90 note survives reading back. The two silent notes are gone, which is the
    // loss the count reports.
    EXPECT_EQ(notes, 1u) << "what the count warns of";

    SmfFile::SaveResult result;
    // A default SaveResult has no counts and produces no warning text.
    EXPECT_EQ(result.Warnings(), "");
    result.silentNotes = 2;
    EXPECT_NE(result.Warnings().find("2 個"), std::string::npos) << result.Warnings();
    result.shortenedNotes = 1;
    // With both counts set, the shortened-notes text comes first, then one space, then the
    // silent-notes text.
    EXPECT_EQ(result.Warnings(),
              SmfFile::ShortenedNotesText(1) + " " + SmfFile::SilentNotesText(2));
}

TEST(SmfWriter, OverlappingNotesOfOneKeyEndAtTheRestrike) {
    struct Placed {
        std::size_t track;
        uint32_t time;
        uint32_t duration;
    };
    struct Case {
        const char* name;
        uint16_t format;
        // Every note is key 60. Track 2 is set to channel 0 below, so notes on tracks 1 and 2
        // share a channel.
        std::vector<Placed> notes;                           // all C4 on channel 0
        std::vector<std::pair<uint32_t, uint32_t>> readBack; // time, duration
        // The expected GetShortenedNotes count for the first write.
        uint64_t shortened;
        const char* trackChunk = nullptr; // the bytes of chunk 1, when checked
        std::vector<uint8_t> ports = {};  // of tracks 1, 2, ...
    };
    // "one track": the notes at 0 and 240 overlap, so the first ends at the re-strike at 240, and
    // the bytes show delta 81 70 (240) before its note-off and 83 60 (3×128 + 0x60 = 480) for the
    // second note. In the chain, the middle note is cut to 360 − 240 = 120. A copy at the same
    // tick leaves the first note with length 0. Overlap only counts inside one chunk and one port:
    // format 1 keeps the tracks in separate chunks, and different ports keep format 0's notes
    // apart.
    const Case cases[] = {
        {"one track",
         1,
         {{1, 0, 480}, {1, 240, 480}},
         {{0, 240}, {240, 480}},
         1,
         "00 90 3c 64 81 70 3c 00 00 3c 64 83 60 3c 00 00 ff 2f 00"},
        {"chain of three",
         1,
         {{1, 0, 480}, {1, 240, 480}, {1, 360, 480}},
         {{0, 240}, {240, 120}, {360, 480}},
         2},
        {"copy at the same tick", 1, {{1, 0, 480}, {1, 0, 480}}, {{0, 0}, {0, 480}}, 1},
        {"format 0, two tracks on one channel",
         0,
         {{1, 0, 480}, {2, 240, 480}},
         {{0, 240}, {240, 480}},
         1},
        {"format 0, two ports",
         0,
         {{1, 0, 480}, {2, 240, 480}},
         {{0, 480}, {240, 480}},
         0,
         nullptr,
         {1, 2}},
        {"format 1, two tracks on one channel",
         1,
         {{1, 0, 480}, {2, 240, 480}},
         {{0, 480}, {240, 480}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSong song;
        song.New();
        song.SetFormat(c.format);
        // Puts track 2 on track 1's channel, so the cross-track cases overlap.
        song.GetTrack(2)->SetChannel(0);
        // Ports are set on tracks starting at 1, taken in order from the case's list.
        for (std::size_t i = 0; i < c.ports.size(); ++i)
            song.GetTrack(i + 1)->SetPort(c.ports[i]);
        for (const Placed& n : c.notes) {
            CTrackGuard g(song.GetTrack(n.track));
            g->InsertEventByTime(testutil::Note(n.time, 60, n.duration));
            g.SetChanged();
        }
        CMemoryByteSink out;
        CSmfWriter writer(out, song);
        ASSERT_TRUE(writer.Write());
        EXPECT_EQ(writer.GetShortenedNotes(), c.shortened);
        const Bytes file = out.TakeBytes();
        if (c.trackChunk) {
            EXPECT_EQ(Hex(ChunkBody(file, 1)), c.trackChunk);
        }

        CSong back;
        ASSERT_TRUE(SmfFile::Read(file, back).ok);
        std::vector<std::pair<uint32_t, uint32_t>> notes;
        // Notes are collected from every track so that format 0 and format 1 files compare the
        // same way.
        for (std::size_t t = 0; t < back.GetTrackCount(); ++t)
            for (const CMidiEvent& e : Events(back, t))
                if ((e.status & 0xF0) == 0x90)
                    notes.emplace_back(e.time, e.value);
        // Sorting makes the comparison independent of track order and of the order events were
        // read.
        std::sort(notes.begin(), notes.end());
        EXPECT_EQ(notes, c.readBack);

        CMemoryByteSink again;
        CSmfWriter second(again, back);
        ASSERT_TRUE(second.Write());
        // A song read back from the file has no overlaps left, so a second write shortens nothing
        // and must give identical bytes.
        EXPECT_EQ(second.GetShortenedNotes(), 0u);
        EXPECT_TRUE(again.GetBytes() == file) << "write, read and write changed the bytes";
    }
}
