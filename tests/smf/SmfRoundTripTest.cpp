/*
 * Round-trip tests for the SMF reader and writer. Songs are built in memory by BuildRichSong or
 * parsed from SmfBuilder byte fixtures, written to bytes with Write, read back through
 * SmfFile::Read, and compared as DescribeSong or DescribeAllEvents dumps and as written bytes.
 * Formats 1 and 2 must keep whole tracks. A format 0 file is split by port and channel on reading,
 * so its checks compare events and names regardless of track, then require a second round trip to
 * change nothing. A corpus test applies the same checks to every MIDI file found under a
 * directory.
 */
#include "SmfBuilder.h"
#include "SmfTestUtil.h"

#include "../model/ModelTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

using namespace smftest;
namespace fs = std::filesystem;

namespace {

// Builds a meta event (status 0xFF, type in data1) or a system exclusive event; empty data leaves
// the event with no data.
CMidiEvent Data(uint32_t time, uint8_t status, uint8_t type, const Bytes& data, CSong& song) {
    CMidiEvent e;
    e.time = time;
    e.status = status;
    e.data1 = status == 0xFF ? type : 0;
    // Set through the pool rules: short data inline, markers and long data pooled.
    if (!data.empty() && !e.SetData(data, song)) {
        // When SetData declines, the bytes go to the song's pool and data2 marks value as a pool
        // index.
        e.data2 = CMidiEvent::kPooled;
        e.value = song.GetPool().Add(data);
    }
    return e;
}

// A channel message with its bytes as given; data2 defaults to 0 for two-byte messages such as
// program change.
CMidiEvent Short(uint32_t time, uint8_t status, uint8_t d1, uint8_t d2 = 0) {
    CMidiEvent e;
    e.time = time;
    e.status = status;
    e.data1 = d1;
    e.data2 = d2;
    return e;
}

// A format 1 song with a little of everything a file can carry.
void BuildRichSong(CSong& song, uint16_t format) {
    song.Clear();
    song.SetFormat(format);
    song.SetTicksPerQuarter(96);
    // Play mode and key shift only count with this flag, which is set for format 1 alone; the
    // format 2 dump therefore shows them as 0 on both sides.
    song.SetParameterFlag(format == 1);
    uint32_t copyright = song.GetPool().Add(std::string_view("(C) 2026 ZAV"));
    song.SetCopyrightIndex(copyright);
    auto& map = song.GetTimeSigMap();
    // Entries are {tick, measure, numerator, denominator power, clocks per click, 32nds per
    // quarter}: 3/4 at tick 768 (two 4/4 bars of 4 × 96), then 6/8 at 768 + 3 × 288 = 1632, three
    // 3/4 bars later; measures stay 0 until Recompute.
    map.SetEntry({96 * 4 * 2, 0, 3, 2, 24, 8}, true);
    map.SetEntry({96 * 4 * 2 + 96 * 3 * 3, 0, 6, 3, 36, 8}, true);
    map.Recompute(true);

    // Five tracks are inserted; indices 0 to 4 are filled below.
    for (int i = 0; i < 5; ++i)
        song.InsertTrack(-1);
    song.GetTrack(0)->SetName("Conductor");
    // Track 0 holds only meta events: sequence number, tempo, SMPTE offset, key signature, the
    // text kinds, sequencer-specific data and a second tempo at tick 768.
    testutil::Fill(
        song.GetTrack(0),
        {Data(0, 0xFF, 0x00, {0, 1}, song), Data(0, 0xFF, 0x51, {7, 0xA1, 0x20}, song),
         Data(0, 0xFF, 0x54, {0x60, 0, 3, 0, 0}, song), Data(0, 0xFF, 0x59, {0xFE, 0}, song),
         Data(10, 0xFF, 0x01, Bytes{'t', 'e', 'x', 't', '!', '!'}, song),
         Data(20, 0xFF, 0x05, Bytes{'l', 'a'}, song), Data(20, 0xFF, 0x06, Bytes{'A'}, song),
         Data(30, 0xFF, 0x07, Bytes{'c', 'u', 'e'}, song),
         Data(40, 0xFF, 0x04, Bytes{'P', 'i', 'a', 'n', 'o', '1'}, song),
         Data(50, 0xFF, 0x7F, {0x43, 0x7B, 0x00}, song),
         Data(96 * 8, 0xFF, 0x51, {0x0F, 0x42, 0x40}, song)},
        5000);

    // One channel, overlapping notes of different keys, every channel message.
    CTrack* piano = song.GetTrack(1);
    piano->SetName("Piano");
    piano->SetPort(0);
    piano->SetChannel(3);
    piano->SetPlayMode(1);
    piano->SetKeyShift(-12);
    // Key 60 sounds from 0 to 96 and starts twice more at 96, once with length 0, so an end and
    // starts of one key share a tick; pitch bends reach both ends of their range.
    testutil::Fill(piano,
                   {Short(0, 0xC3, 5), Short(0, 0xB3, 7, 100), testutil::Note(0, 60, 96, 100, 3),
                    testutil::Note(0, 64, 200, 90, 3), testutil::Note(48, 67, 10, 80, 3),
                    Short(50, 0xE3, 0, 0x40), Short(60, 0xE3, 0x7F, 0x7F), Short(70, 0xA3, 60, 30),
                    Short(80, 0xD3, 50), testutil::Note(96, 60, 0, 70, 3),
                    testutil::Note(96, 60, 48, 71, 3)},
                   5000);

    // Several channels: the most used one becomes the track's, the others keep their own.
    CTrack* mixed = song.GetTrack(2);
    mixed->SetPort(1);
    mixed->SetChannel(9);
    mixed->SetPlayMode(2);
    mixed->SetKeyShift(63);
    std::vector<CMidiEvent> events;
    for (uint32_t t = 0; t < 20; ++t)
        events.push_back(testutil::Note(t * 24, 36 + t % 3, 12, 100, 9));
    for (auto& e :
         std::initializer_list<CMidiEvent>{Short(500, 0xB0, 10, 64), Short(500, 0xC1, 3)}) {
        CMidiEvent own = e;
        own.flags = CMidiEvent::kOwnChannel;
        events.push_back(own);
    }
    // Messages off channel 9 are marked as playing on their own channel; channel 9 holds the 20
    // notes and is the most used.
    for (auto& e : events)
        if (e.IsChannelMessage() && (e.status & 0x0F) != 9)
            e.flags = CMidiEvent::kOwnChannel;
    // Edits go through a CTrackGuard: SetChanged records the edit and Release ends the guard
    // before the next track is built.
    CTrackGuard g(mixed);
    for (auto e : events)
        g->InsertEventByTime(e);
    // After insertion every channel message of the track, channel 9 notes included, carries the
    // own-channel flag.
    for (std::size_t i = 0; i < g->GetCount(); ++i)
        if (g->GetEvent(i).IsChannelMessage())
            g->GetEvent(i).flags = CMidiEvent::kOwnChannel;
    g->SetEndTime(5000);
    g.SetChanged();
    g.Release();

    // System exclusive (F0 and F7 continuation) on a channel-0 track, long data.
    CTrack* sys = song.GetTrack(3);
    sys->SetChannel(0);
    // 3000 bytes cycling through 0 to 127, so the body holds no status byte and is long enough to
    // be pooled.
    Bytes big(3000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i & 0x7F);
    testutil::Fill(sys,
                   {Data(0, 0xF0, 0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}, song),
                    Data(10, 0xF0, 0, {0x43, 0x10}, song), Data(11, 0xF7, 0, {0x4C, 0xF7}, song),
                    Data(12, 0xF0, 0, big, song), Data(13, 0xFF, 0x20, {0}, song),
                    Short(20, 0x90, 1, 1)},
                   5000);
    {
        // F0 counts for channel 0 and F7 for channel 7: the track reads back
        // as mixed, its channel messages on their own channels.
        CTrackGuard s(sys);
        // Index 5 is the note-on at tick 20, the last of the six events.
        s->GetEvent(5).flags = CMidiEvent::kOwnChannel;
        s.SetChanged();
    }

