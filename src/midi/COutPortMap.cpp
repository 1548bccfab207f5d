/*
 * Maps track port bytes to output devices for one playback. Build resolves the default output and
 * each configured port to an index in a saved copy of the listed outputs. Open opens each distinct
 * device once and records which opened device serves each entry. DeviceIndexFor picks an entry by
 * port byte and falls back to entry 0. Build must come before Open, and lookups return -1 before
 * Open has run.
 */
#include "midi/COutPortMap.h"

#include "midi/CMidiDevList.h"
#include "midi/MidiDeviceSettings.h"

#include <algorithm>

COutPortMap::~COutPortMap() {
    // The chase states go first, then the entries, and then the devices, whose destructors reset
    // and close them.
    m_chase.clear();
    m_entries.clear();
    m_devices.clear();
}

void COutPortMap::Build(const MidiDeviceSettings& settings, const CMidiDevList& devices) {
    // Open indexes this copy by deviceId, so the ids stay valid even if the device list changes
    // later.
    m_listed = devices.GetOutputs();
    m_entries.assign(settings.ports.size() + 1, Entry{});
    m_entries[0].deviceId = devices.FindByName(settings.nameOut, false);
    for (std::size_t i = 0; i < settings.ports.size(); ++i) {
        Entry& e = m_entries[i + 1];
        e.port = static_cast<uint8_t>(settings.ports[i].port);
        // A row with an empty name gets no device, without a lookup.
        e.deviceId =
            settings.ports[i].name.empty() ? -1 : devices.FindByName(settings.ports[i].name, false);
    }
    // Any negative lookup result is normalised to kNoDevice.
    for (Entry& e : m_entries)
        if (e.deviceId < 0)
            e.deviceId = kNoDevice;
}

int COutPortMap::Open() {
    std::vector<int> ids;
    for (Entry& e : m_entries) {
        if (e.deviceId == kNoDevice)
            continue;
        // deviceIndex is the position of this id among the distinct ids, so entries naming devices
        // 5, 2, 5 get indices 0, 1, 0.
        auto it = std::find(ids.begin(), ids.end(), e.deviceId);
        e.deviceIndex = static_cast<int>(it - ids.begin());
        if (it == ids.end())
            ids.push_back(e.deviceId);
    }
    if (ids.empty())
        return 0;
    for (int id : ids) {
        auto dev = std::make_unique<CMidiOutDev>();
        const bool opened = dev->Open(m_listed[static_cast<std::size_t>(id)]);
        // The device is stored even when it failed to open, so its error text can be read below.
        m_devices.push_back(std::move(dev));
        if (!opened) {
            m_failedDevice = m_listed[static_cast<std::size_t>(id)].name;
            m_failedReason = m_devices.back()->GetLastError();
            // Devices opened before the failure stay in m_devices, and m_chase is left unsized.
            return 0;
        }
    }
    m_chase.assign(m_devices.size(), ChaseState());
    return static_cast<int>(m_devices.size());
}

int COutPortMap::DeviceIndexFor(uint8_t portByte) const {
    if (m_entries.empty())
        return -1;
    std::size_t chosen = 0;
    // With bit 7 set, or with no listed ports, entry 0 is used. Otherwise the first listed port
    // matching the low seven bits wins, and no match also leaves entry 0.
    if ((portByte & 0x80) == 0 && m_entries.size() >= 2) {
        for (std::size_t i = 1; i < m_entries.size(); ++i)
            if (m_entries[i].port == (portByte & 0x7F)) {
                chosen = i;
                break;
            }
    }
    const Entry& e = m_entries[chosen];
    // Only an opened map has device indices.
    if (e.deviceId == kNoDevice || e.deviceIndex < 0 ||
        static_cast<std::size_t>(e.deviceIndex) >= m_devices.size())
        return -1;
    return e.deviceIndex;
}

CMidiOutDev* COutPortMap::DeviceFor(uint8_t portByte) {
    const int i = DeviceIndexFor(portByte);
    return i < 0 ? nullptr : m_devices[static_cast<std::size_t>(i)].get();
}

void COutPortMap::ResetAll() {
    // Only devices that are still open are reset.
    for (auto& d : m_devices)
        if (d->IsOpen())
            d->Reset();
}
