/*
 * Checks undo and redo in CZAVDoc against the bytes a CSmfWriter produces for the whole song. The
 * fixture makes a four-track song whose tracks 1 to 3 each hold forty notes and a system-exclusive
 * block, then clears the modified flag. RandomEdit makes one edit of a random kind through the
 * document. The random tests close each edit with EndEditGroup, keep the bytes of every state, and
 * step back and forth through them. Other tests cover step names, the byte budget, track insert
 * and delete, windows following their tracks, measure delete, and track files that cannot be read
 * or written.
 */
#include "../model/ModelTestUtil.h"
#include "doc/CChildWindow.h"
#include "doc/CDocHost.h"
#include "doc/CZAVDoc.h"
#include "doc/DocTestHost.h"
#include "edit/ToolWalk.h"
#include "edit/TrackSteps.h"
#include "model/CDataPool.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/CTrackEdit.h"
#include "smf/CClipRange.h"
#include "smf/CMemoryByteSink.h"
#include "smf/CSmfWriter.h"
#include "ui/CAsker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>

// Undo and redo through the document's edit operations: every kind of edit
// in a seeded random order, checked against the written file.
namespace {

// An event list window as the document sees it.
class FakeWindow : public QWidget, public CChildWindow {
public:
    // Constructed on a track, it registers with the document as a track window; the tests leave
    // the windows of removed tracks to the document.
    FakeWindow(CZAVDoc& doc, CTrack& track)
        : QWidget(nullptr, Qt::Window), CChildWindow(this, doc, kTrackWindow, &track) {}
};

// Serialises the whole song to memory; comparing these vectors is how the tests decide two states
// are the same.
std::vector<uint8_t> Written(CSong& song) {
    CMemoryByteSink sink;
    CSmfWriter writer(sink, song);
    EXPECT_TRUE(writer.Write());
    return sink.TakeBytes();
}

// Builds a system-exclusive event of length bytes, all set to fill except the last, which becomes
// 0xF7; the data is stored through the song, and length must be at least 1 for back() to exist.
CMidiEvent SysEx(CSong& song, uint32_t time, uint8_t fill, std::size_t length) {
    CMidiEvent e;
    e.Init(0xF0, song);
    e.time = time;
    std::vector<uint8_t> bytes(length, fill);
    bytes.back() = 0xF7;
    EXPECT_TRUE(e.SetData(bytes, song));
    return e;
}

class UndoDocTest : public ::testing::Test {
protected:
    UndoDocTest() { Fill(); }

    // A new song of four tracks: notes, and a block of system-exclusive data.
    void Fill() {
        // A new document also empties the undo history, so each seed starts from a clean state.
        m_doc.OnNewDocument();
        CSong& song = m_doc.GetSong();
        while (song.GetTrackCount() < 4)
            song.InsertTrack(static_cast<int>(song.GetTrackCount()));
        for (int t = 1; t < 4; ++t) {
            CTrackGuard g(song.GetTrack(static_cast<std::size_t>(t)));
            // Forty notes 240 ticks apart, from 0 to 9360, then the block at 9600 and an end time
            // of 9700.
            for (uint32_t i = 0; i < 40; ++i)
                g->InsertEvent(testutil::Note(i * 240, 60 + t + static_cast<int>(i % 12), 120,
                                              40 + static_cast<int>(i)),
                               -1);
            g->InsertEvent(SysEx(song, 9600, static_cast<uint8_t>(t), 12), -1);
            g->SetEndTime(9700);
            g.SetChanged();
        }
        // The filled song is the saved state: the random test treats position 0 as saved.
        m_doc.SetModifiedFlag(false);
    }

    CTrack& Track(int t) { return *m_doc.GetSong().GetTrack(static_cast<std::size_t>(t)); }

