#include "layout/ScoreLayout.h"

#include "model/CSong.h"
#include "model/CTrack.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ScoreLayout;

namespace {

TEST(ScoreLayout, StaffCentreAtFullHeightScrolledToTheTopIsTheMiddle) {
    EXPECT_EQ(StaffCentre(0, kClientHeight, kScrollMin), kClientHeight / 2);
    EXPECT_EQ(StaffCentre(0, kClientHeight, kScrollStart), 48);
    EXPECT_EQ(StepY(152, 2), 144);   // E4, the treble staff's lowest line
    EXPECT_EQ(StepY(152, -10), 192); // G2, the bass staff's lowest line
}

TEST(ScoreLayout, KeyFromSignatureAndKeyShift) {
    struct Case {
        int sharps, keyShift, key;
    } cases[] = {
        {0, 0, 0},   {0, 2, 2},   {0, 1, -5},  {0, -1, 5},  {0, 12, 0},
        {0, -36, 0}, {0, 63, -3}, {3, 2, 5},   {5, 2, 7},   {-5, -2, -7},
        {-7, 1, 0},  {7, 0, 7},   {-7, 0, -7}, {127, 0, 7}, {-128, 0, -8 + 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownKey(c.sharps, c.keyShift), c.key) << c.sharps << " " << c.keyShift;
}

TEST(ScoreLayout, NotesSitOnTheirStepsWithTheirAccidentals) {
    struct Case {
        int note, keyShift, key;
        int step, letter, accidental;
    } cases[] = {
        {60, 0, 0, 0, 0, kNoAccidental},   // middle C
        {84, 0, 0, 14, 0, kNoAccidental},  // C6
        {64, 0, 0, 2, 2, kNoAccidental},   // E4
        {43, 0, 0, -10, 4, kNoAccidental}, // G2
        {66, 0, 0, 3, 3, kSharpSign},      // F#4
        {66, 0, -1, 4, 4, kFlatSign},      // Gb4
        {60, 0, 7, -1, 6, kSharpSign},     // C as B#, one step below
        {65, 0, 6, 2, 2, kSharpSign},      // F as E#
        {71, 0, -6, 7, 0, kFlatSign},      // B as Cb, one step above
        {64, 0, -7, 3, 3, kFlatSign},      // E as Fb
        {58, 2, 0, 0, 0, kNoAccidental},   // Bb3 shifted to C4
        {0, -5, 0, -38, 4, kNoAccidental}, // shifted below 0: G of octave -1
        {127, 0, 0, 39, 4, kNoAccidental},
    };
    for (const auto& c : cases) {
        const NotePlace place = PlaceNote(c.note, c.keyShift, GetNotationTable(c.key));
        EXPECT_EQ(place.step, c.step) << c.note << " key " << c.key;
        EXPECT_EQ(place.letter, c.letter) << c.note << " key " << c.key;
        EXPECT_EQ(place.accidental, c.accidental) << c.note << " key " << c.key;
    }
}

TEST(ScoreLayout, LedgerLines) {
    struct Case {
        int step;
        std::vector<int> offsets;
    } cases[] = {
        {0, {0}},        {1, {}},
        {11, {}},        {12, {-48}},
        {13, {-48}},     {14, {-48, -56}},
        {-11, {}},       {-12, {48}},
        {-14, {48, 56}}, {-38, {48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 128, 136, 144, 152}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LedgerOffsets(c.step), c.offsets) << c.step;
}

TEST(ScoreLayout, KeySignatureSymbols) {
    const auto two = KeySignature(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].trebleStep, 10);
    EXPECT_EQ(two[0].bassStep, -4);
    EXPECT_EQ(two[1].trebleStep, 7);
    EXPECT_EQ(two[1].cell, kSharp);
    const auto flats = KeySignature(-7);
    ASSERT_EQ(flats.size(), 7u);
    EXPECT_EQ(flats[6].trebleStep, 3);
    EXPECT_EQ(flats[6].bassStep, -11);
    EXPECT_EQ(flats[0].cell, kFlat);
    EXPECT_TRUE(KeySignature(0).empty());
}

// Runs notes through the accidental state of a key: the symbols drawn.
std::vector<int> Accidentals(int key, std::initializer_list<int> notes) {
    CAccidentalState state(key);
    std::vector<int> out;
    for (int n : notes)
        out.push_back(state.Apply(PlaceNote(n, 0, GetNotationTable(key))));
    return out;
}

TEST(ScoreLayout, AccidentalsCarryThroughThePaintedRange) {
    // F#, then later (bar lines do not reset) F natural: a natural sign.
    EXPECT_EQ(Accidentals(0, {66, 62, 66, 65}), (std::vector<int>{kSharp, -1, -1, kNatural}));
    // A second F# in a key of one sharp needs nothing.
    EXPECT_EQ(Accidentals(1, {66, 66}), (std::vector<int>{-1, -1}));
    // F natural in G major, then F# again.
    EXPECT_EQ(Accidentals(1, {65, 66}), (std::vector<int>{kNatural, kSharp}));
    // Bb in F major needs nothing; B natural does; Eb gets a flat.
    EXPECT_EQ(Accidentals(-1, {70, 71, 63}), (std::vector<int>{-1, kNatural, kFlat}));
    // The accidental runs through every octave of its letter.
    EXPECT_EQ(Accidentals(0, {61, 73}), (std::vector<int>{kSharp, -1}));
}

TEST(ScoreLayout, TheLeftMarginKeepsClefsKeyAndNotesApart) {
    // Clefs, then seven key-signature symbols, then a note's accidental
    // (drawn a cell left of the note) and ledger line before the first beat.
    EXPECT_LE(kClefLeft + kClefWidth, kKeyLeft);
    EXPECT_EQ(kKeyRight, kKeyLeft + 6 * kKeySpacing + kCellWidth);
    EXPECT_LE(kKeyRight, kGridLeft - kCellWidth);
    EXPECT_LE(kKeyRight, kGridLeft - 2); // a ledger line starts 2 left of its note
    // The window shows as much music as before the margin grew.
    EXPECT_EQ(kClientWidth - kGridLeft, 8 * kPixelsPerQuarter + 40);
}

TEST(ScoreLayout, TicksToPixels) {
    EXPECT_EQ(TickToX(1920, 1920, 480, kGridLeft), kGridLeft);
    EXPECT_EQ(TickToX(1920, 1920, 480, kPositionLeft), kGridLeft + 5); // 5 right of the first beat
    EXPECT_EQ(TickToX(2400, 1920, 480, kGridLeft), kGridLeft + 48);
    EXPECT_EQ(TickToX(0, 0, 0, 0), 0);       // a time base of 0 does not divide by 0
    EXPECT_EQ(DurationPixels(100, 480), 10); // at most 10: no duration bar
    EXPECT_EQ(DurationPixels(120, 480), 12);
    EXPECT_GT(TickToX(0xFFFFFFFFu, 0, 1, 0), 0);
}

TEST(ScoreLayout, BeatAndBarLinesPerTimeSignature) {
    CTimeSigMap map; // 480 per quarter; 4/4, then 3/4 from measure 1, 6/8 from 2
    map.SetEntry({0, 1, 3, 2, 24, 8}, false);
    map.SetEntry({0, 2, 6, 3, 12, 8}, false);
    map.Recompute(false);
    std::vector<GridLine> lines;
    const int32_t last = LayOutGrid(map, 0, 0, 466, lines);
    const int g = kGridLeft;
    const std::vector<GridLine> want = {
        {g + 48, false},  {g + 96, false},  {g + 144, false}, {g + 192, true}, // 4/4
        {g + 240, false}, {g + 288, false}, {g + 336, true},                   // 3/4
        {g + 360, false}, {g + 384, false}, {g + 408, false}, {g + 432, false},
        {g + 456, false}, {g + 480, true}, // 6/8
    };
    ASSERT_EQ(lines.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(lines[i].x, want[i].x) << i;
        EXPECT_EQ(lines[i].bar, want[i].bar) << i;
    }
    EXPECT_EQ(last, 2);
}

TEST(ScoreLayout, GridOfAHugeDenominatorStaysBounded) {
    CTimeSigMap map;
    map.SetEntries({{0, 0, 1, 127, 0, 8}}); // one tick per measure
    std::vector<GridLine> lines;
    const int32_t last = LayOutGrid(map, 0, 0, 466, lines);
    EXPECT_LE(lines.size(), 466u * 4 + 4);
    EXPECT_GT(last, 0);
}

TEST(ScoreLayout, KeySignatureFoundAtOrBeforeTheTick) {
    CSong song;
    song.New();
    CTrack* track = song.GetTrack(1);
    track->Open();
    auto key = [&](uint32_t time, int sharps) {
        CMidiEvent e;
        e.Init(0x59, song);
        e.time = time;
        const uint8_t data[2] = {static_cast<uint8_t>(sharps), 0};
        e.SetData(data, song);
        track->InsertEventByTime(e);
    };
    key(0, 2);
    key(1920, -3);
    int sharps = 99;
    EXPECT_TRUE(FindKeySignature(*track, 0, sharps));
    EXPECT_EQ(sharps, 2);
    EXPECT_TRUE(FindKeySignature(*track, 1919, sharps));
    EXPECT_EQ(sharps, 2);
    EXPECT_TRUE(FindKeySignature(*track, 1920, sharps));
    EXPECT_EQ(sharps, -3);
    EXPECT_TRUE(FindKeySignature(*track, 0xFFFFFFFFu, sharps));
    EXPECT_EQ(sharps, -3);
    CTrack* other = song.GetTrack(2);
    other->Open();
    EXPECT_FALSE(FindKeySignature(*other, 5000, sharps));
    track->Close();
    other->Close();
}

TEST(ScoreLayout, KeySignatureLookUpReadsOnlyTheMeasuresWithMetaEvents) {
    // Notes in every measure, key signatures in measures 2 and 50 (and a
    // text event in 30): the same answers as a walk over every event.
    CSong song;
    song.New();
    CTrack* track = song.GetTrack(1);
    track->Open();
    for (uint32_t t = 0; t < 1920 * 80; t += 240) {
        CMidiEvent note;
        note.Init(0x90, song);
        note.time = t;
        track->InsertEventByTime(note);
    }
    auto meta = [&](uint32_t time, int type, int sharps) {
        CMidiEvent e;
        e.Init(type, song);
        e.time = time;
        const uint8_t data[2] = {static_cast<uint8_t>(sharps), 0};
        e.SetData(data, song);
        track->InsertEventByTime(e);
    };
    meta(1920 * 2 + 480, 0x59, 3);
    meta(1920 * 30, 0x01, 0);
    meta(1920 * 50, 0x59, -4);
    track->SetEndTime(1920 * 80);
    track->RebuildCache(false);
    ASSERT_GT(track->GetSummaryLength(), 0);
    struct Case {
        uint32_t tick;
        bool found;
        int sharps;
    };
    const Case cases[] = {
        {0, false, 0},          {1920 * 2 + 479, false, 0}, {1920 * 2 + 480, true, 3},
        {1920 * 31, true, 3},   {1920 * 50 - 1, true, 3},   {1920 * 50, true, -4},
        {1920 * 200, true, -4}, {0xFFFFFFFFu, true, -4},
    };
    for (const Case& c : cases) {
        int sharps = 99;
        EXPECT_EQ(FindKeySignature(*track, c.tick, sharps), c.found) << c.tick;
        EXPECT_EQ(sharps, c.found ? c.sharps : 99) << c.tick;
    }
    EXPECT_EQ(track->FindSummaryMeasure(0x40, 49), 30);
    EXPECT_EQ(track->FindSummaryMeasure(0x40, 1), -1);
    track->Close();
}

} // namespace