    // A long track with random running-status material.
    CTrack* longTrack = song.GetTrack(4);
    longTrack->SetChannel(15);
    // A fixed seed gives the same 20000 steps on each run, so a failure reproduces.
    std::mt19937 rng(7);
    CTrackGuard l(longTrack);
    uint32_t time = 0;
    std::vector<uint32_t> keyFree(128, 0); // a file cannot hold two sounding notes of one key
    for (int i = 0; i < 20000; ++i) {
        // Steps of 0 to 19 ticks; time never decreases, so events are inserted in time order.
        time += rng() % 20;
        switch (rng() % 4) {
        case 0: {
            const int key = 20 + static_cast<int>(rng() % 80);
            // A key still sounding is skipped and the step adds nothing.
            if (keyFree[key] > time)
                break;
            const uint32_t length = 1 + rng() % 300;
            keyFree[key] = time + length;
            l->InsertEvent(testutil::Note(time, key, length, 1 + rng() % 127, 15), -1);
            break;
        }
        case 1:
            // Controller numbers stay below 120, outside the channel mode messages.
            l->InsertEvent(Short(time, 0xBF, rng() % 120, rng() % 128), -1);
            break;
        case 2:
            l->InsertEvent(Short(time, 0xEF, rng() % 128, rng() % 128), -1);
            break;
        default:
            l->InsertEvent(Short(time, 0xDF, rng() % 128), -1);
            break;
        }
    }
    // Notes last at most 300 ticks, so each one ends before this end time, 400 ticks past the last
    // event.
    l->SetEndTime(time + 400);
    l.SetChanged();
}

