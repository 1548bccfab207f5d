#include "midi/backend/CRtMidiInConnection.h"

#include "midi/CSteadyPlayClock.h"

std::unique_ptr<CRtMidiInConnection>
CRtMidiInConnection::Open(std::unique_ptr<RtMidiIn> midi, std::unique_ptr<RtMidiErrorSink> sink,
                          unsigned index, MidiInputHandler handler, std::string& error) {
    std::unique_ptr<CRtMidiInConnection> c(new CRtMidiInConnection);
    c->m_handler = std::move(handler);
    c->m_sink = std::move(sink);
    try {
        // System exclusive comes through for recording; CMidiInDev drops it
        // for whoever has no use for it.
        midi->ignoreTypes(false, false, false);
        midi->setCallback(&CRtMidiInConnection::OnMessage, c.get());
        c->m_sink->Clear();
        midi->openPort(index, "In");
        if (c->m_sink->Failed() || !midi->isPortOpen()) {
            error = c->m_sink->Failed() ? "ポートを開けません (" + c->m_sink->Text() + ")"
                                        : "ポートを開けません";
            midi.reset(); // before the sink and handler it points to
            return nullptr;
        }
    } catch (const std::exception& e) {
        error = std::string("ポートを開けません (") + e.what() + ")";
        midi.reset();
        return nullptr;
    }
    c->m_midi = std::move(midi);
    return c;
}

CRtMidiInConnection::~CRtMidiInConnection() {
    try {
        if (m_midi)
            m_midi->closePort();
    } catch (const std::exception&) {
    }
    m_midi.reset();
}

void CRtMidiInConnection::OnMessage(double, std::vector<unsigned char>* message, void* self) {
    auto* c = static_cast<CRtMidiInConnection*>(self);
    // RtMidi gives only the time since the previous message: the arrival is
    // the best absolute stamp it allows.
    if (message && !message->empty() && c->m_handler)
        c->m_handler(std::span<const uint8_t>(message->data(), message->size()),
                     CSteadyPlayClock::Now());
}
