/*
 * Opens an RtMidi input port and passes each incoming message to the handler. Open sets the
 * callback and clears the error sink before openPort, so the sink reports only that call's errors.
 * The connection owns the handler, the sink and the RtMidi object.
 */
#include "midi/backend/CRtMidiInConnection.h"
#include "util/Tr.h"

std::unique_ptr<CRtMidiInConnection>
CRtMidiInConnection::Open(std::unique_ptr<RtMidiIn> midi, std::unique_ptr<RtMidiErrorSink> sink,
                          unsigned index, MidiInputHandler handler, std::string& error) {
    std::unique_ptr<CRtMidiInConnection> c(new CRtMidiInConnection);
    c->m_handler = std::move(handler);
    c->m_sink = std::move(sink);
    try {
        // Drops system exclusive and keeps timing and active sensing messages.
        midi->ignoreTypes(true, false, false);
        midi->setCallback(&CRtMidiInConnection::OnMessage, c.get());
        c->m_sink->Clear();
        midi->openPort(index, "In");
        if (c->m_sink->Failed() || !midi->isPortOpen()) {
            error = c->m_sink->Failed() ? Tr("CRtMidiInConnection", "ポートを開けません (") +
                                              c->m_sink->Text() + ")"
                                        : Tr("CRtMidiInConnection", "ポートを開けません");
            // On failure the connection is destroyed with m_midi still null, so the destructor
            // closes nothing.
            midi.reset(); // before the sink and handler it points to
            return nullptr;
        }
    } catch (const std::exception& e) {
        error = std::string(Tr("CRtMidiInConnection", "ポートを開けません (")) + e.what() + ")";
        midi.reset();
        return nullptr;
    }
    c->m_midi = std::move(midi);
    return c;
}

CRtMidiInConnection::~CRtMidiInConnection() {
    // closePort runs inside try so that no exception leaves the destructor; the reset then stops
    // callbacks before the handler goes.
    try {
        if (m_midi)
            m_midi->closePort();
    } catch (const std::exception&) {
    }
    m_midi.reset();
}

void CRtMidiInConnection::OnMessage(double, std::vector<unsigned char>* message, void* self) {
    auto* c = static_cast<CRtMidiInConnection*>(self);
    // Null or empty messages never reach the handler.
    if (message && !message->empty() && c->m_handler)
        c->m_handler(std::span<const uint8_t>(message->data(), message->size()));
}
