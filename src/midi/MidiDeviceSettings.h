#pragma once

#include "midi/MidiDeviceInfo.h"

#include <string>
#include <vector>

class CIniProfile;

// One mapped output port: a port number and the name of its device.
struct MidiPortRow {
    int port = 0;     // 0..127 as the dialog enters it
    std::string name; // device name; empty = no device
    bool operator==(const MidiPortRow&) const = default;
};

// Which devices MIDI input, thru and playback use, by name (empty = none).
// Held by the application for the whole run; kept in the profile section
// "Midi Device". UI thread.
struct MidiDeviceSettings {
    static constexpr const char* kSection = "Midi Device";

    std::string nameIn;             // recording input
    std::string nameThru;           // output that incoming MIDI is echoed to
    std::string nameOut;            // default output (port entry 0)
    std::vector<MidiPortRow> ports; // in the order the user built them

    // Missing keys take their defaults; a row with a negative port is dropped.
    void Load(const CIniProfile& profile);
    // Replaces the whole section. False at the first write that fails (the
    // rest is not written).
    bool Save(CIniProfile& profile) const;
    // When no output at all is chosen (default output and every port row
    // empty), the first of `outputs` that can be opened (no `problem`)
    // becomes the default output, so that a first start plays somewhere.
    // True when it chose one.
    bool ProposeOutput(const std::vector<MidiDeviceInfo>& outputs);
    // The output names (default output first, then the rows) that none of
    // `outputs` has, each once.
    std::vector<std::string> FindMissingOutputs(const std::vector<MidiDeviceInfo>& outputs) const;
    // The same settings with every output named in `unusable` (and an unset
    // default output) played by `replacement` instead; rows without a device
    // stay silent.
    MidiDeviceSettings ReplaceOutputs(const std::vector<std::string>& unusable,
                                      const std::string& replacement) const;

    bool operator==(const MidiDeviceSettings&) const = default;
};
