#pragma once

#include "midi/MidiDeviceInfo.h"
#include "midi/MidiDeviceSettings.h"

#include "util/Tr.h"
#include <cstddef>
#include <functional>

#include <string>
#include <vector>

// What the MIDI interface dialogs do to the settings, without the widgets:
// the port proposal, adding, changing and removing port rows (kept in port
// order, a duplicate port only with the user's consent), and the device
// choices of a combo box. List rows count the default output as row 0, so
// port row i is list row i + 1.
namespace MidiIfEdit {

// Shown through Tr("MidiIfEdit", ...).
inline constexpr const char* kNoDevice = TR_NOOP("MidiIfEdit", "(なし)");
inline constexpr const char* kDefaultPort = TR_NOOP("MidiIfEdit", "通常");
inline constexpr const char* kDuplicateQuestion =
    TR_NOOP("MidiIfEdit", "PORT番号が重複しました。\n上書きしますか？");
inline constexpr const char* kDuplicateCaption = TR_NOOP("MidiIfEdit", "ZAV:出力デバイス変更");
inline constexpr int kMaxPort = 127;

// Asks whether the row that already has the port may take the new device.
using AskOverwrite = std::function<bool()>;

// The port "追加..." offers: the lowest port from 1 that no row uses (127
// when all are taken).
int ProposePort(const std::vector<MidiPortRow>& rows);

// Adds (port, name) in port order, or, when a row already has that port and
// the user agrees, gives that row the device. Returns the list row to select,
// or -1 when nothing changed.
int AddPort(std::vector<MidiPortRow>& rows, int port, const std::string& name,
            const AskOverwrite& ask);

// Changes port row `row` to (port, name). A port that another row has: with
// consent that row takes the device and this row goes. Returns the list row
// to select, or -1 when nothing changed.
int UpdatePort(std::vector<MidiPortRow>& rows, std::size_t row, int port, const std::string& name,
               const AskOverwrite& ask);

// Removes port row `row`; returns the list row to select (the same position,
// or the last row when it was the last).
int DeletePort(std::vector<MidiPortRow>& rows, std::size_t row);

// The port list's two columns, default output first.
struct ListRow {
    std::string port;
    std::string device;
};
std::vector<ListRow> MakeListRows(const MidiDeviceSettings& settings);

// Items of a device combo box: "(なし)", the devices in list order, and, when
// the current name is set but no device has it now, that name marked as not
// connected (kept, never silently replaced). `names[i]` is what choosing
// item i stores.
struct DeviceChoices {
    std::vector<std::string> items;
    std::vector<std::string> names;
    int selected = 0;
};
DeviceChoices MakeDeviceChoices(const std::vector<MidiDeviceInfo>& devices,
                                const std::string& current);

} // namespace MidiIfEdit
