#include "MidiTestUtil.h"

#include "model/ModelTestUtil.h"

#include "midi/CMidiDevList.h"
#include "midi/CMidiInput.h"
#include "midi/CPlayTimeMap.h"
#include "midi/CPlayer.h"
#include "midi/MidiDeviceSettings.h"

#include <gtest/gtest.h>

using namespace miditest;
using namespace testutil;

namespace {

TEST(PlayTimeMap, TickAtInvertsDueOfTickAndRoundsToTheNearestTick) {
    // 480 ticks per quarter; play-list time = song tick - 900 (a preroll of
    // 60 ticks before the start tick 960), tempo changes inside the preroll
    // and after the start, one of them 0 (ignored, as the player ignores it).
    const std::vector<CPlayTimeMap::Tempo> tempos{
        {10, 400'000}, {500, 0}, {1000, 250'000}, {1000, 300'000}, {3000, 468'750}};
    const CPlayTimeMap map(tempos, 7'000'000, 480, 900, 960);
    for (uint32_t tick = 960; tick < 10'000; tick += 7) {
        const int64_t due = map.DueOfTick(tick);
        EXPECT_EQ(map.TickAt(due), tick) << tick;
        // Stamps between two ticks go to the nearer one.
        const int64_t next = map.DueOfTick(tick + 1);
        const int64_t quarter = (next - due) / 4;
        EXPECT_EQ(map.TickAt(due + quarter), tick) << tick;
        EXPECT_EQ(map.TickAt(next - quarter), tick + 1) << tick;
    }
    EXPECT_EQ(map.TickAt(0), 960u); // during a count-in: the start
    EXPECT_EQ(map.TempoAtTick(960), 400'000u);
    EXPECT_EQ(map.TempoAtTick(1900), 300'000u);
    // Far past the end the last tempo goes on, and times stop at the last tick.
    EXPECT_EQ(map.TickAt(INT64_MAX / 2), UINT32_MAX);
}

class Recording : public VirtualMidiTest {
protected:
    void SetUp() override {
        VirtualMidiTest::SetUp();
        song.New();
        settings.nameOut = "Virtual Out 1";
        settings.nameIn = "Virtual In 1";
    }
    std::unique_ptr<CPlayer> Make(uint32_t startTick) {
        auto c = std::make_unique<CManualPlayClock>(now);
        clock = c.get();
        auto p = std::make_unique<CPlayer>(song, startTick, std::move(c));
        p->GetPortMap().Build(settings, CMidiDevList());
        EXPECT_GT(p->GetPortMap().Open(), 0);
        p->SetNotify([this](const PlayNotice& n) { notices.push_back(n); });
        return p;
    }
    CSong song;
    MidiDeviceSettings settings;
    CManualPlayClock* clock = nullptr;
    std::vector<PlayNotice> notices;
};

TEST_F(Recording, TheMapPlacesEverySentEventOnItsTickFromALaterStart) {
    Fill(song.GetTrack(0),
         {Tempo(song, 0, 600'000), Tempo(song, 1000, 350'000), Tempo(song, 2500, 468'750)});
    Fill(song.GetTrack(1), {Control(10, 7, 1), Note(1920, 60, 10), Note(2000, 61, 10),
                            Note(2600, 62, 10), Note(9999, 63, 10)});
    auto p = Make(1920);
    ASSERT_TRUE(p->Start());
    clock->AdvanceTo(now + 60'000'000);
    const CPlayTimeMap& map = p->GetTimeMap();
    std::vector<uint32_t> ticks;
    for (const auto& m : Sent())
        if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0) {
            EXPECT_EQ(map.DueOfTick(map.TickAt(m.time)), m.time);
            ticks.push_back(map.TickAt(m.time));
        }
    EXPECT_EQ(ticks, (std::vector<uint32_t>{1920, 2000, 2600, 9999}));
}

TEST_F(Recording, CountInAndBeatClicksFollowSignaturesAndTempo) {
    // 3/4 from measure 1 (tick 1920), 100 BPM from tick 2400.
    ASSERT_GE(song.GetTimeSigMap().SetEntry({0, 1, 3, 2, 24, 8}, false), 0);
    song.GetTimeSigMap().Recompute(false);
    Fill(song.GetTrack(0), {Tempo(song, 2400, 600'000)});
    MetronomeSound sound;
    sound.device = "Virtual Out 2";
    auto p = Make(1920);
    p->SetEndless(true);
    std::string error;
    ASSERT_TRUE(p->SetMetronome(sound, 1, true, error)) << error;
    const int64_t started = now;
    ASSERT_TRUE(p->Start());
    clock->AdvanceTo(now + 5'000'000);
    const int64_t startDue = p->GetTimeMap().GetStartDue();
    EXPECT_GE(startDue - 3 * 500'000, started + CPlayer::kCountInLeadMicros);
    std::vector<std::pair<int64_t, int>> clicks; // (time from the start, note)
    for (const auto& m : Sent("Virtual Out 2"))
        if (m.bytes[0] == 0x99)
            clicks.emplace_back(m.time - startDue, m.bytes[1]);
    ASSERT_GE(clicks.size(), 9u);
    const std::vector<std::pair<int64_t, int>> expected{
        {-1'500'000, 76}, {-1'000'000, 77}, {-500'000, 77},  // one 3/4 measure of count-in
        {0, 76},          {500'000, 77},    {1'100'000, 77}, // 100 BPM from its second beat
        {1'700'000, 76},  {2'300'000, 77},  {2'900'000, 77}};
    EXPECT_EQ(std::vector(clicks.begin(), clicks.begin() + 9), expected);
    // Recording runs past the song's end: no end notice ever comes.
    clock->AdvanceTo(now + 60'000'000);
    for (const auto& n : notices)
        EXPECT_FALSE(n.ended);
    p->Stop();
    EXPECT_EQ(Virtual().GetOpenCount("Virtual Out 2"), 1); // until the player goes
    p.reset();
    EXPECT_EQ(Virtual().GetOpenCount("Virtual Out 2"), 0);
}

TEST_F(Recording, AnEmptySongStillStartsATakeButNotAPlayback) {
    auto plain = Make(0);
    EXPECT_FALSE(plain->Start());
    auto take = Make(480);
    take->SetEndless(true);
    EXPECT_TRUE(take->Start());
    EXPECT_EQ(take->GetTimeMap().TickAt(take->GetTimeMap().GetStartDue() + 500'000), 960u);
}

TEST_F(Recording, AMetronomeOutputThatCannotOpenIsRefusedWithItsName) {
    MetronomeSound sound;
    sound.device = "Nowhere";
    auto p = Make(0);
    std::string error;
    EXPECT_FALSE(p->SetMetronome(sound, 1, false, error));
    EXPECT_NE(error.find("Nowhere"), std::string::npos);
}

} // namespace
