/*
 * Checks that CUndoHistory stores a step's run in a file in the song's work folder once it is
 * large enough, and keeps small runs, or runs whose file cannot be written, in memory. Whole-song
 * SMF bytes from Written serve as the measure of state: undo must bring back the bytes from before
 * the step and redo the bytes from after it. A spill file that is removed, cut short or altered
 * makes the undo or redo fail with a message, leaving the history position and the song unchanged.
 */
#include "ModelTestUtil.h"

#include "model/CDataPool.h"
#include "model/CTrackEdit.h"
#include "model/CUndoHistory.h"
#include "model/CUndoSpill.h"
#include "model/ITrackEdits.h"
#include "smf/CMemoryByteSink.h"
#include "smf/CSmfWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// Undo runs over the spill threshold live in the song's work folder.
namespace {

namespace fs = std::filesystem;

// Writes the whole song as SMF into memory, so equal bytes mean equal song contents.
std::vector<uint8_t> Written(CSong& song) {
    CMemoryByteSink sink;
    CSmfWriter writer(sink, song);
    EXPECT_TRUE(writer.Write());
    return sink.TakeBytes();
}

class UndoSpillTest : public ::testing::Test {
protected:
    // Enough events that a change of all of them passes the threshold, with
    // system-exclusive blocks among them so pool data travels too.
    static constexpr int kEvents = 60000;

    UndoSpillTest() { Fill(); }

    void Fill() {
        m_song.New();
        CTrackGuard g(m_song.GetTrack(1));
        for (int i = 0; i < kEvents; ++i) {
            const auto time = static_cast<uint32_t>(i * 10);
            // 60000 / 50 gives 1200 sysex blocks, and i % 128 makes their bytes differ.
            if (i % 50 == 7) {
                CMidiEvent e;
                e.Init(0xF0, m_song);
                e.time = time;
                const std::vector<uint8_t> bytes{0x41, static_cast<uint8_t>(i % 128), 0xF7};
                EXPECT_TRUE(e.SetData(bytes, m_song));
                g->InsertEvent(e, -1);
            } else {
                // Velocities run from 1 to 100, so the later increment never passes 127.
                g->InsertEvent(testutil::Note(time, 40 + i % 40, 5, 1 + i % 100), -1);
            }
        }
        g->SetEndTime(kEvents * 10);
        g.SetChanged();
    }

    // Every other note one louder, and every block's data changed, as one
    // step over the whole track.
    UndoStep LouderStep() {
        CTrackGuard g(m_song.GetTrack(1));
        CTrackEdit edit;
        // The edit covers every event of the track, so removeCount equals the count.
        edit.Reset(*g, 0, g->GetCount());
        for (std::size_t i = 0; i < g->GetCount(); ++i) {
            CMidiEvent e = g->GetEvent(i);
            if (e.status == 0xF0) {
                // The new data belongs to the event about to be pushed, at offset
                // dataBytes.size(), 3 bytes long.
                edit.newData.push_back({edit.events.size(), edit.dataBytes.size(), 3});
                edit.dataBytes.insert(edit.dataBytes.end(), {0x42, 0x01, 0xF7});
                e.value = 0;
            } else if (i % 2 == 0) {
                ++e.data2;
            }
            edit.events.push_back(e);
        }
        UndoStep step;
        step.name = "音量修正";
        // The before-state is recorded before Apply and the after-state after it, with the count
        // of new events. The history decides whether to spill when the step is pushed.
        step.changes.push_back(RecordBefore(*g, edit.first, edit.removeCount));
        EXPECT_TRUE(edit.Apply(*g));
        RecordAfter(step.changes.back(), *g, edit.events.size());
        g.SetChanged();
        return step;
    }

