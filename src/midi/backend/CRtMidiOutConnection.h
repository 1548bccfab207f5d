#pragma once

#include "midi/backend/CMidiOutConnection.h"
#include "midi/backend/RtMidiErrorSink.h"

#include <cstdint>
#include <memory>

// An output port opened through RtMidi.
class CRtMidiOutConnection : public CMidiOutConnection {
public:
    CRtMidiOutConnection(std::unique_ptr<RtMidiOut> midi, std::unique_ptr<RtMidiErrorSink> sink,
                         int64_t lingerMicros)
        : m_sink(std::move(sink)), m_midi(std::move(midi)), m_linger(lingerMicros) {}
    // Waits the linger time when something was sent, then closes.
    ~CRtMidiOutConnection() override;

    bool Send(std::span<const uint8_t> bytes) override;
    const std::string& GetError() const override { return m_sink->Text(); }

private:
    std::unique_ptr<RtMidiErrorSink> m_sink; // outlives m_midi, which reports into it
    std::unique_ptr<RtMidiOut> m_midi;
    int64_t m_linger;
    bool m_sent = false;
};
