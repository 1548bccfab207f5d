/*
 * Sends short and system exclusive messages through a backend output connection and records each
 * failure in m_lastResult and m_lastError. ShortMsg tracks sounding notes in a bitmap of 16
 * channels by 128 notes. Reset walks that bitmap to switch those notes off before sending the
 * channel-wide controllers. m_dirty lets Reset skip all of this when nothing was sent. A stamp set
 * by SetTimeStamp applies to every Send until Reset clears it.
 */
#include "midi/CMidiOutDev.h"

#include "midi/CMidiLongMsg.h"
#include "midi/backend/CMidiBackend.h"

CMidiOutDev::~CMidiOutDev() {
    if (IsOpen()) {
        Reset();
        Close();
    }
}

bool CMidiOutDev::Fail(Result result, std::string_view text) {
    m_lastResult = result;
    // A device that went away fails every message on the timer thread: the
    // same text again costs no allocation.
    if (m_lastError != text)
        m_lastError.assign(text);
    // Returns false so that callers can write return Fail(...).
    return false;
}

bool CMidiOutDev::Open(const MidiDeviceInfo& device) {
    Close();
    m_name = device.name;
    // A newly opened device starts with no notes recorded as sounding.
    m_sounding = {};
    m_dirty = false;
    if (!device.backend)
        return Fail(kOpenFailed, "no backend");
    std::string error;
    m_connection = device.backend->OpenOutput(device.name, error);
    if (!m_connection)
        return Fail(kOpenFailed, error);
    m_lastResult = kOk;
    return true;
}

int CMidiOutDev::ShortMessageLength(uint8_t status) {
    // Statuses below 0x80 are data bytes. Channel statuses 80–BF and E0–EF take 3 bytes and C0–DF
    // take 2. Among F1–FF, F1 and F3 take 2, F2 takes 3, and the rest take 1.
    if (status < 0x80)
        return 0;
    if (status < 0xC0 || (status >= 0xE0 && status < 0xF0))
        return 3;
    if (status < 0xE0)
        return 2;
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    case 0xF0:
    case 0xF7:
        return 0;
    default:
        return 1;
    }
}

bool CMidiOutDev::Send(const uint8_t* bytes, std::size_t length) {
    if (!m_connection)
        return Fail(kNotOpen, "not open");
    // Marked before sending, so even a failed send makes the next Reset send its silencing
    // messages.
    m_dirty = true;
    const std::span<const uint8_t> message(bytes, length);
    // A nonzero stamp schedules the message for that time, and zero sends it now.
    if (!(m_stamp != 0 ? m_connection->SendAt(message, m_stamp) : m_connection->Send(message)))
        return Fail(kSendFailed, m_connection->GetError());
    m_lastResult = kOk;
    return true;
}

bool CMidiOutDev::ShortMsg(uint32_t message) {
    const uint8_t status = static_cast<uint8_t>(message);
    const int length = ShortMessageLength(status);
    if (length == 0)
        return Fail(kBadMessage, "not a short message");
    // Data bytes are masked to 7 bits, so 0xBC in data 1 becomes note 0x3C.
    const uint8_t bytes[3] = {status, static_cast<uint8_t>((message >> 8) & 0x7F),
                              static_cast<uint8_t>((message >> 16) & 0x7F)};
    const uint8_t kind = status & 0xF0;
    if (kind == 0x80 || kind == 0x90) {
        // Note n is bit n&63 of word n>>6; for example, note 70 is bit 6 of word 1.
        const uint64_t bit = uint64_t{1} << (bytes[1] & 63);
        uint64_t& word = m_sounding[status & 0x0F][bytes[1] >> 6];
        // A note-on with velocity 0 clears the bit, just as a note-off does.
        if (kind == 0x90 && bytes[2] != 0)
            word |= bit;
        else
            word &= ~bit;
    }
    return Send(bytes, static_cast<std::size_t>(length));
}

bool CMidiOutDev::LongMsg(const CMidiLongMsg& message) {
    if (message.GetLength() == 0)
        return Fail(kBadMessage, "empty message");
    return Send(message.GetData().data(), message.GetLength());
}

bool CMidiOutDev::Reset() {
    if (!m_connection)
        return Fail(kNotOpen, "not open");
    // Cleared first so that the silencing messages go out now rather than at a future stamp.
    m_stamp = 0;
    if (!m_dirty)
        return true;
    bool ok = true;
    for (int c = 0; c < 16; ++c)
        for (int n = 0; n < 128; ++n)
            if (m_sounding[c][n >> 6] & (uint64_t{1} << (n & 63))) {
                const uint8_t off[3] = {static_cast<uint8_t>(0x80 | c), static_cast<uint8_t>(n), 0};
                // Send is evaluated before &&, so every message is attempted even after one fails.
                ok = Send(off, 3) && ok;
            }
    for (int c = 0; c < 16; ++c)
        for (const uint8_t cc : {120, 123, 64}) {
            const uint8_t msg[3] = {static_cast<uint8_t>(0xB0 | c), cc, 0};
            ok = Send(msg, 3) && ok;
        }
    m_sounding = {};
    m_dirty = false;
    // A later successful send may have set kOk, so Fail restores kSendFailed with the last error
    // text. The bitmap is cleared either way.
    return ok || Fail(kSendFailed, m_lastError);
}

bool CMidiOutDev::Close() {
    // Dropping the connection sends nothing; Open clears the bitmap that is left behind.
    m_connection.reset();
    m_lastResult = kOk;
    return true;
}
