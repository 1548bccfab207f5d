#include "roll/RollEdits.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using RollEdits::Refusal;

CMidiEvent Note(uint32_t time, int key, uint32_t length, int velocity = 100, int channel = 0) {
    return RollEdits::MakeNote(time, key, length, velocity, static_cast<uint8_t>(channel));
}

CMidiEvent Control(uint32_t time, int number, int value) {
    CMidiEvent e;
    e.time = time;
    e.status = 0xB0;
    e.data1 = static_cast<uint8_t>(number);
    e.data2 = static_cast<uint8_t>(value);
    return e;
}

// The track after the edit, as the document's ReplaceRange leaves it.
std::vector<CMidiEvent> Applied(std::vector<CMidiEvent> events, const RollEdits::Result& r) {
    EXPECT_TRUE(r.Ok());
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(r.first),
                 events.begin() + static_cast<std::ptrdiff_t>(r.first + r.count));
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(r.first), r.events.begin(),
                  r.events.end());
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_LE(events[i - 1].time, events[i].time) << "out of time order at " << i;
    return events;
}

// "time:key:length" of every note, for short comparisons.
std::string Notes(const std::vector<CMidiEvent>& events) {
    std::string out;
    for (const CMidiEvent& e : events) {
        if (!RollNotes::IsNote(e))
            continue;
        if (!out.empty())
            out += ' ';
        out +=
            std::to_string(e.time) + ":" + std::to_string(e.data1) + ":" + std::to_string(e.value);
    }
    return out;
}

// A short melody with a controller in the middle.
const std::vector<CMidiEvent> kMelody = {
    Note(0, 60, 480),   Note(0, 64, 480),   Control(240, 7, 100),
    Note(480, 62, 480), Note(960, 64, 960),
};

TEST(RollEdits, InsertedNoteComesBehindTheEventsOfItsTickAndIsTheNewSelection) {
    const CMidiEvent note = Note(0, 67, 240, 90, 3);
    EXPECT_EQ(note.status, 0x93);
    EXPECT_FALSE(note.HasOwnChannel()); // it follows the track's channel
    const auto r = RollEdits::Insert(kMelody, 3, note);
    const auto after = Applied(kMelody, r);
    ASSERT_EQ(r.written.size(), 1u);
    EXPECT_EQ(r.written[0], 2u);
    EXPECT_EQ(after[2].data1, 67);
    EXPECT_EQ(after[2].data2, 90);
    EXPECT_EQ(after.size(), kMelody.size() + 1);
}

TEST(RollEdits, OverlapRuleRefusesOrShortensWrittenNotesOnly) {
    struct Case {
        const char* name;
        CMidiEvent note;
        Refusal refusal;
        uint32_t length; // of the written note when accepted
        int shortened;
    } cases[] = {
        {"starts while its key sounds", Note(240, 60, 120), Refusal::kOverlap, 0, 0},
        {"starts with a note of its key", Note(480, 62, 10), Refusal::kOverlap, 0, 0},
        {"runs into the next note of its key", Note(720, 64, 480), Refusal::kNone, 240, 1},
        {"ends where the next one starts", Note(720, 64, 240), Refusal::kNone, 240, 0},
        {"starts where the last one ended", Note(480, 60, 100), Refusal::kNone, 100, 0},
        {"other key", Note(240, 61, 2000), Refusal::kNone, 2000, 0},
        // Channel 1 but without its own channel: it plays on the track's.
        {"track's channel", Note(240, 60, 120, 100, 1), Refusal::kOverlap, 0, 0},
    };
    for (const auto& c : cases) {
        const auto r = RollEdits::Insert(kMelody, 0, c.note);
        EXPECT_EQ(r.refusal, c.refusal) << c.name;
        EXPECT_EQ(r.shortened, c.shortened) << c.name;
        if (r.Ok()) {
            ASSERT_EQ(r.written.size(), 1u);
            EXPECT_EQ(r.events[r.written[0] - r.first].value, c.length) << c.name;
        }
    }
    // A note on its own channel counts where it plays: channel 1 is the
    // track's channel here, so it meets the note of key 60.
    CMidiEvent own = Note(240, 60, 120, 100, 5);
    own.flags |= CMidiEvent::kOwnChannel;
    std::vector<CMidiEvent> events = kMelody;
    events[0].status = 0x91;
    events[0].flags |= CMidiEvent::kOwnChannel;
    own.status = 0x95;
    EXPECT_TRUE(RollEdits::Insert(events, 5, own).Ok());
    own.status = 0x91;
    EXPECT_EQ(RollEdits::Insert(events, 5, own).refusal, Refusal::kOverlap);
}

