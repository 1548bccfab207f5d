#include "ModelTestUtil.h"

#include "model/CDataPool.h"
#include "model/CUndoHistory.h"
#include "model/ITrackEdits.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using testutil::Note;

class UndoHistoryTest : public ::testing::Test {
protected:
    UndoHistoryTest() {
        m_song.New();
        testutil::Fill(m_song.GetTrack(1), {Note(0, 60, 10), Note(480, 62, 10), Note(960, 64, 10)},
                       1920);
    }

    // A step that deletes the first event of track 1.
    UndoStep DeleteFirst() {
        CTrackGuard g(m_song.GetTrack(1));
        UndoStep step;
        step.name = "削除";
        UndoTrackChange c = RecordBefore(*g, 0, 1);
        TrackEdits::Delete(*g, 0);
        RecordAfter(c, *g, 0);
        step.changes.push_back(std::move(c));
        g.SetChanged();
        return step;
    }

    CSong m_song;
};

TEST_F(UndoHistoryTest, PoolDataTravelsAsBytesAndComesBackAfterItWasFreed) {
    CTrackGuard g(m_song.GetTrack(1));
    CMidiEvent sysex;
    sysex.Init(0xF0, m_song);
    sysex.time = 1000;
    const std::vector<uint8_t> oldBytes{1, 2, 3, 4, 5, 6, 0xF7};
    ASSERT_TRUE(sysex.SetData(oldBytes, m_song));
    g->InsertEvent(sysex, -1);
    const std::size_t at = g->GetCount() - 1;

    // A window replaces the data on a copy: the old entry is freed before the
    // change is recorded, and only the freed bytes remember it.
    FreedPoolData freed;
    m_song.GetPool().SetRemoveHook(
        [&](uint32_t i, std::span<const uint8_t> b) { freed.try_emplace(i, b.begin(), b.end()); });
    CMidiEvent copy = g->GetEvent(at);
    ASSERT_TRUE(copy.SetData(std::vector<uint8_t>{9, 9, 9, 9, 9, 9, 9, 0xF7}, m_song));
    UndoTrackChange c = RecordBefore(*g, at, 1, &freed);
    TrackEdits::Change(*g, at, copy);
    RecordAfter(c, *g, 1);
    m_song.GetPool().SetRemoveHook({});
    const std::size_t live = m_song.GetPool().GetLiveCount();
    UndoStep step;
    step.changes.push_back(std::move(c));
    g.SetChanged();
    g.Release();

    std::string why;
    std::vector<uint8_t> bytes;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(ApplyUndoStep(m_song, step, true, why, nullptr)) << why;
        CTrackGuard r(m_song.GetTrack(1));
        ASSERT_TRUE(r->GetEvent(at).GetData(bytes, m_song));
        EXPECT_EQ(bytes, oldBytes);
        r.Release();
        ASSERT_TRUE(ApplyUndoStep(m_song, step, false, why, nullptr)) << why;
        CTrackGuard s(m_song.GetTrack(1));
        ASSERT_TRUE(s->GetEvent(at).GetData(bytes, m_song));
        EXPECT_EQ(bytes.front(), 9);
    }
    // Undo and redo leave no entry behind.
    EXPECT_EQ(m_song.GetPool().GetLiveCount(), live);
}

TEST_F(UndoHistoryTest, AStepThatDoesNotFitChangesNothing) {
    UndoStep step = DeleteFirst();
    // Two runs on the track; the second points past its end, so the first,
    // already applied, is taken back.
    UndoTrackChange bad;
    bad.track = 1;
    bad.undo.first = 100;
    bad.redo.first = 100;
    step.changes.insert(step.changes.begin(), bad);
    const std::vector<uint32_t> before = testutil::Times(m_song.GetTrack(1));
    std::string why;
    EXPECT_FALSE(ApplyUndoStep(m_song, step, true, why, nullptr));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(testutil::Times(m_song.GetTrack(1)), before);
}