    StatusHost m_host;
    CAsker m_asker;
    CZAVDoc m_doc{m_host, m_asker};
};

// One random edit through the document; false when it happened to change
// nothing (no step to check).
bool RandomEdit(CZAVDoc& doc, std::mt19937& rng, std::string& kind) {
    // Both bounds are inclusive, as with std::uniform_int_distribution.
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    CSong& song = doc.GetSong();
    const int trackCount = static_cast<int>(song.GetTrackCount());
    // Track 0 is never the picked track.
    const int t = pick(1, trackCount - 1);
    CTrackGuard g = doc.OpenTrack(t);
    g.SetChanged(); // as an event list window does after its edits
    const std::size_t n = g->GetCount();
    QString why;
    // Kinds 0 to 15 each have a case, and 16 and 17 fall to the default, so the system-exclusive
    // append is twice as likely as any other kind.
    switch (pick(0, 17)) {
    case 0: {
        kind = "change";
        if (n == 0)
            return false;
        const std::size_t i = static_cast<std::size_t>(pick(0, static_cast<int>(n) - 1));
        CMidiEvent e = g->GetEvent(i);
        if (e.HasPoolData()) {
            // A new block: the old one is freed before the document hears of it.
            std::vector<uint8_t> bytes(static_cast<std::size_t>(pick(6, 20)),
                                       static_cast<uint8_t>(pick(0, 127)));
            bytes.back() = 0xF7;
            e.SetData(bytes, song);
        } else {
            e.data2 = static_cast<uint8_t>(pick(1, 127));
        }
        doc.ChangeEvent(*g, i, e);
        return true;
    }
    case 1: {
        kind = "insert";
        // i may equal n, which appends at the track's end time instead of an event's time.
        const std::size_t i = static_cast<std::size_t>(pick(0, static_cast<int>(n)));
        const uint32_t time = i < n ? g->GetEvent(i).time : g->GetEndTime();
        // One insert in four is a nine-byte system-exclusive block; the rest are control changes.
        const CMidiEvent e = pick(0, 3) == 0 ? SysEx(song, time, 0x11, 9)
                                             : testutil::Control(time, pick(0, 119), pick(0, 127));
        doc.InsertEvent(*g, i, e);
        return true;
    }
    case 2: {
        kind = "delete";
        if (n == 0)
            return false;
        doc.DeleteEvent(*g, static_cast<std::size_t>(pick(0, static_cast<int>(n) - 1)));
        return true;
    }
    case 3: {
        kind = "move";
        if (n < 2)
            return false;
        const std::size_t from = static_cast<std::size_t>(pick(0, static_cast<int>(n) - 1));
        const std::size_t to = static_cast<std::size_t>(pick(0, static_cast<int>(n) - 1));
        CMidiEvent e = g->GetEvent(from);
        // The moved event takes the time of the event at the target index.
        e.time = g->GetEvent(to).time;
        doc.MoveEvent(*g, from, to, e);
        return true;
    }
    case 4: {
        kind = "replace";
        const std::size_t first = static_cast<std::size_t>(pick(0, static_cast<int>(n)));
        // count is capped at what is left after first; with n = 10 and first = 8 a pick of 5
        // becomes 2, and first = n gives 0.
        const std::size_t count =
            std::min<std::size_t>(static_cast<std::size_t>(pick(0, 5)), n - first);
        std::vector<CMidiEvent> events;
        // Every second record of the range is handed back changed and the rest are dropped, so one
        // replace both edits and removes.
        for (std::size_t i = first; i < first + count; i += 2) {
            CMidiEvent e = g->GetEvent(i);
            if (e.HasPoolData())
                continue; // handed back would keep its entry; keep it simple
            e.data2 = static_cast<uint8_t>(pick(1, 127));
            events.push_back(e);
        }
        // Data of the dropped records is freed first, as the window does.
        for (std::size_t i = first; i < first + count; ++i)
            if (g->GetEvent(i).HasPoolData())
                song.GetPool().Remove(g->GetEvent(i).value);
        std::optional<uint32_t> end;
        // Half the time the end time also moves later, by up to 960 ticks.
        if (pick(0, 1))
            end = g->GetEndTime() + static_cast<uint32_t>(pick(0, 960));
        doc.ReplaceRange(*g, first, count, events, end);
        return true;
    }
    case 5: {
        kind = "tool";
        // The guard is released before edits the document runs over tracks itself; a track held
        // open by a guard can make such an edit refuse, as the track delete test shows.
        g.Release();
        const uint32_t start = static_cast<uint32_t>(pick(0, 8)) * 1920;
        const int delta = pick(-30, 30);
        // The range covers tracks 1 to the last over 3840 ticks from start; the map edit shifts
        // the velocity of every note-on by delta, clamped to 1..127, and the result tells whether
        // anything changed.
        return doc.ApplyTrackEdits(
            {1, trackCount - 1, start, start + 3840},
            [&](const CTrack& track, CTrackEdit& edit) {
                return MakeEventMapEdit(
                    track, start, start + 3840, edit, [delta](CMidiEvent& e, uint32_t) {
                        if ((e.status & 0xF0) != 0x90)
                            return false;
                        e.data2 = static_cast<uint8_t>(std::clamp(e.data2 + delta, 1, 127));
                        return true;
                    });
            },
            why, QStringLiteral("音量修正"));
    }
    case 6: {
        kind = "cut";
        g.Release();
        const uint32_t start = static_cast<uint32_t>(pick(0, 4)) * 1920;
        // Either deletes the range alone, or deletes it and closes the gap.
        const int flags =
            pick(0, 1) ? CClipRange::kDelete : CClipRange::kDelete | CClipRange::kCloseGap;
        // Covers track t and the next one, or t alone when t is the last.
        return doc.CopyRange({t, std::min(t + 1, trackCount - 1), start, start + 1920}, flags, why);
    }
    case 7: {
        kind = "paste";
        g.Release();
        const uint32_t start = static_cast<uint32_t>(pick(0, 4)) * 1920;
        // Copies one 1920-tick stretch of track t, then pastes it at a random start, in one of
        // three modes, onto tracks from a random one to the last.
        doc.CopyRange({t, t, start, start + 1920}, 0, why);
        const int flags = std::array{0, CClipRange::kReplace, CClipRange::kInsert}[pick(0, 2)];
        const uint32_t at = static_cast<uint32_t>(pick(0, 5)) * 1920;
        return doc.PasteRange({pick(1, trackCount - 1), trackCount - 1, at, at + 1920}, flags, why);
    }
    case 8: {
        kind = "settings";
        g.Release();
        TrackSettings s = TrackSettings::Of(*song.GetTrack(static_cast<std::size_t>(t)));
        // The channel moves up one and wraps from 15 to 0.
        s.channel = static_cast<uint8_t>((s.channel + 1) % 16);
        s.keyShift = pick(-5, 5);
        return doc.SetTrackSettings(nullptr, t, s);
    }
    case 9: {
        kind = "track move";
        g.Release();
        // MoveTrack returns the new index, so landing where it started counts as no change.
        return doc.MoveTrack(nullptr, t, pick(1, trackCount)) != t;
    }
    case 10: {
        kind = "time signature";
        g.Release();
        auto entries = song.GetTimeSigMap().GetEntries();
        const int32_t m = pick(1, 6);
        // Entries from measure m on are dropped and replaced by one at m, at the tick m has now,
        // with a numerator of 2 to 7.
        std::erase_if(entries, [m](const TimeSigEntry& e) { return e.measure >= m; });
        TimeSigEntry e;
        e.measure = m;
        e.tick = song.GetTimeSigMap().MeasureToTick(m);
        e.numerator = static_cast<uint8_t>(pick(2, 7));
        entries.push_back(e);
        return doc.SetTimeSignatures(entries);
    }
    case 11: {
        kind = "properties";
        g.Release();
        SongProperties p = doc.GetSongProperties();
        p.title = "title " + std::to_string(pick(0, 99));
        p.copyright = pick(0, 1) ? std::string() : "(c) " + std::to_string(pick(0, 99));
        p.ticksPerQuarter = pick(0, 1) ? 480 : 96;
        p.parameterFlag = pick(0, 1);
        return doc.SetSongProperties(p);
    }
    case 12: {
        kind = "measure insert";
        g.Release();
        QString w;
        return doc.InsertMeasures({pick(0, 6), pick(1, 3), pick(1, 7), pick(1, 3)}, w);
    }
    case 13: {
        kind = "track insert";
        g.Release();
        const int at = pick(0, trackCount);
        // 0 is passed as -1, which appends: the track insert test shows InsertTrack(-1) returning
        // the old count.
        doc.InsertTrack(at == 0 ? -1 : at);
        return true;
    }
    case 14: {
        kind = "track delete";
        g.Release();
        // Only with more than two tracks; && keeps DeleteTrack from running otherwise.
        return trackCount > 2 && doc.DeleteTrack(t);
    }
    case 15: {
        kind = "measure delete";
        g.Release();
        const int32_t first = pick(0, 6);
        return doc.DeleteMeasures(first + pick(0, 2), first, why);
    }
    default: {
        kind = "sysex insert";
        // Appends at index n, at the end time, a block of 5 to 30 bytes.
        const std::size_t i = n;
        doc.InsertEvent(*g, i,
                        SysEx(song, g->GetEndTime(), 0x22, static_cast<std::size_t>(pick(5, 30))));
        return true;
    }
    }
}

TEST_F(UndoDocTest, RandomEditsUndoToTheStartAndRedoToTheEndByteForByte) {
    // Fill restores the starting song for each seed, and each seed gives a fixed sequence of
    // actions.
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        Fill();
        std::mt19937 rng(seed);
        // states[k] holds the bytes after k steps and kinds[k] that step's kind; pos is the
        // current step.
        std::vector<std::vector<uint8_t>> states{Written(m_doc.GetSong())};
        std::vector<std::string> kinds{"start"};
        std::size_t pos = 0;
        // saved is the position last saved, or -1 once that state has been cut from the history.
        std::ptrdiff_t saved = 0;
        auto check = [&](const char* where) {
            ASSERT_EQ(Written(m_doc.GetSong()), states[pos])
                << where << " at " << pos << " (" << kinds[pos] << ", next "
                << (pos + 1 < kinds.size() ? kinds[pos + 1] : "-") << ")";
            // The document must report modified exactly when the position differs from the saved
            // one.
            ASSERT_EQ(m_doc.IsModified(), static_cast<std::ptrdiff_t>(pos) != saved)
                << where << " at " << pos;
        };
        for (int step = 0; step < 70; ++step) {
            // 0 undoes and 1 redoes when possible, and 2 saves; every other value, or an undo or
            // redo with nothing to do, makes an edit.
            const int action = std::uniform_int_distribution<int>(0, 9)(rng);
            QString why;
            if (action == 0 && pos > 0) {
                ASSERT_TRUE(m_doc.Undo(why)) << why.toStdString();
                --pos;
                check("undo");
            } else if (action == 1 && pos + 1 < states.size()) {
                ASSERT_TRUE(m_doc.Redo(why)) << why.toStdString();
                ++pos;
                check("redo");
            } else if (action == 2) {
                m_doc.SetModifiedFlag(false); // what a save does
                saved = static_cast<std::ptrdiff_t>(pos);
            } else {
                std::string kind;
                if (!RandomEdit(m_doc, rng, kind))
                    continue;
                // EndEditGroup closes the edit as one step; the states past pos are cut, since a
                // new edit drops the redo side.
                m_doc.EndEditGroup();
                states.resize(pos + 1);
                kinds.resize(pos + 1);
                states.push_back(Written(m_doc.GetSong()));
                kinds.push_back(kind);
                // If the saved state was among those cut, no position is saved any more.
                if (saved > static_cast<std::ptrdiff_t>(pos))
                    saved = -1;
                ++pos;
                ASSERT_TRUE(m_doc.CanUndo()) << kind;
                ASSERT_TRUE(m_doc.IsModified()) << kind;
            }
        }
        // Undo everything back to the starting bytes, then redo to the last state, checking every
        // position on the way.
        const std::size_t end = states.size() - 1;
        while (pos > 0) {
            QString why;
            ASSERT_TRUE(m_doc.Undo(why)) << why.toStdString();
            --pos;
            check("undo all");
        }
        EXPECT_FALSE(m_doc.CanUndo());
        while (pos < end) {
            QString why;
            ASSERT_TRUE(m_doc.Redo(why)) << why.toStdString();
            ++pos;
            check("redo all");
        }
        EXPECT_FALSE(m_doc.CanRedo());
    }
}