TEST(RollEdits, MoveCarriesNotesAcrossOtherEventsAndKeepsThemSelected) {
    const std::vector<std::size_t> picked = {0, 3}; // 0:60 and 480:62
    const auto r = RollEdits::Move(kMelody, 0, picked, 1440, 2, false);
    const auto after = Applied(kMelody, r);
    EXPECT_EQ(Notes(after), "0:64:480 960:64:960 1440:62:480 1920:64:480");
    ASSERT_EQ(r.written.size(), 2u);
    for (std::size_t i : r.written)
        EXPECT_TRUE(after[i].data1 == 62 || (after[i].data1 == 64 && after[i].time == 1920));
    EXPECT_EQ(after[1].status, 0xB0); // the controller kept its place among the rest

    // Onto its own key's note: refused, nothing to apply.
    EXPECT_EQ(RollEdits::Move(kMelody, 0, std::vector<std::size_t>{3}, 480, 2, false).refusal,
              Refusal::kOverlap);
    // A move the group cannot make whole is refused; ClampMove says how far.
    int64_t ticks = -100;
    int keys = 70;
    RollEdits::ClampMove(kMelody, picked, ticks, keys);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(keys, 127 - 62);
    EXPECT_EQ(RollEdits::Move(kMelody, 0, picked, 0, 70, false).refusal, Refusal::kOutOfRange);
}

TEST(RollEdits, DuplicateWritesMovedCopiesAndShortensTheOneThatRunsIntoItsOriginal) {
    // A copy a quarter later on the same key would start inside its original.
    EXPECT_EQ(RollEdits::Move(kMelody, 0, std::vector<std::size_t>{4}, 480, 0, true).refusal,
              Refusal::kOverlap);
    const auto r = RollEdits::Move(kMelody, 0, std::vector<std::size_t>{0, 1}, 1920, 12, true);
    const auto after = Applied(kMelody, r);
    EXPECT_EQ(Notes(after), "0:60:480 0:64:480 480:62:480 960:64:960 1920:72:480 1920:76:480");
    EXPECT_EQ(r.written, (std::vector<std::size_t>{5, 6}));
}

TEST(RollEdits, ResizeMovesEitherEndOfEveryNoteAndKeepsOneTick) {
    const std::vector<std::size_t> picked = {0, 1};
    auto after = Applied(kMelody, RollEdits::Resize(kMelody, 0, picked, 0, 240));
    EXPECT_EQ(Notes(after), "0:60:720 0:64:720 480:62:480 960:64:960");
    after = Applied(kMelody, RollEdits::Resize(kMelody, 0, std::vector<std::size_t>{3}, 120, 0));
    EXPECT_EQ(Notes(after), "0:60:480 0:64:480 600:62:360 960:64:960");

    int64_t start = 0;
    int64_t end = -5000;
    RollEdits::ClampResize(kMelody, picked, start, end);
    EXPECT_EQ(end, -479);
    start = 5000;
    end = 0;
    RollEdits::ClampResize(kMelody, picked, start, end);
    EXPECT_EQ(start, 479);
    start = -10;
    RollEdits::ClampResize(kMelody, picked, start, end);
    EXPECT_EQ(start, 0);

    // Lengthening 0:64 runs into 960:64: the rule cuts it there.
    const auto r = RollEdits::Resize(kMelody, 0, std::vector<std::size_t>{1}, 0, 960);
    EXPECT_EQ(r.shortened, 1);
    EXPECT_EQ(Notes(Applied(kMelody, r)), "0:60:480 0:64:960 480:62:480 960:64:960");
}

