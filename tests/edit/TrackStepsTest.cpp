/*
 * Exercises TrackSteps, whose static functions step one track setting up or down per click and
 * clamp a dragged selection end onto tracks and measures. Each check feeds a value and a direction
 * and compares the result, so the tables also spell out where each setting wraps and where it
 * clamps.
 */
#include "edit/TrackSteps.h"

#include "layout/SheetLayout.h"
#include "model/CTrack.h"

#include <gtest/gtest.h>

namespace {

TEST(TrackSteps, ClickStepsAndTheirEdges) {
    struct PortCase {
        uint8_t from;
        bool up;
        uint8_t to;
    };
    // Port 0x80 sits just below 0: from it, up gives 0 and down stays put. From 0, down gives
    // 0x80. 0xFF stays put going down, and 127 stays at 127 going up.
    const PortCase ports[] = {
        {0x80, true, 0},  {0, false, 0x80}, {0x80, false, 0x80}, {0xFF, false, 0xFF},
        {126, true, 127}, {127, true, 127}, {5, false, 4},       {0, true, 1},
    };
    for (const PortCase& c : ports)
        EXPECT_EQ(TrackSteps::Port(c.from, c.up), c.to) << int(c.from) << (c.up ? " up" : " down");

    // Channels wrap from 15 to 0 and from 0 to 15 in both directions, unlike ports.
    EXPECT_EQ(TrackSteps::Channel(15, true), 0);
    EXPECT_EQ(TrackSteps::Channel(0, false), 15);
    EXPECT_EQ(TrackSteps::Channel(4, true), 5);

    // Play mode cycles Play, Solo, Mute going up and runs in the reverse order going down.
    EXPECT_EQ(TrackSteps::PlayMode(CTrack::kPlay, true), CTrack::kSolo);
    EXPECT_EQ(TrackSteps::PlayMode(CTrack::kSolo, true), CTrack::kMute);
    EXPECT_EQ(TrackSteps::PlayMode(CTrack::kMute, true), CTrack::kPlay);
    EXPECT_EQ(TrackSteps::PlayMode(CTrack::kPlay, false), CTrack::kMute);
    EXPECT_EQ(TrackSteps::PlayMode(CTrack::kMute, false), CTrack::kSolo);
    EXPECT_EQ(TrackSteps::PlayMode(CTrack::kSolo, false), CTrack::kPlay);

    // Key shift clamps to -36 through 36.
    EXPECT_EQ(TrackSteps::KeyShift(35, true), 36);
    EXPECT_EQ(TrackSteps::KeyShift(36, true), 36);
    EXPECT_EQ(TrackSteps::KeyShift(-36, false), -36);
    EXPECT_EQ(TrackSteps::KeyShift(0, false), -1);
    // A shift a file brought from outside the range only moves back into it.
    EXPECT_EQ(TrackSteps::KeyShift(50, true), 50);
    EXPECT_EQ(TrackSteps::KeyShift(50, false), 49);
}

TEST(TrackSteps, StepChangesOnlyTheClickedValue) {
    const TrackSettings s{0x80, 3, CTrack::kPlay, 0};
    EXPECT_EQ(TrackSteps::Step(s, kCellPort, true), (TrackSettings{0, 3, CTrack::kPlay, 0}));
    EXPECT_EQ(TrackSteps::Step(s, kCellChannel, false), (TrackSettings{0x80, 2, CTrack::kPlay, 0}));
    EXPECT_EQ(TrackSteps::Step(s, kCellPlayMode, true), (TrackSettings{0x80, 3, CTrack::kSolo, 0}));
    EXPECT_EQ(TrackSteps::Step(s, kCellKeyShift, false),
              (TrackSettings{0x80, 3, CTrack::kPlay, -1}));
    // Cells that hold no value leave the settings unchanged.
    for (int kind : {kCellTrackNumber, kCellTrackName, kCellMeasure, kCellBelowTracks})
        EXPECT_EQ(TrackSteps::Step(s, kind, true), s) << kind;
}

TEST(TrackSteps, DraggedSelectionEndStaysOnTracksAndMeasures) {
    const SheetSelection start{3, 3, 4, 4};
    // The end's track and measure come from the hit, here 5 and 9, while the start's 3 and 4 stay.
    const SheetSelection over = TrackSteps::Extend(start, {kCellMeasure, 1, 2, 5, 9});
    EXPECT_EQ(over, (SheetSelection{3, 5, 4, 9}));
    // Below the last track, above the grid or left of it: track 1, measure 0.
    EXPECT_EQ(TrackSteps::Extend(start, {kCellBelowTracks, 6, 1, -1, 7}),
              (SheetSelection{3, 1, 4, 7}));
    EXPECT_EQ(TrackSteps::Extend(start, {kCellTrackName, 0, -1, 2, -1}),
              (SheetSelection{3, 2, 4, 0}));
    EXPECT_EQ(TrackSteps::Extend(start, {kCellRuler, -1, 3, -1, 8}), (SheetSelection{3, 1, 4, 8}));
}

} // namespace
