/*
 * Opens a MIDI input through the device's backend and filters what that backend delivers. Receive
 * runs on the backend's thread and drops everything until Start sets m_started. It passes system
 * exclusive messages to the long handler and packs messages of one to three bytes into a uint32
 * for the handler. Reset only clears the flag, while Close also drops the connection.
 */
#include "midi/CMidiInDev.h"

#include "midi/backend/CMidiBackend.h"

CMidiInDev::~CMidiInDev() {
    if (IsOpen()) {
        Reset();
        Close();
    }
}

bool CMidiInDev::Open(const MidiDeviceInfo& device, Handler handler) {
    // Closing first keeps the previous connection from calling Receive while m_handler is
    // replaced.
    Close();
    m_handler = std::move(handler);
    m_started = false;
    std::string error;
    if (device.backend)
        m_connection = device.backend->OpenInput(
            device.name, [this](std::span<const uint8_t> m, int64_t stamp) { Receive(m, stamp); },
            error);
    else
        error = "no backend";
    if (!m_connection) {
        m_lastResult = kOpenFailed;
        m_lastError = error;
        return false;
    }
    m_lastResult = kOk;
    return true;
}

void CMidiInDev::Receive(std::span<const uint8_t> message, int64_t stampMicros) {
    // The acquire load pairs with the release stores in Start and Reset.
    if (!m_started.load(std::memory_order_acquire) || message.empty())
        return;
    if (message[0] == 0xF0) {
        if (m_longHandler)
            m_longHandler(message, stampMicros);
        return;
    }
    // Drops messages longer than three bytes, those starting with a data byte, and a lone F7. F0
    // was routed above.
    if (message.size() > 3 || message[0] < 0x80 || message[0] == 0xF0 || message[0] == 0xF7)
        return;
    // Byte i lands at bits 8*i, so 90 3C 64 packs to 0x643C90.
    uint32_t packed = 0;
    for (std::size_t i = 0; i < message.size(); ++i)
        packed |= uint32_t{message[i]} << (8 * i);
    if (m_handler)
        m_handler(packed, stampMicros);
}

bool CMidiInDev::Start() {
    if (!m_connection) {
        m_lastResult = kNotOpen;
        return false;
    }
    m_started.store(true, std::memory_order_release);
    m_lastResult = kOk;
    return true;
}

bool CMidiInDev::Reset() {
    if (!m_connection) {
        m_lastResult = kNotOpen;
        return false;
    }
    m_started.store(false, std::memory_order_release);
    m_lastResult = kOk;
    return true;
}

bool CMidiInDev::Close() {
    m_started = false;
    m_connection.reset();
    m_lastResult = kOk;
    return true;
}
