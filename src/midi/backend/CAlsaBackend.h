#pragma once

#include "midi/backend/CRtMidiBackend.h"

#include <string>
#include <string_view>

// The ALSA sequencer through RtMidi. Ports are named "ALSA: client:port" with
// the numbers that change from run to run left out.
class CAlsaBackend : public CRtMidiBackend {
public:
    static CAlsaBackend& Instance();

    const char* GetName() const override { return "ALSA"; }
    // The sequencer device exists and may be opened: no client is made, so a
    // machine without ALSA stays quiet.
    bool IsAvailable() override;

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
};
