#pragma once

#include "midi/backend/CMidiInConnection.h"
#include "midi/backend/RtMidiErrorSink.h"

#include <memory>
#include <string>

// An input port opened through RtMidi. System exclusive input is ignored.
class CRtMidiInConnection : public CMidiInConnection {
public:
    // Opens port `index` of `midi`; null and a reason on failure.
    static std::unique_ptr<CRtMidiInConnection> Open(std::unique_ptr<RtMidiIn> midi,
                                                     std::unique_ptr<RtMidiErrorSink> sink,
                                                     unsigned index, MidiInputHandler handler,
                                                     std::string& error);
    ~CRtMidiInConnection() override;

private:
    CRtMidiInConnection() = default;
    // RtMidi's input thread (ALSA) or the JACK process thread.
    static void OnMessage(double stamp, std::vector<unsigned char>* message, void* self);

    MidiInputHandler m_handler;
    std::unique_ptr<RtMidiErrorSink> m_sink;
    std::unique_ptr<RtMidiIn> m_midi; // destroyed first: its thread stops before the rest goes
};
