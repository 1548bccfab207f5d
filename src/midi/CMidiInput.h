#pragma once

#include "midi/CMidiInDev.h"
#include "midi/CMidiInputRing.h"
#include "midi/CMidiOutDev.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct MidiDeviceSettings;

// MIDI input for step entry: the input device named NameIn and the thru
// device named NameThru. Every incoming short message is echoed to thru at
// once, on the backend's input thread, and then handed to the receiver (by
// value, in arrival order), which posts it to the UI thread. There
// OnShortMessage collects the notes held together; when the last one is
// released the chord goes to the chord handler.
//
// Threads: everything but the receiver runs on the UI thread. The receiver
// and the thru sends run on the backend thread; Close waits for them.
class CMidiInput {
public:
    // Per note number 0..127: 1 when it was pressed for this chord.
    using HeldNotes = std::array<uint8_t, 128>;
    // Backend input thread: copy the message on to the UI thread; touch no UI
    // object, never block. `stampMicros`: when it arrived, in microseconds of
    // the steady clock that the player's due times use (CSteadyPlayClock::Now).
    using Receiver = std::function<void(uint32_t message, int64_t stampMicros)>;
    // UI thread.
    using ChordHandler = std::function<void(const HeldNotes& notes)>;

    explicit CMidiInput(const MidiDeviceSettings& settings) : m_settings(settings) {}
    ~CMidiInput() { Close(); }
    CMidiInput(const CMidiInput&) = delete;
    CMidiInput& operator=(const CMidiInput&) = delete;

    // Set before the first Open.
    void SetReceiver(Receiver receiver) { m_receiver = std::move(receiver); }
    void SetChordHandler(ChordHandler handler) { m_chordHandler = std::move(handler); }

    // Opens input and thru by the settings' names from a fresh device list;
    // true when the input is open (also when it already was). A thru device
    // that is missing or refuses to open leaves input without thru.
    bool Open();
    // Stops delivery, then resets and closes the thru device: notes that were
    // echoed and not released are switched off.
    void Close();
    bool IsOpen() const { return m_in != nullptr; }
    bool HasThru() const;
    // Names of the devices open now (empty when none).
    const std::string& GetInputName() const { return m_inName; }
    const std::string& GetThruName() const { return m_thruName; }
    // The thru device went away: input goes on without it.
    void DropThru();

    // While set, every message (system exclusive ones too) goes into `ring`
    // on the backend thread, for a recording, instead of to the receiver
    // (thru still plays); null stops that. The
    // ring must outlive its use: clear it (or Close) before it goes.
    void SetRecordRing(CMidiInputRing* ring) { m_ring.store(ring, std::memory_order_release); }

    // One message that the receiver handed over, on the UI thread.
    void OnShortMessage(uint32_t message);
    int GetHeldCount() const { return m_heldCount; }

private:
    void Receive(uint32_t message, int64_t stampMicros);
    void ReceiveLong(std::span<const uint8_t> message, int64_t stampMicros);

    const MidiDeviceSettings& m_settings;
    Receiver m_receiver;
    ChordHandler m_chordHandler;
    std::unique_ptr<CMidiInDev> m_in;
    mutable std::mutex m_thruMutex; // the backend thread sends while the UI may drop thru
    std::unique_ptr<CMidiOutDev> m_thru;
    std::string m_inName;
    std::string m_thruName;
    std::atomic<CMidiInputRing*> m_ring{nullptr};
    HeldNotes m_held{};
    int m_heldCount = 0;
};
