#pragma once

#include "midi/CMidiOutDev.h"
#include "midi/ChaseState.h"
#include "midi/MidiDeviceInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CMidiDevList;
struct MidiDeviceSettings;

// Which output device each track port plays on, for one playback: entry 0 is
// the default device (no port, or a port nobody listed), entries 1.. are the
// listed ports in the settings' order. Each device is opened once, however
// many ports name it. Lives exactly as long as its player.
class COutPortMap {
public:
    static constexpr int kNoDevice = -2;

    struct Entry {
        uint8_t port = 0;         // low byte of the listed port number (unused for entry 0)
        int deviceId = kNoDevice; // index in the device list, or kNoDevice
        int deviceIndex = -1;     // index in the opened devices
    };

    COutPortMap() = default;
    // Devices reset and closed.
    ~COutPortMap();
    COutPortMap(const COutPortMap&) = delete;
    COutPortMap& operator=(const COutPortMap&) = delete;

    // One entry per settings row plus the default, devices found by name.
    void Build(const MidiDeviceSettings& settings, const CMidiDevList& devices);
    // Opens the distinct devices in entry order; returns how many were opened,
    // 0 when no entry names a present device or any open failed.
    int Open();

    // Index of the opened device for a track's port byte (bit 7 set: no port),
    // or -1 when that port plays nowhere.
    int DeviceIndexFor(uint8_t portByte) const;
    CMidiOutDev* DeviceFor(uint8_t portByte);

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    std::size_t GetDeviceCount() const { return m_devices.size(); }
    CMidiOutDev& GetDevice(std::size_t index) { return *m_devices[index]; }
    ChaseState& GetChaseState(std::size_t index) { return m_chase[index]; }
    const ChaseState& GetChaseState(std::size_t index) const { return m_chase[index]; }
    // The name of the device that a failed Open could not open, if any.
    const std::string& GetFailedDevice() const { return m_failedDevice; }
    // Why it could not be opened, as the backend said.
    const std::string& GetFailedReason() const { return m_failedReason; }

    // Resets every opened device (see CMidiOutDev::Reset).
    void ResetAll();

private:
    std::vector<Entry> m_entries;
    std::vector<MidiDeviceInfo> m_listed; // outputs of the device list the ids refer to
    std::vector<std::unique_ptr<CMidiOutDev>> m_devices;
    std::vector<ChaseState> m_chase;
    std::string m_failedDevice;
    std::string m_failedReason;
};
