#include "recovery/SongSnapshot.h"

#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "model/ModelTestUtil.h"
#include "smf/CMemoryByteSink.h"
#include "smf/CSmfWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace testutil;

std::vector<uint8_t> Written(CSong& song) {
    CMemoryByteSink sink;
    CSmfWriter writer(sink, song);
    EXPECT_TRUE(writer.Write()) << writer.GetError();
    return sink.GetBytes();
}

// A song with a title, a sysex in the pool, a closed and an open track.
struct TwoTrackSong {
    CSong song;
    TwoTrackSong() {
        song.New();
        song.GetTrack(0)->SetName("Title");
        Fill(song.GetTrack(1), {Note(0, 60, 240), Control(480, 7, 100)}, 960);
        Fill(song.GetTrack(2), {Note(0, 64, 120), Note(240, 67, 120)}, 960);
        CMidiEvent sysex;
        sysex.time = 10;
        sysex.status = 0xF0;
        const uint8_t bytes[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
        sysex.SetData(bytes, song);
        Fill(song.GetTrack(3), {sysex}, 960);
    }
};

TEST(SongSnapshot, WritesTheSongAsItWasWhateverTheLiveSongDoesAfterwards) {
    TwoTrackSong live;
    CSong& song = live.song;
    // Track 2 is open with an edit its file does not have yet.
    CTrack* open = song.GetTrack(2);
    open->Open();
    ASSERT_TRUE(open->Load());
    open->GetEvent(0).data2 = 11;
    open->SetChanged();
    const std::vector<uint8_t> before = Written(song);

    std::string why;
    std::unique_ptr<CSong> copy = SongSnapshot::Take(song, why);
    ASSERT_TRUE(copy) << why;
    EXPECT_NE(copy->GetTempDir(), song.GetTempDir());

    // The user goes on: a closed track is rewritten (its file saved anew),
    // the open one changes in memory, a track goes, the title changes.
    {
        CTrackGuard g(song.GetTrack(1));
        g->GetEvent(0).data2 = 1;
        g->InsertEvent(Note(700, 72, 10), -1);
        g.SetChanged();
    }
    open->GetEvent(1).data1 = 40;
    song.GetTrack(0)->SetName("Other");
    song.DeleteTrack(3);
    EXPECT_NE(Written(song), before);

    EXPECT_EQ(Written(*copy), before);
    open->Save();
    open->Close();
}

TEST(SongSnapshot, TheCopyLeavesNothingBehindAndTheLiveSongKeepsItsFiles) {
    TwoTrackSong live;
    const std::vector<uint8_t> before = Written(live.song);
    std::filesystem::path copyDir;
    {
        std::string why;
        std::unique_ptr<CSong> copy = SongSnapshot::Take(live.song, why);
        ASSERT_TRUE(copy) << why;
        copyDir = copy->GetTempDir();
        EXPECT_TRUE(std::filesystem::is_directory(copyDir));
    }
    EXPECT_FALSE(std::filesystem::exists(copyDir));
    EXPECT_EQ(Written(live.song), before);
}

} // namespace