CSong& RoundTrip(CSong& from, CSong& to) {
    // A failed read adds a failure with the fatal problem's text, yet to is still returned.
    const Bytes bytes = Write(from);
    auto r = SmfFile::Read(bytes, to);
    EXPECT_TRUE(r.ok) << (r.GetFatal() ? r.GetFatal()->Format() : "");
    return to;
}

std::vector<std::string> Names(CSong& song) {
    // Only named tracks (nonzero name index) count, sorted, since format 0 reading can change
    // track order and count.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < song.GetTrackCount(); ++i)
        if (song.GetTrack(i)->GetNameIndex())
            out.push_back(song.GetTrack(i)->GetName());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(SmfRoundTrip, FormatOneKeepsEverything) {
    CSong song;
    BuildRichSong(song, 1);
    CSong back;
    RoundTrip(song, back);
    EXPECT_EQ(DescribeSong(back), DescribeSong(song));
    EXPECT_EQ(back.GetTrack(1)->GetPlayMode(), 1);
    EXPECT_EQ(back.GetTrack(2)->GetKeyShift(), 63);
    // Canonical bytes: writing what was read gives the same file.
    EXPECT_EQ(Write(back), Write(song));
}

TEST(SmfRoundTrip, FormatTwoKeepsEverythingButTheParameterTexts) {
    CSong song;
    BuildRichSong(song, 2);
    CSong back;
    RoundTrip(song, back);
    EXPECT_EQ(DescribeSong(back), DescribeSong(song));
}

TEST(SmfRoundTrip, FormatZeroKeepsEveryEventAndName) {
    CSong song;
    BuildRichSong(song, 0);
    CSong once;
    RoundTrip(song, once);
    EXPECT_EQ(DescribeAllEvents(once), DescribeAllEvents(song));
    EXPECT_EQ(Names(once), Names(song));
    EXPECT_EQ(once.GetTimeSigMap().GetEntries(), song.GetTimeSigMap().GetEntries());
    EXPECT_EQ(once.GetPool().GetString(once.GetCopyrightIndex()), "(C) 2026 ZAV");
    // Once split by port and channel, the song stays as it is.
    CSong twice;
    RoundTrip(once, twice);
    EXPECT_EQ(DescribeSong(twice), DescribeSong(once));
    EXPECT_EQ(twice.GetTrackCount(), once.GetTrackCount());
    EXPECT_EQ(Write(twice), Write(once));
}

// A format 0 file is split into tracks by port and channel; saved as format 0
// and read again, every track keeps its events, track 0 (the events of no
// port and no channel) included, and the file writes back to the same bytes.
TEST(SmfRoundTrip, FormatZeroKeepsEachTrackOfAFormatZeroFile) {
    const Bytes gmReset{0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"texts and system exclusive among the notes", Smf(0, 96,
                                                           {Track()
                                                                .Meta(0, 0x03, "Scale")
                                                                .Meta(0, 0x01, "first")
                                                                .Sysex(0, 0xF0, gmReset)
                                                                .Ev(0, {0x90, 60, 100})
                                                                .Ev(96, {0x80, 60, 64})
                                                                .Meta(0, 0x01, "second")
                                                                .Meta(0, 0x59, Bytes{0xFE, 0})
                                                                .Ev(0, {0x91, 62, 100})
                                                                .Ev(96, {0x81, 62, 64})
                                                                .Meta(0, 0x01, "end")
                                                                .End()})},
        {"channel tracks named through channel prefixes",
         Smf(0, 96,
             {Track()
                  .Meta(0, 0x03, "Song")
                  .Meta(0, 0x01, "before the names")
                  .Meta(0, 0x20, Bytes{0})
                  .Meta(0, 0x03, "Piano")
                  .Meta(0, 0x20, Bytes{9})
                  .Meta(0, 0x03, "Drums")
                  .Ev(0, {0xC0, 1})
                  .Ev(0, {0x99, 36, 100})
                  .Ev(96, {0x89, 36, 0})
                  .Meta(0, 0x01, "later")
                  .Ev(0, {0x90, 60, 100})
                  .Ev(96, {0x80, 60, 0})
                  .End()})},
        {"a named track that starts late", Smf(0, 96,
                                               {Track()
                                                    .Meta(0, 0x01, "intro")
                                                    .Meta(96, 0x01, "count-in")
                                                    .Meta(96, 0x20, Bytes{0})
                                                    .Meta(0, 0x03, "Piano")
                                                    .Ev(0, {0x90, 60, 100})
                                                    .Ev(96, {0x80, 60, 0})
                                                    .End()})},
        {"ports after the conductor's events", Smf(0, 96,
                                                   {Track()
                                                        .Meta(0, 0x01, "conductor")
                                                        .Sysex(0, 0xF0, gmReset)
                                                        .Meta(0, 0x21, Bytes{1})
                                                        .Ev(0, {0x90, 60, 100})
                                                        .Meta(0, 0x21, Bytes{2})
                                                        .Ev(0, {0x90, 64, 100})
                                                        .Ev(96, {0x80, 64, 0})
                                                        .Meta(0, 0x21, Bytes{1})
                                                        .Ev(0, {0x80, 60, 0})
                                                        .End()})},
    };
    // SCOPED_TRACE tags each failure with the case name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSong song;
        ASSERT_TRUE(SmfFile::Read(c.file, song).ok);
        CSong back;
        RoundTrip(song, back);
        EXPECT_EQ(DescribeSong(back), DescribeSong(song));
        // Compared with == so that a failure prints the message rather than two byte vectors.
        EXPECT_TRUE(Write(back) == Write(song)) << "write, read and write changed the bytes";
    }
}