// An event list window holds its track open: that track's summary is
// updated for the edited measures only, and must stay what a full rebuild
// gives, through edits, undo and redo.
TEST_F(UndoDocTest, ATrackHeldOpenKeepsTheSummaryAFullRebuildGives) {
    std::mt19937 rng(5);
    // Track 1 stays open for the whole test, as an event list window keeps it.
    CTrackGuard held = m_doc.OpenTrack(1);
    const auto summary = [&] {
        const auto bytes = m_doc.GetSong().GetPool().View(held->GetSummaryIndex());
        return std::pair(held->GetSummaryLength(),
                         std::vector<uint8_t>(bytes.begin(), bytes.end()));
    };
    // The summary starts from a full rebuild.
    held->RebuildCache(false);
    int undone = 0;
    for (int step = 0; step < 120; ++step) {
        const int action = std::uniform_int_distribution<int>(0, 5)(rng);
        QString why;
        std::string kind = action == 0 ? "undo" : action == 1 ? "redo" : "";
        if (action == 0) {
            if (!m_doc.Undo(why))
                continue;
            ++undone;
        } else if (action == 1) {
            if (!m_doc.Redo(why))
                continue;
        } else if (!RandomEdit(m_doc, rng, kind)) {
            continue;
        }
        m_doc.EndEditGroup();
        // The summary as the edit, undo or redo left it is compared with the one a full rebuild
        // then gives.
        const auto updated = summary();
        held->RebuildCache(false);
        ASSERT_EQ(updated, summary()) << "step " << step << ": " << kind;
    }
    // At least one undo must have succeeded, or the undo path went untested.
    EXPECT_GT(undone, 0);
}

