/*
 * Play closes MIDI input, advances the serial, builds and opens the new player's port map, tags
 * its notices with that serial, sets up the metronome, opens input for a recording and starts the
 * player. Any failure destroys the player and reopens input if it had been open. Stop closes a
 * recording's input first, stops and destroys the player while keeping its xruns, and may reopen
 * input. OnDeviceLost matches a vanished device against what is open and stops or closes only the
 * matching part.
 */
#include "midi/CPlaySession.h"

#include "midi/CMidiDevList.h"
#include "midi/CMidiInput.h"
#include "midi/MidiDeviceSettings.h"

CPlaySession::~CPlaySession() {
    // At exit input is closed by its owner; only the devices are reset here.
    m_player.reset();
}

CPlaySession::StartError CPlaySession::Play(CSong& song, uint32_t startTick, Notify notify,
                                            const CPlayer::Progress& progress,
                                            std::unique_ptr<CPlayClock> clock,
                                            const MidiDeviceSettings* settings,
                                            const PlayOptions& options) {
    // A Play while one already runs changes nothing and reports kNone; the running playback
    // continues.
    if (m_player)
        return StartError::kNone;
    m_failedDevice.clear();
    m_failedReason.clear();
    m_missingDevices.clear();
    const MidiDeviceSettings& devicesToUse = settings ? *settings : m_settings;
    // Remembered before input is closed, so that both the failure path and Stop know whether to
    // open it again.
    m_reopenInput = m_input.IsOpen();
    m_input.Close();
    // Advanced before anything can fail, so even a failed start leaves earlier serials behind
    // GetSerial.
    const uint64_t serial = ++m_serial;
    StartError error = StartError::kNone;
    // The player's own start sequence; the failed device and why are known
    // only to its map.
    auto player = std::make_unique<CPlayer>(song, startTick, std::move(clock));
    const CMidiDevList devices;
    player->GetPortMap().Build(devicesToUse, devices);
    if (player->GetPortMap().Open() == 0) {
        m_failedDevice = player->GetPortMap().GetFailedDevice();
        m_failedReason = player->GetPortMap().GetFailedReason();
        m_missingDevices = devicesToUse.FindMissingOutputs(devices.GetOutputs());
        error = StartError::kNoDevice;
    } else {
        // The serial is captured by value, so each notice stays tagged with its own playback after
        // a later Play.
        player->SetNotify([notify = std::move(notify), serial](const PlayNotice& n) {
            if (notify)
                notify(serial, n);
        });
        player->SetEndless(options.record);
        std::string clickError;
        if (!player->SetMetronome(options.sound, options.countIn, options.clicks, clickError)) {
            m_failedDevice = options.sound.GetDeviceName();
            m_failedReason = clickError;
            error = StartError::kNoClickDevice;
        } else if (options.record && !m_input.Open()) {
            error = StartError::kNoInput;
        } else if (!player->Start(progress)) {
            error = player->WasCancelled() ? StartError::kCancelled : StartError::kNothingToPlay;
        }
    }
    // Input is closed again because a recording may have opened it; the player goes before input
    // reopens, so the outputs are free by then.
    if (error != StartError::kNone) {
        m_input.Close();
        player.reset();
        if (m_reopenInput)
            m_input.Open();
        m_reopenInput = false;
        return error;
    }
    m_player = std::move(player);
    m_recording = options.record;
    return StartError::kNone;
}

void CPlaySession::Stop(bool reopenInput) {
    if (!m_player)
        return;
    // A recording's input first: its last message has arrived when it is closed.
    if (m_recording)
        m_input.Close();
    m_recording = false;
    m_player->Stop(); // the timer chain, then the devices are reset
    // Read after Stop, which counts the xruns since Start, and before reset destroys the player.
    m_lastXruns = m_player->GetXruns();
    m_player.reset(); // closes the devices
    if (m_reopenInput && reopenInput)
        m_input.Open();
    m_reopenInput = false;
}

std::vector<CMidiDeviceWatch::Device> CPlaySession::GetDevicesInUse() const {
    std::vector<CMidiDeviceWatch::Device> out;
    if (m_player) {
        COutPortMap& map = m_player->GetPortMap();
        for (std::size_t i = 0; i < map.GetDeviceCount(); ++i)
            out.push_back({map.GetDevice(i).GetName(), false});
        // While playing, input is listed only for a recording, and thru is never listed.
        if (m_recording && m_input.IsOpen())
            out.push_back({m_input.GetInputName(), true});
        return out;
    }
    if (m_input.IsOpen())
        out.push_back({m_input.GetInputName(), true});
    if (!m_input.GetThruName().empty())
        out.push_back({m_input.GetThruName(), false});
    return out;
}

CPlaySession::LostAction CPlaySession::OnDeviceLost(const CMidiDeviceWatch::Device& device) {
    if (m_player && m_recording && device.input && m_input.GetInputName() == device.name) {
        Stop();
        return LostAction::kStoppedRecording;
    }
    // While playing, a lost output either stops playback or is ignored; the input and thru checks
    // below are not reached for outputs.
    if (m_player && !device.input) {
        COutPortMap& map = m_player->GetPortMap();
        for (std::size_t i = 0; i < map.GetDeviceCount(); ++i)
            if (map.GetDevice(i).GetName() == device.name) {
                Stop();
                return LostAction::kStoppedPlayback;
            }
        return LostAction::kNone;
    }
    if (device.input && m_input.IsOpen() && m_input.GetInputName() == device.name) {
        m_input.Close();
        return LostAction::kClosedInput;
    }
    if (!device.input && !m_input.GetThruName().empty() && m_input.GetThruName() == device.name) {
        m_input.DropThru();
        return LostAction::kDroppedThru;
    }
    return LostAction::kNone;
}
