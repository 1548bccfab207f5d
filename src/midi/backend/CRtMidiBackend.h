#pragma once

#include "midi/backend/CMidiBackend.h"

#include <cstdint>
#include <string>
#include <vector>

class RtMidi;

// What still goes through RtMidi: listing a system's ports under stable
// names (the names profiles hold). Opening, sending and receiving are the
// subclass's own. Subclasses say whether their system is there and how a
// port is named.
class CRtMidiBackend : public CMidiBackend {
public:
    // Client name of our own ports; they are left out of the lists.
    static constexpr const char* kClientName = "ZAV";

    void ListDevices(bool input, std::vector<MidiDeviceInfo>& out) override;

    // True for "ZAV" and for the "ZAV-01" style names JACK gives to further
    // clients of the same name.
    static bool IsOwnClient(const std::string& client);

protected:
    explicit CRtMidiBackend(int rtMidiApi) : m_api(rtMidiApi) {}

    // Fills name (without the backend prefix), client, port and address from
    // the name RtMidi reports. False leaves the port out.
    virtual bool DescribePort(const std::string& rtName, MidiDeviceInfo& info) = 0;
    // Adds what only the system itself can tell (type flags, voices).
    virtual void AddDetails(std::vector<MidiDeviceInfo>& /*devices*/) {}

private:
    struct Port {
        unsigned index;
        MidiDeviceInfo info;
    };
    std::vector<Port> Enumerate(RtMidi& midi, bool input);

    int m_api;
};
