/*
 * Tests the pure editing helpers behind the MIDI port list: proposing a free port, adding, moving
 * and deleting rows, and building the display rows and device choices. Each helper edits the row
 * vector in place and returns the list row to select, or -1 when nothing changed. List rows are
 * one past the vector index, because list row 0 is the default entry. Conflicts are settled by a
 * callback that is asked at most once, and the tests count its calls.
 */
#include "midi/MidiIfEdit.h"

#include <gtest/gtest.h>

using namespace MidiIfEdit;

namespace {

using Rows = std::vector<MidiPortRow>;

// The proposal is the lowest unused port from 1 upward; port 0 can be occupied but is never
// proposed, row order does not matter ({5, 1} gives 2), and when 0 to 127 are all taken the result
// is 127.
TEST(MidiIfEdit, ProposesTheFirstFreePortFromOne) {
    struct Case {
        Rows rows;
        int proposal;
    };
    Rows all;
    for (int p = 0; p <= 127; ++p)
        all.push_back({p, "X"});
    const std::vector<Case> cases = {
        {{}, 1},
        {{{1, "A"}, {2, "B"}, {4, "C"}}, 3},
        {{{0, "A"}, {1, "B"}}, 2},
        {{{2, "A"}, {3, "B"}}, 1},
        {{{5, "A"}, {1, "B"}}, 2}, // rows out of order (a hand-edited profile)
        {all, 127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProposePort(c.rows), c.proposal) << c.rows.size();
}

// New rows are inserted in ascending port order. A port already present, found even behind a
// larger port, triggers the question: No leaves the rows alone and returns -1, while Yes renames
// that row in place and returns its list row.
TEST(MidiIfEdit, AddKeepsPortOrderAndAsksBeforeOverwriting) {
    struct Case {
        const char* name;
        Rows rows;
        int port;
        bool answer;
        Rows expected;
        int selected;
        int questions;
    };
    const std::vector<Case> cases = {
        {"into an empty list", {}, 1, false, {{1, "N"}}, 1, 0},
        {"between rows", {{1, "A"}, {5, "B"}}, 3, false, {{1, "A"}, {3, "N"}, {5, "B"}}, 2, 0},
        {"at the end", {{1, "A"}}, 9, false, {{1, "A"}, {9, "N"}}, 2, 0},
        {"at the front", {{1, "A"}}, 0, false, {{0, "N"}, {1, "A"}}, 1, 0},
        {"duplicate, No", {{1, "A"}, {5, "B"}}, 5, false, {{1, "A"}, {5, "B"}}, -1, 1},
        {"duplicate, Yes", {{1, "A"}, {5, "B"}}, 5, true, {{1, "A"}, {5, "N"}}, 2, 1},
        {"duplicate behind a larger port",
         {{5, "A"}, {2, "B"}},
         2,
         true,
         {{5, "A"}, {2, "N"}},
         2,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows = c.rows;
        int questions = 0;
        // The callback counts how often the question is asked and returns the case's answer; cases
        // without a duplicate port expect zero calls.
        const int selected = AddPort(rows, c.port, "N", [&] {
            ++questions;
            return c.answer;
        });
        EXPECT_EQ(rows, c.expected);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(questions, c.questions);
    }
}

// A row that keeps its port only takes the new name. A row moved to a free port is reinserted in
// order, so moving index 0 to port 3 lands it between ports 2 and 5, list row 2. A move onto
// another row's port asks first: Yes merges the two into one row with the new name, and No returns
// -1 with the rows unchanged.
TEST(MidiIfEdit, UpdateMovesRenamesOrMergesRows) {
    struct Case {
        const char* name;
        Rows rows;
        std::size_t row;
        int port;
        bool answer;
        Rows expected;
        int selected;
        int questions;
    };
    const Rows three = {{1, "A"}, {2, "B"}, {5, "C"}};
    const std::vector<Case> cases = {
        {"same port: new device", three, 1, 2, false, {{1, "A"}, {2, "N"}, {5, "C"}}, 2, 0},
        {"same port: no device", three, 1, 2, false, {{1, "A"}, {2, ""}, {5, "C"}}, 2, 0},
        {"to a free port: moved into order",
         three,
         0,
         3,
         false,
         {{2, "B"}, {3, "N"}, {5, "C"}},
         2,
         0},
        {"to the port of another row, Yes: one row for it",
         three,
         1,
         5,
         true,
         {{1, "A"}, {5, "N"}},
         2,
         1},
        {"to the port of an earlier row, Yes", three, 2, 1, true, {{1, "N"}, {2, "B"}}, 1, 1},
        {"to the port of another row, No: unchanged", three, 1, 5, false, three, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows = c.rows;
        int questions = 0;
        // The name is empty only in the case labelled "no device", so one table covers both a
        // named and an unnamed row.
        const std::string name =
            std::string(c.name).find("no device") != std::string::npos ? "" : "N";
        const int selected = UpdatePort(rows, c.row, c.port, name, [&] {
            ++questions;
            return c.answer;
        });
        EXPECT_EQ(rows, c.expected);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(questions, c.questions);
    }
}

// The returned list row keeps the selection at its position when a row moves up to fill it, falls
// back to the row before when the last row goes, and becomes 0, the default row, when the list
// empties.
TEST(MidiIfEdit, DeleteKeepsTheSelectionAtItsPosition) {
    Rows rows = {{1, "A"}, {2, "B"}, {3, "C"}};
    EXPECT_EQ(DeletePort(rows, 1), 2); // list row 2 is now port 3
    EXPECT_EQ(rows, (Rows{{1, "A"}, {3, "C"}}));
    EXPECT_EQ(DeletePort(rows, 1), 1); // the last went: the one before
    EXPECT_EQ(DeletePort(rows, 0), 0); // the list is left with the default row
    EXPECT_TRUE(rows.empty());
}

// Row 0 is always the default entry. Ports are shown as two digits with a leading zero, and an
// empty device name shows the same label as the default row.
TEST(MidiIfEdit, ListRowsShowTheDefaultFirstAndNoneForAnEmptyName) {
    MidiDeviceSettings s;
    s.ports = {{3, "Synth"}, {12, ""}};
    const auto rows = MakeListRows(s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].port, "通常");
    EXPECT_EQ(rows[0].device, "(なし)");
    EXPECT_EQ(rows[1].port, "03");
    EXPECT_EQ(rows[1].device, "Synth");
    EXPECT_EQ(rows[2].port, "12");
    EXPECT_EQ(rows[2].device, "(なし)");
}

// The items start with an empty choice. The current name selects its match, and a name absent from
// the devices is appended with a marker so it can still be selected. names runs parallel to items,
// so names[selected] gives back the current name.
TEST(MidiIfEdit, DeviceChoicesSelectByNameAndKeepAnAbsentOne) {
    std::vector<MidiDeviceInfo> devices(2);
    devices[0].name = "A";
    devices[1].name = "B";
    struct Case {
        std::string current;
        std::vector<std::string> items;
        int selected;
    };
    const std::vector<Case> cases = {
        {"", {"(なし)", "A", "B"}, 0},
        {"B", {"(なし)", "A", "B"}, 2},
        {"Gone", {"(なし)", "A", "B", "Gone (未接続)"}, 3},
    };
    for (const Case& c : cases) {
        const DeviceChoices choices = MakeDeviceChoices(devices, c.current);
        EXPECT_EQ(choices.items, c.items);
        EXPECT_EQ(choices.selected, c.selected);
        ASSERT_EQ(choices.names.size(), choices.items.size());
        EXPECT_EQ(choices.names[static_cast<std::size_t>(choices.selected)], c.current);
        EXPECT_EQ(choices.names[0], "");
    }
}

} // namespace
