/*
 * Lists a system's MIDI ports through a throwaway RtMidi object. ListDevices makes an RtMidiIn or
 * RtMidiOut under our client name and sends its errors to a local sink. Enumerate turns each port
 * the subclass's DescribePort accepts into a device info with the backend prefix and a name unique
 * in its list, leaving our own clients out; AddDetails adds the rest.
 */
#include "midi/backend/CRtMidiBackend.h"

#include "midi/backend/RtMidiErrorSink.h"

#include <RtMidi.h>

#include <algorithm>
#include <map>

bool CRtMidiBackend::IsOwnClient(const std::string& client) {
    const std::string own = kClientName;
    if (client == own)
        return true;
    // The suffix must have at least one character after the dash: "ZAV-01" is ours, while "ZAV-",
    // "ZAVX" and "ZAV-1a" are not.
    if (client.size() <= own.size() + 1 || client.compare(0, own.size(), own) != 0 ||
        client[own.size()] != '-')
        return false;
    return std::all_of(client.begin() + static_cast<std::ptrdiff_t>(own.size()) + 1, client.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<CRtMidiBackend::Port> CRtMidiBackend::Enumerate(RtMidi& midi, bool input) {
    std::vector<Port> ports;
    std::map<std::string, int> seen;
    const unsigned count = midi.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        MidiDeviceInfo info;
        info.input = input;
        info.backend = this;
        if (!DescribePort(midi.getPortName(i), info) || info.name.empty() ||
            IsOwnClient(info.client))
            continue;
        info.name = std::string(GetName()) + ": " + info.name;
        // Two identical devices: the second keeps a name of its own, in port order.
        const int n = ++seen[info.name];
        if (n > 1)
            info.name += " #" + std::to_string(n);
        ports.push_back({i, std::move(info)});
    }
    return ports;
}

void CRtMidiBackend::ListDevices(bool input, std::vector<MidiDeviceInfo>& out) {
    if (!IsAvailable())
        return;
    RtMidiErrorSink sink;
    std::vector<MidiDeviceInfo> found;
    const auto take = [&](RtMidi& midi) {
        midi.setErrorCallback(&RtMidiErrorSink::Callback, &sink);
        for (Port& p : Enumerate(midi, input))
            found.push_back(std::move(p.info));
    };
    try {
        if (input) {
            RtMidiIn midi(static_cast<RtMidi::Api>(m_api), kClientName);
            take(midi);
        } else {
            RtMidiOut midi(static_cast<RtMidi::Api>(m_api), kClientName);
            take(midi);
        }
    } catch (const std::exception&) {
        return;
    }
    AddDetails(found);
    out.insert(out.end(), std::make_move_iterator(found.begin()),
               std::make_move_iterator(found.end()));
}
