#pragma once

#include "midi/backend/CMidiBackend.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

// One message a virtual output received, with the time it arrived.
struct VirtualMidiMessage {
    int64_t time = 0;  // microseconds of the time source (steady clock by default)
    int64_t stamp = 0; // the due time the sender gave (0: now)
    std::vector<uint8_t> bytes;
};

// A MIDI system inside the process, for tests and benchmarks
// (ZAV_MIDI_BACKEND=virtual). Outputs record every message with a time stamp;
// inputs are fed by code. With ZAV_VIRTUAL_MIDI_LOG naming a file, every
// recorded message is also appended there as "device<TAB>hex bytes", so that
// a test can see what another process sent. Safe to use from any thread.
class CVirtualBackend : public CMidiBackend {
public:
    static CVirtualBackend& Instance();

    const char* GetName() const override { return "Virtual"; }
    bool IsAvailable() override { return true; }
    void ListDevices(bool input, std::vector<MidiDeviceInfo>& out) override;
    std::unique_ptr<CMidiOutConnection> OpenOutput(const std::string& name,
                                                   std::string& error) override;
    std::unique_ptr<CMidiInConnection> OpenInput(const std::string& name, MidiInputHandler handler,
                                                 std::string& error) override;

    // --- Control, for tests and benchmarks ----------------------------------
    // Back to the default devices ("Virtual Out 1" to "Virtual Out 3",
    // "Virtual In 1"), no recordings, no failing opens, steady-clock stamps.
    void Reset();
    void SetDevices(std::vector<std::string> outputs, std::vector<std::string> inputs);
    // Opening this device fails from now on (or works again).
    void SetOpenFails(const std::string& name, bool fails);
    // Outputs opened from now on say that they play at the time stamp
    // (CMidiOutConnection::DeliversAtStamp), as JACK and ALSA queue outputs do.
    void SetDeliversAtStamp(const std::string& name, bool timed);
    // Outputs opened from now on tell this (CMidiOutConnection::GetNotice),
    // as an ALSA output without a queue does.
    void SetNotice(const std::string& name, std::string notice);
    // Time stamps of recorded messages; called on the sending thread.
    void SetTimeSource(std::function<int64_t()> nowMicros);
    // Devices that SetDevices takes away while open behave as unplugged:
    // sends to them fail and their inputs fall silent.
    std::vector<VirtualMidiMessage> GetMessages(const std::string& output) const;
    void ClearMessages();
    // Connections of this device that are open now.
    int GetOpenCount(const std::string& name) const;
    // Hands one message to every open connection of the input, on the calling
    // thread, stamped `stampMicros` (0: now, from the time source, as a real
    // system stamps on arrival). False when none is open. An input taken away
    // by SetDevices receives nothing more.
    bool Feed(const std::string& input, std::span<const uint8_t> bytes, int64_t stampMicros = 0);

    // Called by the connections. False when the output is no longer listed.
    bool Record(const std::string& output, std::span<const uint8_t> bytes, int64_t stamp);
    void Closed(const std::string& name);

    struct InputSlot {
        std::mutex mutex; // held while the handler runs and when the connection closes
        MidiInputHandler handler;
        std::string name;
    };

private:
    CVirtualBackend();

    mutable std::mutex m_mutex;
    std::vector<std::string> m_outputs;
    std::vector<std::string> m_inputs;
    std::set<std::string> m_failing;
    std::set<std::string> m_timed;
    std::map<std::string, std::string> m_notices;
    std::function<int64_t()> m_now;
    // A deque: recording never moves what was recorded, so a long run sends
    // no message late because the record had to grow.
    std::map<std::string, std::deque<VirtualMidiMessage>> m_recorded;
    std::map<std::string, int> m_openCount;
    std::vector<std::weak_ptr<InputSlot>> m_slots;
    std::FILE* m_log = nullptr;
};
