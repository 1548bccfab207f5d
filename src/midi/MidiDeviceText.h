#pragma once

#include "midi/MidiDeviceInfo.h"

#include "util/Tr.h"

#include <string>

// The device information texts of the MIDI dialogs ("情報..."), built from the
// facts the system reports for a port.
namespace MidiDeviceText {

// Shown through Tr("MidiDeviceText", kCaption).
inline constexpr const char* kCaption = TR_NOOP("MidiDeviceText", "ZAV:装置の情報");

std::string FormatOutput(const MidiDeviceInfo& device);
std::string FormatInput(const MidiDeviceInfo& device);

} // namespace MidiDeviceText
