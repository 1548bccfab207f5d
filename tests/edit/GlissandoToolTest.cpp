/*
 * Tests how AddGlissando writes a glissando into track 1 of a new song, and how
 * Glissando::GetNotes chooses its pitches. The cases cover chromatic and scale runs, onsets spread
 * so that either the last note starts at the end tick or the last release lands on it, and pitches
 * outside 0..127 being dropped while keeping their time slots. They also cover refusals that give
 * a reason, and clearing existing events first. SetUp resets the song, and Events copies track 1
 * under a CTrackGuard so tests can compare plain vectors.
 */
#include "model/ModelTestUtil.h"

#include "edit/GlissandoTool.h"

#include <gtest/gtest.h>

using namespace testutil;

namespace {

// Letter indices count from C and serve both as start and end letters and as keySignature
// subscripts.
constexpr int C = 0, E = 2, F = 3, G = 4, A = 5, B = 6;

class GlissandoToolTest : public ::testing::Test {
protected:
    void SetUp() override { song.New(); }
    // C4 to C5 covers 13 semitones inclusive (60..72) over ticks 0..1920 of track 1.
    Glissando Chromatic(bool releaseAtEnd) {
        Glissando g;
        g.track = 1;
        g.start = 0;
        g.end = 1920;
        g.chromatic = true;
        g.startLetter = C;
        g.startOctave = 4;
        g.endLetter = C;
        g.endOctave = 5;
        g.releaseAtEnd = releaseAtEnd;
        return g;
    }
    std::vector<CMidiEvent> Events() {
        CTrackGuard g(song.GetTrack(1));
        return {g->GetEvents().begin(), g->GetEvents().end()};
    }
    CSong song;
};

TEST_F(GlissandoToolTest, ChromaticWithTheLastOnsetAtTheEnd) {
    std::string why;
    ASSERT_TRUE(AddGlissando(song, Chromatic(false), &why).Changed()) << why;
    const auto ev = Events();
    // With the last onset at the end, 13 notes share 12 gaps, so 1920 / 12 = 160 ticks per step,
    // and each note lasts exactly one step.
    ASSERT_EQ(ev.size(), 13u);
    for (std::size_t k = 0; k < ev.size(); ++k) {
        EXPECT_EQ(ev[k].time, 160u * k);
        EXPECT_EQ(ev[k].value, 160u);
        EXPECT_EQ(ev[k].data1, 60 + k);
        EXPECT_EQ(ev[k].data2, 100);
        EXPECT_EQ(ev[k].status, 0x90);
    }
    EXPECT_EQ(song.GetTrack(1)->GetEndTime(), 1920u); // the last note's start
}

TEST_F(GlissandoToolTest, ChromaticWithTheLastReleaseAtTheEnd) {
    Glissando g = Chromatic(true);
    g.velocity = 0;
    AddGlissando(song, g);
    const auto ev = Events();
    ASSERT_EQ(ev.size(), 13u);
    for (std::size_t k = 0; k < ev.size(); ++k) {
        EXPECT_EQ(ev[k].data2, 1); // velocity 0 would make them note-offs
        // With releaseAtEnd the span is cut into 13 slots using integer division; for example slot
        // 1 runs from 147 to 295, so lengths can differ by a tick while the last release is
        // exactly 1920.
        EXPECT_EQ(ev[k].time, 1920u * k / 13);
        EXPECT_EQ(ev[k].time + ev[k].value, 1920u * (k + 1) / 13);
    }
    EXPECT_EQ(ev.back().time + ev.back().value, 1920u);
}

TEST_F(GlissandoToolTest, ScaleNotesFollowTheKeySignature) {
    Glissando g;
    g.startLetter = G;
    g.endLetter = C;
    // From G4 (67) down to C4 (60) with no accidentals, the run uses white keys only; a sharp on F
    // raises 65 to 66, and a flat on E then lowers 64 to 63.
    EXPECT_EQ(g.GetNotes(), (std::vector<int>{67, 65, 64, 62, 60}));
    g.keySignature[F] = Glissando::kSharp;
    EXPECT_EQ(g.GetNotes(), (std::vector<int>{67, 66, 64, 62, 60}));
    g.keySignature[E] = Glissando::kFlat;
    EXPECT_EQ(g.GetNotes(), (std::vector<int>{67, 66, 63, 62, 60}));
    Glissando up;
    up.endOctave = 5;
    // With default letters and only the end octave raised, the scale climbs one octave of white
    // keys from C4 to C5.
    EXPECT_EQ(up.GetNotes(), (std::vector<int>{60, 62, 64, 65, 67, 69, 71, 72}));
}

TEST_F(GlissandoToolTest, NotesOutsideTheByteAreLeftOutNeverWrapped) {
    Glissando g;
    g.track = 1;
    g.end = 300;
    g.startLetter = F;
    g.startOctave = 9;
    g.endLetter = B;
    g.endOctave = 9;
    g.keySignature[B] = Glissando::kSharp;
    // Octave 9 starts at 120, so F, G and A are 125, 127 and 129, and the sharp lifts B from 131
    // to 132; GetNotes itself does not clip to the byte range.
    EXPECT_EQ(g.GetNotes(), (std::vector<int>{125, 127, 129, 132}));
    ASSERT_TRUE(AddGlissando(song, g).Changed());
    auto ev = Events();
    ASSERT_EQ(ev.size(), 2u); // 129 and 132 are not written
    EXPECT_EQ(ev[0].data1, 125);
    EXPECT_EQ(ev[1].data1, 127);
    // Four notes over 0..300 with the last onset at the end give 100-tick steps, so 127 stays in
    // slot 1 at tick 100 even though the later notes are dropped.
    EXPECT_EQ(ev[1].time, 100u); // the left-out notes keep their places

    CSong low;
    low.New();
    Glissando down;
    down.track = 1;
    down.end = 200;
    down.startLetter = C;
    down.startOctave = -1;
    down.endLetter = E;
    down.endOctave = -1;
    down.keySignature[C] = Glissando::kFlat;
    // C-1 is 0 and its flat gives -1, which is below the byte range; only D (2) and E (4) are
    // written, and D keeps its slot at 200 / 2 = 100.
    EXPECT_EQ(down.GetNotes(), (std::vector<int>{-1, 2, 4}));
    AddGlissando(low, down);
    CTrackGuard lg(low.GetTrack(1));
    ASSERT_EQ(lg->GetCount(), 2u);
    EXPECT_EQ(lg->GetEvent(0).data1, 2);
    EXPECT_EQ(lg->GetEvent(0).time, 100u);
}

TEST_F(GlissandoToolTest, NothingIsAddedForTheSameNoteABadTimeOrAMissingTrack) {
    Glissando same = Chromatic(false);
    same.startLetter = same.endLetter = E;
    same.endOctave = 4;
    Glissando backwards = Chromatic(false);
    backwards.start = 1920;
    backwards.end = 1920;
    Glissando missing = Chromatic(false);
    missing.track = 17;
    Glissando sameScale;
    sameScale.track = 1;
    sameScale.end = 100;
    // Every case must both refuse and fill why: equal start and end notes, an empty time span, a
    // track the new song lacks, and a default scale whose start and end are the same note.
    for (const Glissando& g : {same, backwards, missing, sameScale}) {
        std::string why;
        EXPECT_FALSE(AddGlissando(song, g, &why).Changed());
        EXPECT_FALSE(why.empty());
    }
    EXPECT_TRUE(Events().empty());
}

TEST_F(GlissandoToolTest, ClearingEmptiesTheSpanButNotItsEnd) {
    // The controller at 0, the note at 500 and the program change at 1919 lie inside [0, 1920) and
    // are cleared; the controller at 1920 survives, giving 13 notes plus 1 event.
    Fill(song.GetTrack(1),
         {Control(0, 7, 1), Note(500, 40, 10), Event(1919, 0xC0, 3), Control(1920, 7, 2)}, 3000);
    Glissando g = Chromatic(false);
    g.clearExisting = true;
    AddGlissando(song, g);
    const auto ev = Events();
    ASSERT_EQ(ev.size(), 14u);
    EXPECT_EQ(ev[0].data1, 60);
    // The event at the end tick stays, in front of the note placed there.
    EXPECT_EQ(ev[12].status, 0xB0);
    EXPECT_EQ(ev[13].data1, 72);
    // The end time of 3000 set by Fill lies past the glissando and is kept.
    EXPECT_EQ(song.GetTrack(1)->GetEndTime(), 3000u);
}

} // namespace
