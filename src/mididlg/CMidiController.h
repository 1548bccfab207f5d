#pragma once

#include "edit/CTake.h"
#include "midi/CMidiDeviceWatch.h"
#include "midi/CMidiInput.h"
#include "midi/CMidiInputRing.h"
#include "midi/CPlayMailbox.h"
#include "midi/CPlaySession.h"
#include "midi/MidiDeviceSettings.h"
#include "util/Tr.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CIniProfile;
class CSong;
struct SynthSettings;

// MIDI for the windows: plays and stops the song, keeps MIDI input (thru and
// chord entry) open when it may be, takes the dialog's new settings and
// watches the devices in use. What the input's backend thread reports arrives
// here by value through queued calls; the player's timer thread leaves its
// notices in a mailbox that wakes this object (a queued call would allocate and
// take the UI's event queue lock on the thread that sends the notes). A
// position that arrives after its playback has ended is dropped.
//
// UI thread. The application owns one and connects its signals to the track
// sheet (position) and the status bar (device lost).
class CMidiController : public QObject {
    Q_OBJECT
public:
    using StartError = CPlaySession::StartError;

    static constexpr const char* kNoDeviceText =
        TR_NOOP("CMidiController", "有効な MIDI 出力デバイスが設定されていません");
    static constexpr const char* kPlayCaption = TR_NOOP("CMidiController", "ZAV:MIDI演奏");
    static constexpr const char* kNoInputText =
        TR_NOOP("CMidiController", "MIDI 入力デバイスが使用できません");
    static constexpr const char* kRecordCaption = TR_NOOP("CMidiController", "ZAV:MIDI録音");
    static constexpr const char* kRealtimeCaption =
        TR_NOOP("CMidiController", "ZAV:リアルタイム録音");

    // `watchInterval` 0: devices are checked only through CheckDevices().
    explicit CMidiController(MidiDeviceSettings& settings, QObject* parent = nullptr,
                             std::chrono::milliseconds watchInterval = std::chrono::seconds(2));
    ~CMidiController() override;

    // --- Input ---------------------------------------------------------------
    // Opens input and thru (quietly; false when the input could not be opened).
    bool OpenInput();
    void CloseInput();
    bool IsInputOpen() const { return m_input.IsOpen(); }
    CMidiInput& GetInput() { return m_input; }
    // Where completed chords go (the step-entry target's chord entry).
    void SetChordHandler(CMidiInput::ChordHandler handler);

    // --- Playback --------------------------------------------------------------
    // Starts `song` at `startTick` (input closed meanwhile), on the outputs
    // of `through` when given (this playback only), else of the settings.
    // `progress` is called while the play list is built and may keep the
    // windows alive.
    StartError Play(CSong& song, uint32_t startTick, const CPlayer::Progress& progress = {},
                    std::unique_ptr<CPlayClock> clock = nullptr,
                    const MidiDeviceSettings* through = nullptr);
    // What plain playback adds: clicks when `options.clicks` (no count-in).
    void SetPlayOptions(const PlayOptions& options) { m_playOptions = options; }

    // --- Real-time recording ----------------------------------------------------
    // Plays `song` from `startTick` after the count-in with input open, and
    // takes what arrives (stamped by the backend on arrival, placed through
    // the playback's tempo map) until Stop. kNoInput: the input did not open.
    StartError Record(CSong& song, uint32_t startTick, const RecordSettings& settings,
                      const CPlayer::Progress& progress = {},
                      std::unique_ptr<CPlayClock> clock = nullptr,
                      const MidiDeviceSettings* through = nullptr);
    bool IsRecording() const { return m_take != nullptr && m_session.IsRecording(); }
    // After RecordingStopped: the finished take and the span it was recorded
    // over (start tick to stop tick); null when there is none. Once.
    std::unique_ptr<CTake> TakeRecording(uint32_t& from, uint32_t& to);
    // Messages of the last take that found the input ring full (0 normally).
    uint64_t GetRecordDropped() const { return m_recordDropped; }
    // Messages waiting are moved into the take now (a timer does it every 10 ms).
    void DrainInput();