TEST(RollEdits, VelocityChangesStayInPlaceEvenOverAnOldOverlap) {
    std::vector<CMidiEvent> events = kMelody;
    events.push_back(Note(1000, 64, 10)); // already overlaps 960:64 in the file
    const RollEdits::Velocity values[] = {{1, 0}, {5, 200}, {2, 50}}; // 2 is no note
    const auto r = RollEdits::SetVelocities(events, values);
    const auto after = Applied(events, r);
    EXPECT_EQ(after[1].data1, 64);
    EXPECT_EQ(after[1].data2, 1); // velocity 0 would end the note in a file
    EXPECT_EQ(after[5].data2, 127);
    EXPECT_EQ(after[2].data2, 100);
    EXPECT_EQ(r.written, (std::vector<std::size_t>{1, 5}));
    EXPECT_EQ(RollEdits::SetVelocities(events, std::vector<RollEdits::Velocity>{{0, 100}}).refusal,
              Refusal::kNothing);
}

TEST(RollEdits, DeleteCopyAndPasteWorkOnNotesOnly) {
    const std::vector<std::size_t> picked = {2, 3, 4}; // the controller is no note
    EXPECT_EQ(Notes(Applied(kMelody, RollEdits::Delete(kMelody, picked))), "0:60:480 0:64:480");
    EXPECT_EQ(Applied(kMelody, RollEdits::Delete(kMelody, picked)).size(), 3u);

    const auto clip = RollEdits::CopyNotes(kMelody, picked);
    ASSERT_EQ(clip.size(), 2u);
    EXPECT_EQ(clip[0].time, 0u);
    EXPECT_EQ(clip[1].time, 480u);
    const auto r = RollEdits::Paste(kMelody, 0, clip, 3840);
    EXPECT_EQ(Notes(Applied(kMelody, r)),
              "0:60:480 0:64:480 480:62:480 960:64:960 3840:62:480 4320:64:960");
    EXPECT_EQ(RollEdits::Paste(kMelody, 0, clip, 0xFFFFFF00u).refusal, Refusal::kOutOfRange);
}

TEST(RollEdits, LaneDrawingReplacesOnlyTheSubjectInItsRange) {
    std::vector<CMidiEvent> events = {Control(0, 7, 10), Control(100, 10, 64), Control(200, 7, 20),
                                      Note(200, 60, 10), Control(400, 7, 30)};
    const LaneSubject volume{LaneSubject::kControl, 7};
    const RollEdits::Point points[] = {{100, 50}, {300, 60}};
    const auto after = Applied(events, RollEdits::ReplaceLane(events, 2, volume, 50, 350, points));
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[1].data1, 10); // pan stays, ahead of the volume at its tick
    EXPECT_EQ(after[2].status, 0xB2);
    EXPECT_EQ(after[2].data2, 50);
    EXPECT_EQ(after[3].status, 0x90); // the note stays
    EXPECT_EQ(after[4].data2, 60);
    EXPECT_EQ(after[5].data2, 30); // outside the range
    // Notes selected before the edit are found again after it.
    const auto r = RollEdits::ReplaceLane(events, 2, volume, 50, 350, points);
    EXPECT_EQ(r.Remap(std::vector<std::size_t>{3, 2, 0}), (std::vector<std::size_t>{0, 3}));
    // Erasing is replacing with nothing.
    EXPECT_EQ(Applied(events, RollEdits::ReplaceLane(events, 0, volume, 0, 200, {})).size(), 3u);
}

TEST(RollEdits, LineStepsAlongTheGridWithRoundedValues) {
    const auto line = RollEdits::Line(0, 0, 480, 127, 120);
    ASSERT_EQ(line.size(), 5u);
    EXPECT_EQ(line[2].tick, 240u);
    EXPECT_EQ(line[2].value, 64);
    EXPECT_EQ(line[4].value, 127);
    const auto back = RollEdits::Line(480, 127, 0, 0, 120); // drawn right to left
    EXPECT_EQ(back.front().tick, 0u);
    EXPECT_EQ(back.front().value, 0);
    const auto flat = RollEdits::Line(0, 5, 1000, 5, 10); // no repeats
    EXPECT_EQ(flat.size(), 1u);
    const auto tempo = LaneSubject{LaneSubject::kTempo}.MakeEvent(0, 120, 0);
    EXPECT_EQ(tempo.GetTempo(false), 500000u);
    EXPECT_EQ(LaneSubject{LaneSubject::kBend}.MakeEvent(0, 8192, 0).GetBend(), 8192);
}

} // namespace