    CSong m_song;
};

TEST_F(UndoSpillTest, AHugeStepKeepsItsRunsInAFileAndUndoesByteForByte) {
    const std::vector<uint8_t> before = Written(m_song);
    CUndoHistory history;
    history.Push(LouderStep());
    const std::vector<uint8_t> after = Written(m_song);
    ASSERT_NE(before, after);

    const UndoTrackChange& c = history.PeekUndo().changes.front();
    ASSERT_TRUE(c.spill);
    EXPECT_TRUE(c.undo.events.empty() && c.redo.events.empty() && c.undo.dataBytes.empty());
    // The events have moved to the file, so the change itself keeps less than 1 KiB.
    EXPECT_LT(c.GetMemoryBytes(), 1024u);
    // One copy of the run and the changed events of the other side.
    const std::size_t run = kEvents * sizeof(CMidiEvent);
    EXPECT_GT(c.GetFileBytes(), run);
    EXPECT_LT(c.GetFileBytes(), 2 * run);
    // The budget counts the file too.
    EXPECT_GE(history.GetBytes(), c.GetFileBytes());
    const fs::path file = c.spill->GetPath();
    EXPECT_EQ(file.parent_path(), m_song.GetTempDir());
    EXPECT_EQ(fs::file_size(file), c.GetFileBytes());

    const std::size_t live = m_song.GetPool().GetLiveCount();
    std::string why;
    // Two rounds check that the same file can be read again after each use.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(history.Undo(m_song, why)) << why;
        EXPECT_EQ(Written(m_song), before);
        ASSERT_TRUE(history.Redo(m_song, why)) << why;
        EXPECT_EQ(Written(m_song), after);
    }
    // Undoing and redoing frees as many pool entries as it creates.
    EXPECT_EQ(m_song.GetPool().GetLiveCount(), live);

    history.Clear();
    // Clearing the history deletes the spill file.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(UndoSpillTest, ASmallRunStaysInMemory) {
    CTrackGuard g(m_song.GetTrack(1));
    // 100 events stay under the threshold, so no file is made and the run stays in the change.
    UndoTrackChange c = RecordBefore(*g, 0, 100);
    RecordAfter(c, *g, 100);
    EXPECT_FALSE(c.spill);
    EXPECT_EQ(c.undo.events.size(), 100u);
    EXPECT_EQ(c.GetFileBytes(), 0u);
}

TEST_F(UndoSpillTest, ARunThatCannotBeWrittenStaysInMemoryAndStillUndoes) {
    const std::vector<uint8_t> before = Written(m_song);
    UndoStep step;
    {
        CTrackGuard g(m_song.GetTrack(1));
        step.changes.push_back(RecordBefore(*g, 0, 10));
        // Deletes one of the ten recorded events, so the after-run holds 9.
        TrackEdits::Delete(*g, 3);
        RecordAfter(step.changes.back(), *g, 9);
        g.SetChanged();
    }
    UndoTrackChange& c = step.changes.front();
    // The folder does not exist, so the write fails and the events stay in memory.
    EXPECT_FALSE(c.Spill(m_song.GetTempDir() / "missing", 0));
    EXPECT_FALSE(c.spill);
    EXPECT_EQ(c.undo.events.size(), 10u);
    std::string why;
    ASSERT_TRUE(ApplyUndoStep(m_song, step, true, why, nullptr)) << why;
    EXPECT_EQ(Written(m_song), before);
}

TEST_F(UndoSpillTest, ADamagedFileRefusesTheUndoAndChangesNothing) {
    const struct {
        const char* name;
        void (*damage)(const fs::path&);
    } cases[] = {
        {"removed", [](const fs::path& p) { fs::remove(p); }},
        {"cut short", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) - 1); }},
        {"one byte changed",
         [](const fs::path& p) {
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             // Flips one bit of the byte at offset 1000.
             f.seekg(1000);
             const char b = static_cast<char>(f.get() ^ 0x10);
             f.seekp(1000);
             f.put(b);
         }},
    };
    for (const auto& test : cases) {
        for (const bool undo : {true, false}) {
            SCOPED_TRACE(std::string(test.name) + (undo ? ", undo" : ", redo"));
            // Rebuilds the song so that each case starts from the same track.
            Fill();
            CUndoHistory history;
            history.Push(LouderStep());
            std::string why;
            if (!undo) {
                // For the redo case the step is undone first, so its file is the redo side's.
                ASSERT_TRUE(history.Undo(m_song, why)) << why;
            }
            const std::vector<uint8_t> song = Written(m_song);
            // Recorded so a refused step can be shown to leave the position where it was.
            const std::size_t position = history.GetPosition();
            const UndoStep& step = undo ? history.PeekUndo() : history.PeekRedo();
            test.damage(step.changes.front().spill->GetPath());

            EXPECT_FALSE(undo ? history.Undo(m_song, why) : history.Redo(m_song, why));
            EXPECT_TRUE(why.starts_with(undo ? "元に戻すためのデータを読めません。"
                                             : "やり直すためのデータを読めません。"))
                << why;
            EXPECT_EQ(history.GetPosition(), position);
            EXPECT_EQ(Written(m_song), song);
        }
    }
}

} // namespace
