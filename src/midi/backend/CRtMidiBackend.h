#pragma once

#include "midi/backend/CMidiBackend.h"

#include <cstdint>
#include <string>
#include <vector>

class RtMidi;

// The part of the ALSA and JACK backends that goes through RtMidi: listing
// ports under stable names, opening a port by that name, sending and
// receiving. Subclasses say whether their system is there and how a port is
// named.
class CRtMidiBackend : public CMidiBackend {
public:
    // Client name of our own ports; they are left out of the lists.
    static constexpr const char* kClientName = "ZAV";

    void ListDevices(bool input, std::vector<MidiDeviceInfo>& out) override;
    std::unique_ptr<CMidiOutConnection> OpenOutput(const std::string& name,
                                                   std::string& error) override;
    std::unique_ptr<CMidiInConnection> OpenInput(const std::string& name, MidiInputHandler handler,
                                                 std::string& error) override;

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
    // How long a closing output waits before it lets go of its port, so that
    // what was sent last (the reset) has left. 0: not at all.
    virtual int64_t GetCloseLingerMicros() { return 0; }

private:
    struct Port {
        unsigned index;
        MidiDeviceInfo info;
    };
    std::vector<Port> Enumerate(RtMidi& midi, bool input);

    int m_api;
};