TEST_F(UndoDocTest, OneEventLoopTurnIsOneStepNamedByItsLastEdit) {
    {
        CTrackGuard g = m_doc.OpenTrack(1);
        g.SetChanged();
        // Moves the end 480 ticks later with no records replaced, then inserts a control change;
        // both fall in the same event loop turn.
        m_doc.ReplaceRange(*g, g->GetCount(), 0, {}, g->GetEndTime() + 480);
        m_doc.InsertEvent(*g, 0, testutil::Control(0, 7, 100));
    }
    EXPECT_EQ(m_doc.GetUndoName(), QStringLiteral("イベントの挿入"));
    // Running the event loop closes the open group, leaving a single step.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_doc.GetHistory().GetCount(), 1u);
    QString why;
    ASSERT_TRUE(m_doc.Undo(why));
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_FALSE(m_doc.CanUndo());
    EXPECT_EQ(m_doc.GetRedoName(), QStringLiteral("イベントの挿入"));
}

TEST_F(UndoDocTest, AnEditThatRecordsNothingClearsTheHistory) {
    {
        CTrackGuard g = m_doc.OpenTrack(1);
        g.SetChanged();
        m_doc.DeleteEvent(*g, 0);
    }
    m_doc.EndEditGroup();
    ASSERT_TRUE(m_doc.CanUndo());
    m_doc.SongChanged(nullptr, 0); // a change no operation recorded
    // Such a change empties the history but leaves the document modified.
    EXPECT_FALSE(m_doc.CanUndo());
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(UndoDocTest, NewAndOpenStartWithAnEmptyHistory) {
    {
        CTrackGuard g = m_doc.OpenTrack(1);
        g.SetChanged();
        m_doc.DeleteEvent(*g, 0);
    }
    ASSERT_TRUE(m_doc.CanUndo());
    m_doc.OnNewDocument();
    EXPECT_FALSE(m_doc.CanUndo());
    EXPECT_FALSE(m_doc.CanRedo());
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(UndoDocTest, AStepOverTheBudgetForgetsOlderStepsAndSaysSo) {
    // The first step is taken with the default limits, and its size sets a byte budget of two and
    // a half such steps.
    for (int i = 0; i < 3; ++i) {
        if (i == 1) // room for two steps like the first
            m_doc.SetHistoryLimits(100, m_doc.GetHistory().GetBytes() * 5 / 2);
        CTrackGuard g = m_doc.OpenTrack(1);
        g.SetChanged();
        m_doc.DeleteEvent(*g, 0);
        m_doc.EndEditGroup();
    }
    // The third step pushes the total past the budget, so older steps are dropped, at least one
    // step stays, and a status message says so.
    EXPECT_LT(m_doc.GetHistory().GetCount(), 3u);
    EXPECT_GE(m_doc.GetHistory().GetCount(), 1u);
    ASSERT_FALSE(m_host.status.empty());
    EXPECT_TRUE(m_host.status.back().contains(QStringLiteral("忘れました")));
}

TEST_F(UndoDocTest, AnUnreadableTrackRefusesTheUndoAndKeepsTheHistory) {
    {
        CTrackGuard g = m_doc.OpenTrack(2);
        g.SetChanged();
        m_doc.DeleteEvent(*g, 0);
    }
    m_doc.EndEditGroup();
    // Removing track 2's file leaves the undo unable to read it.
    std::filesystem::remove(Track(2).GetFilePath());
    QString why;
    EXPECT_FALSE(m_doc.Undo(why));
    EXPECT_TRUE(why.contains(QStringLiteral("Track 2"))) << why.toStdString();
    EXPECT_TRUE(m_doc.CanUndo());
    // The failed undo leaves the position at 1, so it can be tried again.
    EXPECT_EQ(m_doc.GetHistory().GetPosition(), 1u);
}

} // namespace

namespace {

TEST_F(UndoDocTest, MeasureInsertUndoesToTheSameFile) {
    // Each round ends with an undo, so the next position starts from the same song.
    for (int position : {0, 2, 5}) {
        SCOPED_TRACE(position);
        const std::vector<uint8_t> before = Written(m_doc.GetSong());
        QString why;
        ASSERT_TRUE(m_doc.InsertMeasures({position, 2, 3, 2}, why));
        const std::vector<uint8_t> after = Written(m_doc.GetSong());
        ASSERT_TRUE(m_doc.Undo(why)) << why.toStdString();
        const std::vector<uint8_t> undone = Written(m_doc.GetSong());
        // Same size first, then std::mismatch gives the offset of the first differing byte.
        ASSERT_EQ(undone.size(), before.size());
        const auto diff = std::mismatch(undone.begin(), undone.end(), before.begin());
        EXPECT_EQ(diff.first, undone.end()) << "at " << (diff.first - undone.begin());
        ASSERT_TRUE(m_doc.Redo(why)) << why.toStdString();
        EXPECT_EQ(Written(m_doc.GetSong()), after);
        ASSERT_TRUE(m_doc.Undo(why));
    }
}

TEST_F(UndoDocTest, ADeletedTrackComesBackWholeAtItsIndex) {
    CSong& song = m_doc.GetSong();
    // The name and settings are set on the track directly, so they are part of the bytes the undo
    // must restore.
    ASSERT_TRUE(Track(2).SetName("ベース"));
    const TrackSettings settings{3, 9, 2, -4};
    settings.ApplyTo(Track(2));
    const std::vector<uint8_t> before = Written(song);
    // The pool's live entry count must come back the same, so the restored track neither loses nor
    // leaks pool data.
    const std::size_t live = song.GetPool().GetLiveCount();
    const std::size_t count = song.GetTrackCount();
    // Undo must put this same track object back at index 3, and redo must leave it at index 2.
    CTrack* behind = &Track(3);
    {
        // Held open by something that is no window: it would be left with
        // nothing, so the delete is refused.
        CTrackGuard held = m_doc.OpenTrack(2);
        EXPECT_FALSE(m_doc.DeleteTrack(2));
        EXPECT_EQ(song.GetTrackCount(), count);
        EXPECT_FALSE(m_doc.IsModified());
    }
    ASSERT_TRUE(m_doc.DeleteTrack(2));
    EXPECT_EQ(m_doc.GetUndoName(), QStringLiteral("トラック削除"));
    m_doc.EndEditGroup();
    const std::vector<uint8_t> after = Written(song);
    // Two rounds show that undo and redo can be repeated.
    for (int round = 0; round < 2; ++round) {
        QString why;
        ASSERT_TRUE(m_doc.Undo(why)) << why.toStdString();
        ASSERT_EQ(song.GetTrackCount(), count);
        EXPECT_EQ(Written(song), before);
        EXPECT_EQ(Track(2).GetName(), "ベース");
        EXPECT_EQ(TrackSettings::Of(Track(2)), settings);
        EXPECT_EQ(&Track(3), behind);
        EXPECT_EQ(song.GetPool().GetLiveCount(), live);
        EXPECT_FALSE(m_doc.IsModified());
        ASSERT_TRUE(m_doc.Redo(why)) << why.toStdString();
        EXPECT_EQ(Written(song), after);
        EXPECT_EQ(&Track(2), behind);
    }
}

TEST_F(UndoDocTest, TrackInsertIsOneStepOfItsOwn) {
    {
        CTrackGuard g = m_doc.OpenTrack(1);
        g.SetChanged();
        m_doc.DeleteEvent(*g, 0);
    }
    const std::size_t count = m_doc.GetSong().GetTrackCount();
    // -1 appends, so the new track's index is the old count.
    EXPECT_EQ(m_doc.InsertTrack(-1), static_cast<int>(count));
    EXPECT_EQ(m_doc.GetUndoName(), QStringLiteral("トラック挿入"));
    QCoreApplication::processEvents();
    // The event delete and the track insert stay separate steps even within one event loop turn.
    EXPECT_EQ(m_doc.GetHistory().GetCount(), 2u);
    QString why;
    ASSERT_TRUE(m_doc.Undo(why)) << why.toStdString();
    EXPECT_EQ(m_doc.GetSong().GetTrackCount(), count);
    EXPECT_EQ(m_doc.GetUndoName(), QStringLiteral("イベントの削除"));
}

TEST_F(UndoDocTest, EventListWindowsFollowTheirTracksThroughTrackUndo) {
    using W = CChildWindow;
    auto* w3 = new FakeWindow(m_doc, Track(3));
    new FakeWindow(m_doc, Track(2));
    ASSERT_TRUE(m_doc.DeleteTrack(2)); // its window goes with it
    m_doc.EndEditGroup();
    EXPECT_EQ(m_doc.GetWindows(), std::vector<W*>{w3});
    // Track 3 now sits at index 2, and its window is found there.
    EXPECT_EQ(m_doc.FindWindow(W::kTrackWindow, 2), w3);
    QString why;
    // Undo puts w3's track back at 3 but does not bring back the removed window.
    ASSERT_TRUE(m_doc.Undo(why)) << why.toStdString();
    EXPECT_EQ(m_doc.FindWindow(W::kTrackWindow, 3), w3);
    EXPECT_EQ(m_doc.FindWindow(W::kTrackWindow, 2), nullptr);
    // A step that takes a track out closes the window opened on it since.
    new FakeWindow(m_doc, Track(2));
    ASSERT_TRUE(m_doc.Redo(why)) << why.toStdString();
    EXPECT_EQ(m_doc.GetWindows(), std::vector<W*>{w3});
    // A window on a newly inserted track 1 closes when undo takes that track out, and w3 moves
    // from 3 back to 2.
    new FakeWindow(m_doc, Track(m_doc.InsertTrack(1)));
    m_doc.EndEditGroup();
    ASSERT_TRUE(m_doc.Undo(why)) << why.toStdString();
    EXPECT_EQ(m_doc.GetWindows(), std::vector<W*>{w3});
    EXPECT_EQ(m_doc.FindWindow(W::kTrackWindow, 2), w3);
    w3->DestroyWindow();
}

// 4/4 then 3/4 from measure 3 (ticks 0, 1920, 3840, 5760, 7200, ...). Tracks
// 1 and 2 hold notes every 240 ticks (on every measure line) and a block of
// system-exclusive data at 9600; track 3 holds events in measure 1 alone.
TEST_F(UndoDocTest, MeasureDeleteUndoesEveryEventByteForByte) {
    const struct {
        int32_t first, last;
    } cases[] = {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {5, 5}, {4, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        Fill();
        CSong& song = m_doc.GetSong();
        {
            CTrackGuard g(&Track(3));
            g->ClearTrack();
            // Two controls share tick 1920, and the last sits at 3839, one tick before measure 2
            // starts at 3840.
            for (uint32_t t : {1920u, 1920u, 2500u, 3839u})
                g->InsertEvent(testutil::Control(t, 7, 100), -1);
            // The block at 3000 goes in at index 3, between the controls at 2500 and 3839.
            g->InsertEvent(SysEx(song, 3000, 0x33, 8), 3);
            g->SetEndTime(3839);
            g.SetChanged();
        }
        auto entries = song.GetTimeSigMap().GetEntries();
        TimeSigEntry three = entries.front();
        three.measure = 3;
        // Three 1920-tick measures of 4/4 put measure 3 at 5760.
        three.tick = 5760;
        three.numerator = 3;
        entries.push_back(three);
        ASSERT_TRUE(m_doc.SetTimeSignatures(entries));
        m_doc.EndEditGroup();
        // The state before the delete is the saved one, so undo must clear the flag.
        m_doc.SetModifiedFlag(false);
        const std::vector<uint8_t> before = Written(song);
        const std::size_t live = song.GetPool().GetLiveCount();
        QString why;
        ASSERT_TRUE(m_doc.DeleteMeasures(c.last, c.first, why)) << why.toStdString();
        m_doc.EndEditGroup();
        EXPECT_EQ(m_doc.GetUndoName(), QStringLiteral("小節削除"));
        const std::vector<uint8_t> after = Written(song);
        // Every case must change the file, or undo would prove nothing.
        ASSERT_NE(after, before);
        ASSERT_TRUE(m_doc.Undo(why)) << why.toStdString();
        const std::vector<uint8_t> undone = Written(song);
        ASSERT_EQ(undone.size(), before.size());
        const auto diff = std::mismatch(undone.begin(), undone.end(), before.begin());
        EXPECT_EQ(diff.first, undone.end()) << "at " << (diff.first - undone.begin());
        EXPECT_EQ(song.GetTimeSigMap().GetEntries(), entries);
        EXPECT_EQ(song.GetPool().GetLiveCount(), live);
        EXPECT_FALSE(m_doc.IsModified());
        ASSERT_TRUE(m_doc.Redo(why)) << why.toStdString();
        EXPECT_EQ(Written(song), after);
    }
}

TEST_F(UndoDocTest, AnUndoThatCannotWriteATrackFileChangesNothingAndSaysWhy) {
    CSong& song = m_doc.GetSong();
    const std::vector<uint8_t> full = Written(song);
    QString why;
    // Every track is left empty, so a file on a full disk still reads right.
    ASSERT_TRUE(m_doc.DeleteMeasures(0, 20, why));
    m_doc.EndEditGroup();
    const std::vector<uint8_t> empty = Written(song);
    const std::filesystem::path file = Track(2).GetFilePath();
    ASSERT_FALSE(Track(2).IsOpen());
    std::filesystem::remove(file);
    // Track 2's file becomes a link to /dev/full, where every write fails for lack of space.
    std::filesystem::create_symlink("/dev/full", file);
    // Two attempts show that a failed undo changes nothing: position, step name, song bytes and
    // flag all stay.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(m_doc.Undo(why));
        EXPECT_EQ(why, QStringLiteral("トラックのファイルを書けないので、元に戻せません。"));
        EXPECT_EQ(m_doc.GetHistory().GetPosition(), 1u);
        EXPECT_EQ(m_doc.GetUndoName(), QStringLiteral("小節削除"));
        EXPECT_EQ(Written(song), empty);
        EXPECT_TRUE(m_doc.IsModified());
    }
    std::filesystem::remove(file);
    // An empty regular file in the link's place lets the undo write, and the full song comes back
    // unmodified.
    std::ofstream(file).close(); // the disk has room again
    ASSERT_TRUE(m_doc.Undo(why)) << why.toStdString();
    EXPECT_EQ(Written(song), full);
    EXPECT_FALSE(m_doc.IsModified());
}

} // namespace