    // Stops, silences and closes the outputs, opens input again.
    void Stop();
    bool IsPlaying() const { return m_session.IsPlaying(); }
    // True while Play builds the play list (the windows are alive meanwhile).
    bool IsStarting() const { return m_starting; }
    CPlayer* GetPlayer() const { return m_session.GetPlayer(); }
    // The output that failed to open at the last start, if one did.
    const std::string& GetFailedDevice() const { return m_session.GetFailedDevice(); }
    // Why it failed, as its backend said.
    const std::string& GetFailedReason() const { return m_session.GetFailedReason(); }
    // After a start that found no device: what the user is told, naming the
    // outputs that are missing or failed.
    QString GetNoDeviceText() const;
    // After a start that found no device: the settings with every output
    // that could not be used played by ZAV Synth instead, when ZAV Synth can
    // play now (listed, with a usable SoundFont, and not itself what failed).
    std::optional<MidiDeviceSettings> GetSynthFallback() const;

    // --- Settings ---------------------------------------------------------------
    const MidiDeviceSettings& GetSettings() const { return m_settings; }
    // The MIDI I/F dialog closed with OK: input closed, the settings replaced
    // and saved, input opened again if it was open. False when saving failed
    // (the new settings hold for this run).
    bool ApplySettings(const MidiDeviceSettings& edited, CIniProfile& profile);
    // The ZAV Synth dialog closed with OK: the settings saved and handed to
    // ZAV Synth for its next open. When ZAV Synth is the thru of open input,
    // input is opened again, so thru sounds with them now; a ZAV Synth that
    // plays keeps its settings until playback stops.
    // False when saving failed (the new settings hold for this run).
    bool ApplySynthSettings(const SynthSettings& edited, CIniProfile& profile);
    // True while the song plays through ZAV Synth.
    bool IsSynthPlaying() const;

    // One device check now (tests; the watch thread does it every interval).
    void CheckDevices();

signals:
    // The tick of the last event sent by the playback running now.
    void PlayPosition(quint32 lastTick);
    void PlayingChanged(bool playing);
    void InputChanged(bool open);
    // A device in use went away; the text says what was done about it.
    void DeviceLost(const QString& text);
    // A recording ended (Stop, or a device that went away): TakeRecording.
    void RecordingStopped();
    // Something worth a line in the status bar: the priority playback runs
    // at (once), cycles the sound system missed while playing.
    void StatusText(const QString& text);

private:
    void TakeNotices();
    void OnDeviceLost(const CMidiDeviceWatch::Device& device);
    void UpdateWatch();
    // Play and Record: `started` sees the outcome before anyone is told.
    StartError StartSession(CSong& song, uint32_t startTick, const CPlayer::Progress& progress,
                            std::unique_ptr<CPlayClock> clock, const MidiDeviceSettings* through,
                            const PlayOptions& options,
                            const std::function<void(StartError)>& started);
    // After the session stopped a recording: the take ends at `stopClock`.
    void FinishRecording(int64_t stopClock);

    MidiDeviceSettings& m_settings;
    CMidiInput m_input;
    CPlaySession m_session;
    std::unique_ptr<CMidiDeviceWatch> m_watch; // last made, first gone: its thread posts here
    bool m_starting = false;
    PlayOptions m_playOptions;
    // Recording: the backend thread writes the ring, the timer drains it.
    std::unique_ptr<CMidiInputRing> m_ring;
    std::unique_ptr<CTake> m_take;
    CPlayTimeMap m_recordMap;
    CPlayClock* m_recordClock = nullptr;
    uint32_t m_recordStart = 0;
    uint32_t m_recordStop = 0;
    uint64_t m_recordDropped = 0;
    QTimer m_drainTimer;
    bool m_priorityTold = false;
    CPlayMailbox m_mailbox;
    // Looks into the mailbox now and then where it has no file descriptor.
    QTimer m_mailboxPoll;
};
