/*
 * Collects the input and output ports of every backend into two vectors, rebuilt whole on each
 * refresh. Lookups by exact name return an index that holds for this snapshot only.
 */
#include "midi/CMidiDevList.h"

#include "midi/backend/CMidiBackend.h"
#include "midi/backend/MidiBackends.h"

CMidiDevList::CMidiDevList() {
    Refresh();
}

CMidiDevList::CMidiDevList(std::vector<MidiDeviceInfo> inputs, std::vector<MidiDeviceInfo> outputs)
    : m_inputs(std::move(inputs)), m_outputs(std::move(outputs)) {}

void CMidiDevList::Refresh() {
    // Cleared first, so the snapshot holds only the ports from this pass.
    m_inputs.clear();
    m_outputs.clear();
    // Each backend checks quietly that its system is there.
    for (CMidiBackend* b : GetMidiBackends()) {
        b->ListDevices(true, m_inputs);
        b->ListDevices(false, m_outputs);
    }
}

int CMidiDevList::FindByName(std::string_view name, bool input) const {
    const auto& list = input ? m_inputs : m_outputs;
    // The search is linear, so with duplicate names the first match wins.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return static_cast<int>(i);
    return -1;
}
