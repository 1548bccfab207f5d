/*
 * Tests that CEventMerger interleaves the events of several tracks into one stream ordered by
 * time. Drain pulls records through Next until it returns false and keeps the track index Next
 * reports; generated note-offs carry -1. ReferenceMerge is a plain model of the same ordering, tie
 * and restrike rules. The random test compares the merger against it record by record for each
 * restrike rule, using the same random tracks.
 */
#include "ModelTestUtil.h"

#include "model/CEventMerger.h"
#include "model/CSong.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <tuple>

using namespace testutil;

namespace {

// One merged record as the tests see it: the event, the port it goes out on, and the track index
// from Next (-1 for a note-off the merger generated).
struct Out {
    CMidiEvent ev;
    uint32_t port;
    int track;
};

// Calls Next until it returns false, then copies whatever that last call left in r into *end. The
// tests read the closing end-of-track meta event from there, so this relies on Next filling r on
// its final, false call.
std::vector<Out> Drain(CEventMerger& m, Out* end = nullptr) {
    std::vector<Out> out;
    MergedRecord r;
    int t = 0;
    while (m.Next(r, t))
        out.push_back({r.event, r.port, t});
    if (end)
        *end = {r.event, r.port, t};
    return out;
}

// A byte-for-byte comparison, stricter than checking the fields one by one: time, status, data,
// flags and value must all agree.
bool Same(const CMidiEvent& a, const CMidiEvent& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Track 1 holds a zero-length note and a controller, both at tick 0, so the note-off is also due
// at 0. It must come out before the same-tick controller. GetTotalEvents counts the 3 stored
// events, while Drain yields 4 because the generated note-off is added. Track 2's controller gets
// channel 3 ORed in: 0xB0 | 3 = 0xB3.
TEST(CEventMerger, LowerTrackFirstAndZeroLengthNoteOffBeforeLaterEvents) {
    CSong song;
    song.New();
    song.GetTrack(2)->SetChannel(3);
    Fill(song.GetTrack(1), {Note(0, 60, 0), Control(0, 7, 100)});
    Fill(song.GetTrack(2), {Control(0, 10, 64)});
    CTrack* list[] = {song.GetTrack(1), song.GetTrack(2)};
    CEventMerger m(song, list, false);
    EXPECT_EQ(m.GetTotalEvents(), 3u);
    Out end{};
    const auto out = Drain(m, &end);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].ev.status, 0x90);
    EXPECT_EQ(out[0].track, 0);
    EXPECT_EQ(out[1].ev.status, 0x90); // the note-off of the zero-length note
    EXPECT_EQ(out[1].ev.data2, 0);
    EXPECT_EQ(out[1].track, -1);
    EXPECT_EQ(out[2].ev.status, 0xB0);
    EXPECT_EQ(out[2].ev.data1, 7);
    EXPECT_EQ(out[3].ev.status, 0xB3); // channel of track 2 put into the status
    EXPECT_EQ(out[3].track, 1);
    // The record left after the last Next is the end-of-track meta event (FF 2F).
    EXPECT_EQ(end.ev.status, 0xFF);
    EXPECT_EQ(end.ev.data1, 0x2F);
}

// This form of the merger, built from the song and true, also emits the time-signature map as 0x58
// meta events, and a signature goes ahead of track events at its tick. Expected order: the
// signature at 0, the controller at 0 on port 2, the signature at 1920, the port meta (7), the
// own-channel controller, the note-on on channel 5, and its note-off at 1920 + 480 = 2400.
TEST(CEventMerger, TimeSignaturesPortsAndOwnChannels) {
    CSong song;
    song.New();
    song.GetTimeSigMap().SetEntry({1920, 1, 3, 2, 24, 8}, true);
    CTrack* t = song.GetTrack(1);
    t->SetChannel(5);
    t->SetPort(2);
    CMidiEvent port = Meta(1920, 0x21);
    // From this event on, including the event itself, the track's records go to port 7.
    port.value = 7;
    CMidiEvent own = Control(1920, 1, 1, 9);
    // The kOwnChannel flag keeps channel 9 in the status (0xB9) instead of the track's channel 5.
    own.flags = CMidiEvent::kOwnChannel;
    Fill(t, {Control(0, 1, 0), port, own, Note(1920, 60, 480)}, 5000);
    CEventMerger m(song, true);
    Out end{};
    const auto out = Drain(m, &end);
    ASSERT_EQ(out.size(), 7u);
    EXPECT_TRUE(out[0].ev.IsMeta(0x58)); // 4/4 at tick 0 comes first
    EXPECT_EQ(out[0].ev.value, 0x08180204u);
    EXPECT_EQ(out[1].port, 2u);          // the track's port
    EXPECT_TRUE(out[2].ev.IsMeta(0x58)); // the signature beats track events of its tick
    EXPECT_EQ(out[2].ev.time, 1920u);
    EXPECT_EQ(out[3].port, 7u); // the port change applies to itself and what follows
    EXPECT_EQ(out[4].ev.status, 0xB9);
    EXPECT_EQ(out[4].port, 7u);
    EXPECT_EQ(out[5].ev.status, 0x95);
    EXPECT_EQ(out[6].ev.time, 2400u);
    EXPECT_EQ(out[6].port, 7u);
    EXPECT_EQ(end.ev.time, 5000u); // the latest track end
}

