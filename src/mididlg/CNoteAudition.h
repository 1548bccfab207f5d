#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

class COutPortMap;
struct MidiDeviceSettings;

// Sounds single notes outside playback (a key of the piano roll clicked):
// the outputs of the settings are opened on first use, as playback would
// map a track's port, and closed again (reset) after a few idle seconds, on
// Close, and before playback starts. UI thread only.
class CNoteAudition : public QObject {
public:
    explicit CNoteAudition(const MidiDeviceSettings& settings, QObject* parent = nullptr);
    ~CNoteAudition() override;

    // Sends a short message to the output of the track port byte (bit 7 set:
    // no port). False when no output can be opened for it.
    bool Send(uint8_t portByte, uint8_t status, uint8_t data1, uint8_t data2);
    // Silences and closes the outputs.
    void Close();
    bool IsOpen() const { return m_map != nullptr; }

private:
    const MidiDeviceSettings& m_settings;
    std::unique_ptr<COutPortMap> m_map;
    QTimer m_idle;
};