TEST_F(UndoHistoryTest, ATrackListStepThatDoesNotFitChangesNothing) {
    // New() gives 17 tracks; track 1 holds events, track 2 none.
    const struct {
        int index;
        bool insert, undo;
    } cases[] = {
        {40, true, true},  // takes out a track that is not there
        {1, true, true},   // takes out a track that still holds events
        {30, false, true}, // brings a track back past the end
        {-1, false, false},
    };
    const std::vector<uint32_t> before = testutil::Times(m_song.GetTrack(1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        UndoStep step;
        step.trackList = UndoStep::TrackList{c.index, c.insert, {}};
        std::string why;
        EXPECT_FALSE(ApplyUndoStep(m_song, step, c.undo, why, nullptr));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(m_song.GetTrackCount(), 17u);
        EXPECT_EQ(testutil::Times(m_song.GetTrack(1)), before);
    }
    // The track comes back, but its run does not fit it: it goes again.
    UndoStep step;
    step.trackList = UndoStep::TrackList{2, false, {}};
    UndoTrackChange run;
    run.track = 2;
    run.undo.first = 100;
    step.changes.push_back(run);
    CTrack* second = m_song.GetTrack(2);
    std::string why;
    EXPECT_FALSE(ApplyUndoStep(m_song, step, true, why, nullptr));
    EXPECT_EQ(m_song.GetTrackCount(), 17u);
    EXPECT_EQ(m_song.GetTrack(2), second);
    // Nor does a run on another track.
    step.changes.front().track = 3;
    EXPECT_FALSE(ApplyUndoStep(m_song, step, true, why, nullptr));
    EXPECT_EQ(m_song.GetTrackCount(), 17u);
}

TEST_F(UndoHistoryTest, SavePointDepthAndRedoBranch) {
    CUndoHistory h;
    h.SetLimits(3, CUndoHistory::kDefaultBudget);
    std::string why;
    EXPECT_TRUE(h.IsAtSavePoint());
    h.Push(DeleteFirst());
    EXPECT_FALSE(h.IsAtSavePoint());
    ASSERT_TRUE(h.Undo(m_song, why));
    EXPECT_TRUE(h.IsAtSavePoint());
    EXPECT_EQ(h.GetRedoName(), "削除");
    ASSERT_TRUE(h.Redo(m_song, why));
    h.MarkSaved();
    ASSERT_TRUE(h.Undo(m_song, why));
    // A new step after an undo drops the redo branch, and the save point
    // in it can no longer be reached.
    h.Push(DeleteFirst());
    EXPECT_FALSE(h.CanRedo());
    EXPECT_FALSE(h.IsAtSavePoint());
    ASSERT_TRUE(h.Undo(m_song, why));
    EXPECT_FALSE(h.IsAtSavePoint());
    ASSERT_TRUE(h.Redo(m_song, why));
    // Depth 3: the oldest step goes, and what it deleted stays deleted.
    h.Push(DeleteFirst());
    h.Push(DeleteFirst());
    EXPECT_TRUE(testutil::Times(m_song.GetTrack(1)).empty());
    h.Push(DeleteFirst()); // deletes nothing
    EXPECT_EQ(h.GetCount(), 3u);
    while (h.CanUndo())
        ASSERT_TRUE(h.Undo(m_song, why)) << why;
    EXPECT_EQ(testutil::Times(m_song.GetTrack(1)), (std::vector<uint32_t>{480, 960}));
    EXPECT_FALSE(h.Undo(m_song, why));
}

TEST_F(UndoHistoryTest, BudgetDropsOldStepsAndAStepOverItClearsAll) {
    CUndoHistory h;
    UndoStep first = DeleteFirst();
    const std::size_t size = first.GetBytes();
    h.SetLimits(100, size * 2 + size / 2);
    EXPECT_EQ(h.Push(std::move(first)), 0u);
    EXPECT_EQ(h.Push(DeleteFirst()), 0u);
    EXPECT_EQ(h.Push(DeleteFirst()), 1u);
    EXPECT_EQ(h.GetCount(), 2u);
    EXPECT_LE(h.GetBytes(), size * 2 + size / 2);
    h.SetLimits(100, 10);
    EXPECT_EQ(h.Push(DeleteFirst()), 2u);
    EXPECT_EQ(h.GetCount(), 0u);
    EXPECT_FALSE(h.IsAtSavePoint());
}

// The summary as stored: the count and the records.
std::pair<int32_t, std::vector<uint8_t>> Summary(const CTrack& t) {
    const auto bytes = t.GetSong().GetPool().View(t.GetSummaryIndex());
    return {t.GetSummaryLength(), {bytes.begin(), bytes.end()}};
}

// After each edit, and after its undo and redo, the summary of the track
// held open (as an event list window holds it) is the full rebuild's.
TEST_F(UndoHistoryTest, SummaryUpdatedAfterAnEditEqualsTheFullRebuild) {
    using testutil::Control;
    // 4/4 at 480: measures of 1920 ticks. Measure 2 is empty, measure 3
    // holds a lone bend, the end lies in measure 4.
    const auto bend = testutil::Event(5760, 0xE0, 0, 64);
    const std::initializer_list<CMidiEvent> events{
        Note(0, 60, 10),   Note(480, 62, 10), Control(1920, 7, 100), Note(2400, 64, 10), bend,
        Note(7680, 67, 10)};
    using Edit = std::function<void(CTrack&, UndoTrackChange&)>;
    const auto change = [](std::size_t i, CMidiEvent e) {
        return [=](CTrack& t, UndoTrackChange& c) {
            c = RecordBefore(t, i, 1);
            TrackEdits::Change(t, i, e);
            RecordAfter(c, t, 1);
        };
    };
    const auto replace = [](std::size_t first, std::size_t count, std::vector<CMidiEvent> with,
                            std::optional<uint32_t> end = std::nullopt) {
        return [=](CTrack& t, UndoTrackChange& c) {
            c = RecordBefore(t, first, count);
            TrackEdits::ReplaceRange(t, first, count, with, end);
            RecordAfter(c, t, with.size());
        };
    };
    const struct {
        const char* name;
        Edit edit;
        bool redoable = true;
    } cases[] = {
        {"a field inside a measure", change(1, Note(480, 62, 10, 5))},
        {"a kind inside a measure", change(1, testutil::Event(480, 0xC0, 3))},
        {"a run across a measure boundary",
         replace(1, 2, {testutil::Event(1800, 0xD0, 9), Note(2000, 61, 10)})},
        {"the last event of a measure removed", replace(4, 1, {})},
        {"an event added to an empty measure", replace(4, 0, {Control(4000, 10, 1)})},
        {"an event appended past the end", replace(6, 0, {Control(9999, 11, 2)})},
        {"the end moved back with the last event", replace(5, 1, {}, 3000)},
        {"the end moved back before events",
         [](CTrack& t, UndoTrackChange& c) {
             CTrackEdit e;
             e.Reset(t, 0, 1);
             e.events = {Note(0, 59, 10)};
             e.endTime = 3000;
             c = RecordBefore(t, e.first, e.removeCount);
             ASSERT_TRUE(e.Apply(t));
             RecordAfter(c, t, e.events.size(), e.shift);
         }},
        {"the last event before the end removed", replace(5, 1, {})},
        // The history cannot redo a run that leaves its neighbours' order.
        {"a time out of order", change(0, Note(3000, 60, 10)), false},
        {"with a shift",
         [](CTrack& t, UndoTrackChange& c) {
             CTrackEdit e;
             e.Reset(t, 1, 2);
             e.events = {Note(500, 50, 10)};
             e.shift = 1920;
             e.endTime = t.GetEndTime() + 1920;
             c = RecordBefore(t, e.first, e.removeCount);
             ASSERT_TRUE(e.Apply(t));
             RecordAfter(c, t, e.events.size(), e.shift);
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        m_song.New();
        testutil::Fill(m_song.GetTrack(1), events, 8000);
        CTrackGuard open(m_song.GetTrack(1));
        const auto matchesFullRebuild = [&](const char* when) {
            const auto updated = Summary(*open);
            open->RebuildCache(false);
            EXPECT_EQ(updated, Summary(*open)) << when;
        };
        UndoStep step;
        step.changes.emplace_back();
        test.edit(*open, step.changes.back());
        TouchAfterChange(*open, step.changes.back());
        matchesFullRebuild("after the edit");
        std::string why;
        ASSERT_TRUE(ApplyUndoStep(m_song, step, true, why, nullptr)) << why;
        matchesFullRebuild("after undo");
        if (!test.redoable)
            continue;
        ASSERT_TRUE(ApplyUndoStep(m_song, step, false, why, nullptr)) << why;
        matchesFullRebuild("after redo");
    }
}

} // namespace