// Key 60 sounds from 0 to 960 and is struck again at 240. With kEndHeldNote, the held note ends at
// 240 just before the new note-on and its own note-off at 960 is dropped. The inner note then ends
// at 240 + 240 = 480, and key 62 is untouched (100 + 900 = 1000). The end event falls at 1000, the
// latest note-off still sent.
TEST(CEventMerger, HeldNoteEndsAtTheRestrikeButTheSongKeepsItsLength) {
    CSong song;
    song.New();
    // A long note with a short one of the same key inside it, and a note of
    // another key that must not be touched.
    Fill(song.GetTrack(1), {Note(0, 60, 960), Note(100, 62, 900), Note(240, 60, 240)});
    CTrack* list[] = {song.GetTrack(1)};
    CEventMerger m(song, list, false, CEventMerger::Restrike::kEndHeldNote);
    Out end{};
    const auto out = Drain(m, &end);
    // Each record is reduced to (time, key, velocity); note-offs appear as note-ons with velocity
    // 0.
    std::vector<std::tuple<uint32_t, int, int>> got; // time, note, velocity
    for (const Out& o : out)
        got.emplace_back(o.ev.time, o.ev.data1, o.ev.data2);
    EXPECT_EQ(got, (std::vector<std::tuple<uint32_t, int, int>>{{0, 60, 100},
                                                                {100, 62, 100},
                                                                {240, 60, 0},
                                                                {240, 60, 100},
                                                                {480, 60, 0},
                                                                {1000, 62, 0}}));
    EXPECT_EQ(m.GetShortenedNotes(), 1u);
    EXPECT_EQ(end.ev.time, 1000u) << "the dropped note-off at 960 is not past the end";
}

// A plain reference merge: linear scans, the tie rules written out directly.
// With a restrike rule, a note-on whose key still has a pending note-off sends
// that note-off first, at its own time, and the note-off is not sent again.
std::vector<Out> ReferenceMerge(CSong& song, const std::vector<std::vector<CMidiEvent>>& tracks,
                                const std::vector<CTrack*>& list,
                                CEventMerger::Restrike restrike = CEventMerger::Restrike::kOverlap,
                                uint64_t* shortened = nullptr) {
    // A generated note-off waiting for its time, together with the port in force when its note-on
    // went out.
    struct Pending {
        CMidiEvent ev;
        uint32_t port;
    };
    // One read position per track. Ports start at each track's port and change when a 0x21 meta
    // event is read.
    std::vector<std::size_t> cursor(tracks.size(), 0);
    std::vector<uint32_t> port;
    for (auto* t : list)
        port.push_back(t->GetPort());
    std::vector<Pending> pending;
    std::vector<Out> out;
    // Each pass emits exactly one record, the earliest among pending note-offs and track heads. On
    // a tie, pending note-offs go first, then tracks in list order. This is why a zero-length
    // note's note-off comes before later events at the same tick.
    for (;;) {
        uint64_t best = UINT64_MAX;
        for (const auto& p : pending)
            best = std::min<uint64_t>(best, p.ev.time);
        for (std::size_t i = 0; i < tracks.size(); ++i)
            if (cursor[i] < tracks[i].size())
                best = std::min<uint64_t>(best, tracks[i][cursor[i]].time);
        // No pending note-off and no track events left, so the merge is finished.
        if (best == UINT64_MAX)
            return out;
        bool done = false;
        for (std::size_t k = 0; k < pending.size() && !done; ++k) {
            if (pending[k].ev.time == best) {
                out.push_back({pending[k].ev, pending[k].port, -1});
                // Erasing by index keeps the remaining note-offs in insertion order, so tied
                // note-offs leave in the order their notes started.
                pending.erase(pending.begin() + static_cast<long>(k));
                done = true;
            }
        }
        for (std::size_t i = 0; i < tracks.size() && !done; ++i) {
            if (cursor[i] < tracks[i].size() && tracks[i][cursor[i]].time == best) {
                CMidiEvent e = tracks[i][cursor[i]++];
                // The low byte of the port meta's value becomes the track's port before the event
                // is pushed, so the meta itself already carries the new port.
                if (e.IsMeta(0x21))
                    port[i] = e.value & 0xFF;
                // Channel messages take the track's channel in the low nibble unless flagged with
                // their own channel.
                if (e.IsChannelMessage() && !e.HasOwnChannel())
                    e.status = static_cast<uint8_t>((e.status & 0xF0) | list[i]->GetChannel());
                // On a note-on, only the first pending note-off with the same channel and key is
                // sent early, at the note-on's time. It is then removed so it is not sent again.
                // With any rule but kOverlap, shortened must point to a counter.
                if ((e.status & 0xF0) == 0x90 && restrike != CEventMerger::Restrike::kOverlap) {
                    const bool byPort = restrike == CEventMerger::Restrike::kEndHeldNoteByPort;
                    for (std::size_t k = 0; k < pending.size(); ++k) {
                        const Pending& p = pending[k];
                        if ((p.ev.status & 0x0F) == (e.status & 0x0F) && p.ev.data1 == e.data1 &&
                            (!byPort || (p.port & 0x7F) == (port[i] & 0x7F))) {
                            CMidiEvent off = p.ev;
                            off.time = e.time;
                            out.push_back({off, p.port, -1});
                            pending.erase(pending.begin() + static_cast<long>(k));
                            ++*shortened;
                            break;
                        }
                    }
                }
                out.push_back({e, port[i], static_cast<int>(i)});
                // Every note-on schedules a note-off at time + value, with value holding the
                // length. For example Note(240, 60, 240) gives an off at 480; its velocity and
                // value are cleared.
                if ((e.status & 0xF0) == 0x90) {
                    CMidiEvent off = e;
                    off.time = e.time + e.value;
                    off.data2 = 0;
                    off.value = 0;
                    pending.push_back({off, port[i]});
                }
                done = true;
            }
        }
    }
    (void)song;
}

