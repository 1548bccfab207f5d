#include "mididlg/CNoteAudition.h"

#include "midi/CMidiDevList.h"
#include "midi/COutPortMap.h"
#include "midi/MidiDeviceSettings.h"

namespace {

// Long enough that a run of clicks keeps ZAV Synth's SoundFont loaded.
constexpr int kIdleMs = 8000;

} // namespace

CNoteAudition::CNoteAudition(const MidiDeviceSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings) {
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &CNoteAudition::Close);
}

CNoteAudition::~CNoteAudition() {
    Close();
}

bool CNoteAudition::Send(uint8_t portByte, uint8_t status, uint8_t data1, uint8_t data2) {
    if (!m_map) {
        m_map = std::make_unique<COutPortMap>();
        m_map->Build(m_settings, CMidiDevList());
        if (m_map->Open() == 0) {
            m_map.reset();
            return false;
        }
    }
    m_idle.start(kIdleMs);
    CMidiOutDev* device = m_map->DeviceFor(portByte);
    if (!device)
        return false;
    return device->ShortMsg(uint32_t{status} | (uint32_t{data1} << 8) | (uint32_t{data2} << 16));
}

void CNoteAudition::Close() {
    m_idle.stop();
    // The map resets (note-offs for what still sounds) and closes its devices.
    m_map.reset();
}
