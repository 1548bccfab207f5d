#pragma once

#include "midi/CMidiDeviceWatch.h"
#include "midi/CPlayer.h"
#include "midi/RecordSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMidiInput;

// What a playback does besides playing: the metronome, and recording (input
// stays open, playback runs until Stop).
struct PlayOptions {
    bool record = false;
    bool clicks = false; // a click on every beat
    int countIn = 0;     // measures of clicks before the start
    MetronomeSound sound;
};
class CSong;
struct MidiDeviceSettings;

// The play and stop sequences around one CPlayer: MIDI input is closed while
// a song plays (the outputs must be free) and opened again when it stops or
// fails to start; a recording opens it again once the outputs are open. Each playback has a serial
// number that its notices carry, so that a notice still queued when its player is gone (or
// replaced) can be recognised and dropped.
//
// Threads: UI thread, except the notify callback (the player's timer thread).
class CPlaySession {
public:
    using StartError = CPlayer::StartError;
    // Timer thread: post (serial, notice) on to the UI thread.
    using Notify = std::function<void(uint64_t serial, const PlayNotice& notice)>;

    CPlaySession(CMidiInput& input, const MidiDeviceSettings& settings)
        : m_input(input), m_settings(settings) {}
    ~CPlaySession();
    CPlaySession(const CPlaySession&) = delete;
    CPlaySession& operator=(const CPlaySession&) = delete;

    // Starts `song` at `startTick`, on the outputs of `settings` when given
    // (for this playback only), else on those the session was made with. On
    // failure nothing plays and input was opened again (when it had been open).
    StartError Play(CSong& song, uint32_t startTick, Notify notify,
                    const CPlayer::Progress& progress = {},
                    std::unique_ptr<CPlayClock> clock = nullptr,
                    const MidiDeviceSettings* settings = nullptr, const PlayOptions& options = {});
    bool IsRecording() const { return m_player && m_recording; }
    // Stops (devices reset and closed) and opens input again if it was open
    // before playing and `reopenInput` holds. Nothing when idle.
    void Stop(bool reopenInput = true);
    // Cycles the devices' systems missed during the last playback that
    // stopped (JACK xruns).
    uint64_t GetLastXruns() const { return m_lastXruns; }
    bool IsPlaying() const { return m_player != nullptr; }
    CPlayer* GetPlayer() const { return m_player.get(); }
    // True when a notice of this serial belongs to the playback running now.
    bool IsCurrent(uint64_t serial) const { return m_player && serial == m_serial; }
    // The serial of the last playback started.
    uint64_t GetSerial() const { return m_serial; }
    // Name of the output that failed to open at the last start, if any.
    const std::string& GetFailedDevice() const { return m_failedDevice; }
    // Why it could not be opened, as its backend said.
    const std::string& GetFailedReason() const { return m_failedReason; }
    // The outputs named by the settings that the system did not list when
    // the last start found no device.
    const std::vector<std::string>& GetMissingDevices() const { return m_missingDevices; }

    // Everything open now: the playing outputs, or MIDI input and thru.
    std::vector<CMidiDeviceWatch::Device> GetDevicesInUse() const;

    // What a vanished device made the session do.
    // A recording's input that vanishes stops the recording (kStoppedRecording);
    // the owner keeps what was taken.
    enum class LostAction {
        kNone,
        kStoppedPlayback,
        kClosedInput,
        kDroppedThru,
        kStoppedRecording
    };
    LostAction OnDeviceLost(const CMidiDeviceWatch::Device& device);

private:
    CMidiInput& m_input;
    const MidiDeviceSettings& m_settings;
    std::unique_ptr<CPlayer> m_player;
    uint64_t m_lastXruns = 0;
    uint64_t m_serial = 0;
    bool m_reopenInput = false;
    bool m_recording = false;
    std::string m_failedDevice;
    std::string m_failedReason;
    std::vector<std::string> m_missingDevices;
};
