#pragma once

#include "midi/MidiDeviceInfo.h"
#include "midi/backend/CMidiInConnection.h"
#include "midi/backend/CMidiOutConnection.h"

#include <memory>
#include <string>
#include <vector>

// One MIDI system (ALSA sequencer, JACK, the virtual test system). Backends are
// process-wide objects; every operation may be called from the UI thread while
// connections opened earlier are in use on other threads.
class CMidiBackend {
public:
    virtual ~CMidiBackend() = default;

    // "ALSA", "JACK", "Virtual": also the prefix of the device names.
    virtual const char* GetName() const = 0;
    // True when the system is there. Quiet and quick: prints nothing, never
    // starts a server, never waits for one.
    virtual bool IsAvailable() = 0;
    // Appends the ports of one direction (input: ports we can receive from).
    // Every name is unique within the backend and direction.
    virtual void ListDevices(bool input, std::vector<MidiDeviceInfo>& out) = 0;
    // Opens the port that now carries this name. Null and a reason on failure.
    virtual std::unique_ptr<CMidiOutConnection> OpenOutput(const std::string& name,
                                                           std::string& error) = 0;
    virtual std::unique_ptr<CMidiInConnection>
    OpenInput(const std::string& name, MidiInputHandler handler, std::string& error) = 0;
};