TEST(SmfRoundTrip, ConvertingBetweenFormatsKeepsTheEvents) {
    CSong song;
    BuildRichSong(song, 1);
    // Only the format changes, so the writer puts every track of the format 1 song into one format
    // 0 file.
    song.SetFormat(0);
    CSong zero;
    RoundTrip(song, zero);
    zero.SetFormat(1);
    CSong one;
    RoundTrip(zero, one);
    // Only the flat event list is required to survive both conversions; track layout may differ.
    EXPECT_EQ(DescribeAllEvents(one), DescribeAllEvents(song));
}

// Every file of the shared corpus either reads and round-trips, or is refused
// with a reason; none may crash.
TEST(SmfRoundTrip, CorpusFiles) {
    // The corpus directory is set at build time; the test is skipped when it is absent.
    const fs::path dir = ZAV_CORPUS_DIR;
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        GTEST_SKIP() << "no corpus at " << dir;
    int read = 0;
    int refused = 0;
    // The error_code overloads keep filesystem errors from throwing; an error ends the loop.
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
        std::string ext = entry.path().extension().string();
        // Extensions are lowercased through unsigned char, so ".MID" matches and tolower never
        // sees a negative value.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (!entry.is_regular_file() ||
            (ext != ".mid" && ext != ".midi" && ext != ".kar" && ext != ".rmi"))
            continue;
        SCOPED_TRACE(entry.path().string());
        CSong song;
        auto r = SmfFile::Read(entry.path(), song);
        if (!r.ok) {
            ASSERT_NE(r.GetFatal(), nullptr);
            // A refusal must carry a reason other than the one for problem 0.
            EXPECT_STRNE(r.GetFatal()->GetMeaning(), SmfProblem::GetMeaning(0));
            std::printf("refused %s: %s\n", entry.path().filename().c_str(),
                        r.GetFatal()->Format().c_str());
            ++refused;
            continue;
        }
        ++read;
        // Every track keeps its events, format 0 included (the reader split
        // it by port and channel, and the writer writes it so that it splits
        // the same way again), and the file writes back to the same bytes.
        CSong back;
        RoundTrip(song, back);
        EXPECT_EQ(DescribeSong(back), DescribeSong(song));
        EXPECT_TRUE(Write(back) == Write(song)) << "write, read and write changed the bytes";
    }
    std::printf("corpus: %d files read and round-tripped, %d refused\n", read, refused);
    // A corpus with no readable file fails here instead of passing unnoticed.
    EXPECT_GT(read, 0);
}
