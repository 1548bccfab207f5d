#include "midi/CMidiInput.h"

#include "midi/CMidiDevList.h"
#include "midi/MidiDeviceSettings.h"

bool CMidiInput::Open() {
    if (m_in)
        return true;
    if (m_settings.nameIn.empty())
        return false; // without asking the sound system
    const CMidiDevList devices;
    const int in = devices.FindByName(m_settings.nameIn, true);
    if (in < 0)
        return false;
    // Thru first, so that the very first message already has somewhere to go.
    auto thru = std::make_unique<CMidiOutDev>();
    const int out =
        m_settings.nameThru.empty() ? -1 : devices.FindByName(m_settings.nameThru, false);
    if (out < 0 || !thru->Open(devices.GetOutput(static_cast<std::size_t>(out))))
        thru.reset();
    {
        std::lock_guard lock(m_thruMutex);
        m_thru = std::move(thru);
        m_thruName = m_thru ? m_settings.nameThru : std::string();
    }
    auto dev = std::make_unique<CMidiInDev>();
    dev->SetLongHandler(
        [this](std::span<const uint8_t> m, int64_t stamp) { ReceiveLong(m, stamp); });
    if (!dev->Open(devices.GetInput(static_cast<std::size_t>(in)),
                   [this](uint32_t m, int64_t stamp) { Receive(m, stamp); }) ||
        !dev->Start()) {
        dev.reset();
        DropThru();
        return false;
    }
    m_in = std::move(dev);
    m_inName = m_settings.nameIn;
    m_held = {};
    m_heldCount = 0;
    return true;
}

void CMidiInput::Close() {
    // The input first: once it is closed no backend thread sends to thru.
    m_in.reset();
    m_inName.clear();
    DropThru();
}

void CMidiInput::DropThru() {
    std::unique_ptr<CMidiOutDev> thru;
    {
        std::lock_guard lock(m_thruMutex);
        thru = std::move(m_thru);
        m_thruName.clear();
    }
    // Its destructor resets it (outside the lock: a JACK port lingers).
}

bool CMidiInput::HasThru() const {
    std::lock_guard lock(m_thruMutex);
    return m_thru != nullptr;
}

void CMidiInput::Receive(uint32_t message, int64_t stampMicros) {
    {
        std::lock_guard lock(m_thruMutex);
        if (m_thru)
            m_thru->ShortMsg(message); // a failed send is not worth stopping for
    }
    // A recording takes every message: no call per message for the chords.
    if (CMidiInputRing* ring = m_ring.load(std::memory_order_acquire))
        ring->PushShort(message, stampMicros);
    else if (m_receiver)
        m_receiver(message, stampMicros);
}

void CMidiInput::ReceiveLong(std::span<const uint8_t> message, int64_t stampMicros) {
    if (CMidiInputRing* ring = m_ring.load(std::memory_order_acquire))
        ring->Push(message, stampMicros);
}

void CMidiInput::OnShortMessage(uint32_t message) {
    const uint8_t status = message & 0xFF;
    const uint8_t note = (message >> 8) & 0x7F;
    const uint8_t velocity = (message >> 16) & 0x7F;
    const uint8_t kind = status & 0xF0;
    if (kind == 0x90 && velocity > 0) {
        ++m_heldCount;
        m_held[note] = 1;
        return;
    }
    if (kind != 0x80 && kind != 0x90)
        return;
    // A release that was never counted (pressed before input opened) does nothing.
    if (m_heldCount == 0)
        return;
    if (--m_heldCount > 0)
        return;
    const HeldNotes chord = m_held;
    m_held = {};
    if (m_chordHandler)
        m_chordHandler(chord);
}
