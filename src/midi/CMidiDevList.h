#pragma once

#include "midi/MidiDeviceInfo.h"

#include <cstddef>
#include <string_view>
#include <vector>

// A snapshot of the MIDI ports of every backend in use (ALSA first, then
// JACK; or the virtual system), built fresh whenever a caller needs one. The
// index of an entry is its device id for this snapshot only; names identify
// devices across snapshots. UI thread.
class CMidiDevList {
public:
    // Takes a snapshot.
    CMidiDevList();
    // A given snapshot (for tests and callers that filter).
    CMidiDevList(std::vector<MidiDeviceInfo> inputs, std::vector<MidiDeviceInfo> outputs);

    void Refresh();

    // Index of the first input (input = true) or output whose name is exactly
    // `name`, or -1.
    int FindByName(std::string_view name, bool input) const;

    std::size_t GetInputCount() const { return m_inputs.size(); }
    std::size_t GetOutputCount() const { return m_outputs.size(); }
    const MidiDeviceInfo& GetInput(std::size_t i) const { return m_inputs[i]; }
    const MidiDeviceInfo& GetOutput(std::size_t i) const { return m_outputs[i]; }
    const std::vector<MidiDeviceInfo>& GetInputs() const { return m_inputs; }
    const std::vector<MidiDeviceInfo>& GetOutputs() const { return m_outputs; }

private:
    std::vector<MidiDeviceInfo> m_inputs;
    std::vector<MidiDeviceInfo> m_outputs;
};
