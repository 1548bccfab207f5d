#pragma once

#include "midi/backend/CRtMidiBackend.h"

#include <string>
#include <string_view>

// The ALSA sequencer. Ports are listed through RtMidi and named
// "ALSA: client:port" with the numbers that change from run to run left out;
// they are opened through clients of our own (CAlsaSeqConnection): output
// scheduled on a sequencer queue, input stamped by one.
class CAlsaBackend : public CRtMidiBackend {
public:
    static CAlsaBackend& Instance();

    const char* GetName() const override { return "ALSA"; }
    // The sequencer device exists and may be opened: no client is made, so a
    // machine without ALSA stays quiet.
    bool IsAvailable() override;
    std::unique_ptr<CMidiOutConnection> OpenOutput(const std::string& name,
                                                   std::string& error) override;
    std::unique_ptr<CMidiInConnection> OpenInput(const std::string& name, MidiInputHandler handler,
                                                 std::string& error) override;

    // RtMidi's port name without the address at its end and without the
    // process and port numbers that some clients put in their names:
    // "FLUID Synth (1234):Synth input port (1234:0) 128:0" gives
    // "FLUID Synth:Synth input port". The address, when there is one, goes to
    // `address` ("128:0").
    static std::string StableName(std::string_view rtName, std::string* address = nullptr);

protected:
    bool DescribePort(const std::string& rtName, MidiDeviceInfo& info) override;
    void AddDetails(std::vector<MidiDeviceInfo>& devices) override;

private:
    CAlsaBackend();
    // The sequencer address of the device of this name, false when none.
    bool FindAddress(const std::string& name, bool input, int& client, int& port);
};