// Uses a fixed seed (777) over 10 rounds of 1 to 8 tracks, each with up to 299 events mixing
// notes, controllers (some with their own channel) and port metas. Every event goes both into the
// track and into the reference list in the same order. For each restrike rule it checks identical
// records, non-decreasing times, as many generated note-offs as note-ons (each note ends exactly
// once, even when shortened) and equal shortened counts.
TEST(CEventMerger, RandomTracksMergeLikeTheReference) {
    std::mt19937 rng(777);
    uint64_t allShortened = 0;
    for (int round = 0; round < 10; ++round) {
        CSong song;
        song.New();
        const std::size_t n = 1 + rng() % 8;
        std::vector<std::vector<CMidiEvent>> tracks(n);
        std::vector<CTrack*> list;
        for (std::size_t i = 0; i < n; ++i) {
            CTrack* t = song.GetTrack(1 + i);
            t->SetChannel(static_cast<uint8_t>(rng() % 16));
            if (rng() % 2)
                t->SetPort(static_cast<uint8_t>(rng() % 4));
            list.push_back(t);
            uint32_t time = 0;
            const int count = static_cast<int>(rng() % 300);
            CTrackGuard g(t);
            for (int k = 0; k < count; ++k) {
                // A quarter of the steps add nothing and the rest add 0 to 49 ticks, so ties
                // inside and between tracks are frequent. Times never decrease, so each reference
                // list stays sorted.
                time += (rng() % 4 == 0) ? 0 : rng() % 50; // many equal times
                CMidiEvent e;
                switch (rng() % 4) {
                case 0:
                case 1:
                    e = Note(time, static_cast<int>(rng() % 128), rng() % 100);
                    break;
                case 2:
                    e = Control(time, static_cast<int>(rng() % 128), static_cast<int>(rng() % 128),
                                static_cast<int>(rng() % 16));
                    if (rng() % 2)
                        e.flags = CMidiEvent::kOwnChannel;
                    break;
                default:
                    e = Meta(time, 0x21);
                    e.value = rng() % 4;
                    break;
                }
                g->InsertEvent(e, -1);
                tracks[i].push_back(e);
            }
            // Each track ends at its last event's time.
            g->SetEndTime(time);
            g.SetChanged();
        }
        for (auto restrike :
             {CEventMerger::Restrike::kOverlap, CEventMerger::Restrike::kEndHeldNote,
              CEventMerger::Restrike::kEndHeldNoteByPort}) {
            SCOPED_TRACE(static_cast<int>(restrike));
            CEventMerger m(song, list, false, restrike);
            const auto got = Drain(m);
            uint64_t shortened = 0;
            const auto want = ReferenceMerge(song, tracks, list, restrike, &shortened);
            ASSERT_EQ(got.size(), want.size());
            std::size_t notes = 0, offs = 0;
            for (std::size_t k = 0; k < got.size(); ++k) {
                ASSERT_TRUE(Same(got[k].ev, want[k].ev)) << "record " << k;
                ASSERT_EQ(got[k].port, want[k].port) << "record " << k;
                ASSERT_EQ(got[k].track, want[k].track) << "record " << k;
                if (k > 0) {
                    ASSERT_LE(got[k - 1].ev.time, got[k].ev.time);
                }
                if ((got[k].ev.status & 0xF0) == 0x90)
                    (got[k].track < 0 ? offs : notes)++;
            }
            EXPECT_EQ(notes, offs);
            EXPECT_EQ(m.GetShortenedNotes(), shortened);
            allShortened += shortened;
        }
    }
    // Over all rounds the random notes must have forced at least one restrike, so the shortening
    // path is really exercised.
    EXPECT_GT(allShortened, 0u) << "the random tracks overlap notes";
}

} // namespace
