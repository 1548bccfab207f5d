/*
 * Edits the port rows of the MIDI device settings in place, keeps them sorted by port, and builds
 * the strings the dialogs show. AddPort and UpdatePort look for a clash with FindPort and call the
 * caller's AskOverwrite only when there is one. On a clash they rename the clashing row; otherwise
 * they insert a row at its sorted place. Each returns a list row, which is the port row index plus
 * one because the default output takes list row 0. MakeListRows and MakeDeviceChoices only read
 * their input.
 */
#include "midi/MidiIfEdit.h"
#include "util/Tr.h"

#include <algorithm>
#include <cstdio>

namespace MidiIfEdit {

namespace {

// Returns the index of the first row other than `except` that has this port, or -1. Passing
// rows.size() as `except` excludes no row.
int FindPort(const std::vector<MidiPortRow>& rows, int port, std::size_t except) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i != except && rows[i].port == port)
            return static_cast<int>(i);
    return -1;
}

// Inserts before the first row with a greater port, so an equal port lands after the existing one
// and an empty vector gets index 0; with ports 1,3,5, port 4 goes to index 2.
std::size_t InsertInOrder(std::vector<MidiPortRow>& rows, MidiPortRow row) {
    const auto at = std::find_if(rows.begin(), rows.end(),
                                 [&](const MidiPortRow& r) { return r.port > row.port; });
    const auto inserted = rows.insert(at, std::move(row));
    return static_cast<std::size_t>(inserted - rows.begin());
}

int ListRowOf(std::size_t row) {
    return static_cast<int>(row) + 1;
}

} // namespace

// Scans ports 1 to kMaxPort in order; with ports 1, 2 and 4 used it returns 3.
int ProposePort(const std::vector<MidiPortRow>& rows) {
    for (int p = 1; p <= kMaxPort; ++p)
        if (FindPort(rows, p, rows.size()) < 0)
            return p;
    // When every port is taken it returns kMaxPort, which then clashes, so AddPort asks before
    // overwriting.
    return kMaxPort;
}

int AddPort(std::vector<MidiPortRow>& rows, int port, const std::string& name,
            const AskOverwrite& ask) {
    if (const int same = FindPort(rows, port, rows.size()); same >= 0) {
        // With no callback, or when the user declines, the rows stay as they were and -1 tells the
        // caller nothing changed.
        if (!ask || !ask())
            return -1;
        rows[static_cast<std::size_t>(same)].name = name;
        return ListRowOf(static_cast<std::size_t>(same));
    }
    return ListRowOf(InsertInOrder(rows, {port, name}));
}

int UpdatePort(std::vector<MidiPortRow>& rows, std::size_t row, int port, const std::string& name,
               const AskOverwrite& ask) {
    if (row >= rows.size())
        return -1;
    // The port is unchanged, so only the name changes: no reordering and no question.
    if (rows[row].port == port) {
        rows[row].name = name;
        return ListRowOf(row);
    }
    if (int other = FindPort(rows, port, row); other >= 0) {
        if (!ask || !ask())
            return -1;
        rows[static_cast<std::size_t>(other)].name = name;
        // The edited row goes once the other row has taken the name. Erasing shifts later indices
        // down by one, so `other` is corrected when it lay after `row`; changing row 0 to the port
        // of row 2 leaves the renamed row at index 1, list row 2.
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row));
        if (static_cast<std::size_t>(other) > row)
            --other;
        return ListRowOf(static_cast<std::size_t>(other));
    }
    // The new port is free: removing and reinserting the row keeps the vector in port order.
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row));
    return ListRowOf(InsertInOrder(rows, {port, name}));
}

int DeletePort(std::vector<MidiPortRow>& rows, std::size_t row) {
    // An out-of-range row returns the row count, which as a list row is the last port row.
    if (row >= rows.size())
        return static_cast<int>(rows.size());
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row));
    // After erasing port row r, list row r+1 shows the row that moved up into its place. When the
    // last row went, min picks the new last one: with 3 rows, deleting row 2 gives min(3, 2) = 2,
    // which is port row 1.
    return static_cast<int>(std::min(row + 1, rows.size()));
}

std::vector<ListRow> MakeListRows(const MidiDeviceSettings& settings) {
    const auto device = [](const std::string& n) {
        return n.empty() ? std::string(Tr("MidiIfEdit", kNoDevice)) : n;
    };
    std::vector<ListRow> out;
    out.reserve(settings.ports.size() + 1);
    out.push_back({Tr("MidiIfEdit", kDefaultPort), device(settings.nameOut)});
    for (const MidiPortRow& r : settings.ports) {
        char port[16];
        // Zero-padded to two digits: 7 becomes "07", while 127 keeps its three.
        std::snprintf(port, sizeof port, "%02d", r.port);
        out.push_back({port, device(r.name)});
    }
    return out;
}

DeviceChoices MakeDeviceChoices(const std::vector<MidiDeviceInfo>& devices,
                                const std::string& current) {
    DeviceChoices c;
    c.items.push_back(Tr("MidiIfEdit", kNoDevice));
    // names[0] stays empty, so choosing "(なし)" stores no device.
    c.names.emplace_back();
    for (const MidiDeviceInfo& d : devices) {
        // Only the first device with the current name is selected; an empty current name leaves
        // item 0 selected.
        if (c.selected == 0 && !current.empty() && d.name == current)
            c.selected = static_cast<int>(c.items.size());
        c.items.push_back(d.name);
        c.names.push_back(d.name);
    }
    // The current device is not listed, so it is appended last, marked as not connected, and
    // selected, so the setting survives a reopened dialog.
    if (c.selected == 0 && !current.empty()) {
        c.selected = static_cast<int>(c.items.size());
        c.items.push_back(current + Tr("MidiIfEdit", " (未接続)"));
        c.names.push_back(current);
    }
    return c;
}

} // namespace MidiIfEdit
