#include "midi/backend/CRtMidiOutConnection.h"

bool CRtMidiOutConnection::Send(std::span<const uint8_t> bytes) {
    if (bytes.empty())
        return false;
    m_sink->Clear();
    try {
        m_midi->sendMessage(bytes.data(), bytes.size());
    } catch (const std::exception&) {
        return false;
    }
    return !m_sink->Failed();
}
