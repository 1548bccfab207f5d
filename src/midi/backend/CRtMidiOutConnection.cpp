/*
 * Sends each message at once through RtMidi; after anything was sent, the destructor sleeps the
 * linger time so it can leave before the port closes.
 */
#include "midi/backend/CRtMidiOutConnection.h"

#include <chrono>
#include <thread>

CRtMidiOutConnection::~CRtMidiOutConnection() {
    if (m_sent && m_linger > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(m_linger));
}

bool CRtMidiOutConnection::Send(std::span<const uint8_t> bytes) {
    if (bytes.empty())
        return false;
    // Cleared first, so Failed reports only this send's errors.
    m_sink->Clear();
    m_sent = true;
    try {
        m_midi->sendMessage(bytes.data(), bytes.size());
    } catch (const std::exception&) {
        return false;
    }
    return !m_sink->Failed();
}
