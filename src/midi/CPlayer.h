#pragma once

#include "midi/CMetronome.h"
#include "midi/CMidiLongMsg.h"
#include "midi/COutPortMap.h"
#include "midi/CPlayClock.h"
#include "midi/CPlayTimeMap.h"
#include "midi/RecordSettings.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CSong;
class CTrack;
struct MidiDeviceSettings;

// One entry of the play list: a message at a play-list time.
struct PlayEvent {
    uint32_t time = 0;    // play-list time in ticks (song ticks minus the time offset)
    uint32_t message = 0; // status in the low byte, then data 1, data 2, flags;
                          // channel messages keep only the bytes they send
    uint32_t data = 0;    // Set Tempo: microseconds per quarter; sysex: index of its long message
    uint8_t port = 0x80;  // the track's port byte at this event
};

// Where playback is, as of the moment the engine started waiting for the next
// event. Ticks are song ticks; clocks are microseconds of the player's clock.
struct PlayPosition {
    uint32_t lastTick = 0; // the last event sent (the start tick before the first)
    uint32_t nextTick = 0; // the event waited for
    int64_t startClock = 0;
    int64_t now = 0;
    int64_t due = 0; // when the event waited for falls due
};

// What the player tells its owner: a new position, or that the song has ended
// (2 seconds after its last event), after which the owner stops the player.
struct PlayNotice {
    bool ended = false;
    PlayPosition position; // not used when ended
};

// Plays a song through the output port map: flattens the tracks that sound
// into a play list, compresses everything before the start position into a
// short preroll plus the chased channel state, and sends each event from a
// chain of one-shot timers at its due time, computed in microseconds from the
// current tempo segment.
//
// Threads: construct, set up, Start, Stop and destroy on the owner's thread
// (the UI thread). Sending and the notify callback happen on the clock's timer
// thread. The timer side only reads what Start prepared; Stop closes the clock,
// which waits for a running callback, before it touches anything.
class CPlayer {
public:
    // kNoInput: a recording's input did not open; kNoClickDevice: the
    // metronome's output did not open.
    enum class StartError {
        kNone,
        kNoDevice,
        kNothingToPlay,
        kCancelled,
        kNoInput,
        kNoClickDevice
    };
    // Progress of building the play list (records merged, of about `total`),
    // on the owner's thread; false cancels the start.
    using Progress = std::function<bool(uint64_t done, uint64_t total)>;
    // Called on the timer thread. Copy what you need and post it on (a queued
    // call to the UI thread); never block, never call Stop or destroy the
    // player from here.
    using NotifyCallback = std::function<void(const PlayNotice&)>;

    // `clock`: the steady clock when none is given.
    CPlayer(CSong& song, uint32_t startTick, std::unique_ptr<CPlayClock> clock = nullptr);
    // Stops, then the port map resets and closes the devices.
    ~CPlayer();
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    // Opens the devices of the settings, sets the notify callback and starts:
    // the whole start sequence except what the UI does around it. Null with
    // the reason when playback did not start; with kNoDevice, the device that
    // failed to open (if one did) and the backend's reason.
    static std::unique_ptr<CPlayer>
    Launch(CSong& song, uint32_t startTick, const MidiDeviceSettings& settings,
           NotifyCallback notify, StartError& error, std::unique_ptr<CPlayClock> clock = nullptr,
           const Progress& progress = {}, std::string* failedDevice = nullptr,
           std::string* failedReason = nullptr);

    COutPortMap& GetPortMap() { return m_portMap; }
    // Set before Start. Recording: playback goes on past the last event (and
    // with nothing to play) until Stop, and no end notice comes.
    void SetEndless(bool endless) { m_endless = endless; }
    // Set before Start, after the port map is open: clicks on the output the
    // sound names (one of the port map's when it is open there, else opened
    // here and closed with the player), a count-in of `countInMeasures`
    // before the start tick and, with `inSong`, a click on every beat. False
    // with the reason when that output cannot be opened.
    bool SetMetronome(const MetronomeSound& sound, int countInMeasures, bool inSong,
                      std::string& error);
    // Song ticks and clock of this playback (valid after Start).
    const CPlayTimeMap& GetTimeMap() const { return m_timeMap; }
    // How far ahead of its due time each event is sent when every device
    // plays at the time stamp (CMidiOutDev::DeliversAtStamp): a late wake-up
    // of the timer thread then delays no note. Otherwise events go out at
    // their due time. Set before Start; negative: the default, further ahead
    // when the timer thread was refused real-time priority (a busy machine
    // then wakes it milliseconds late).
    void SetSendAhead(int64_t micros) { m_sendAheadSetting = micros; }
    int64_t GetSendAhead() const { return m_sendAhead; }
    static constexpr int64_t kSendAheadMicros = 4000;
    static constexpr int64_t kSendAheadNormalMicros = 20000;
    // Cycles the devices' systems missed between Start and Stop (JACK
    // xruns); valid after Stop.
    uint64_t GetXruns() const { return m_xruns; }
    void SetNotify(NotifyCallback notify) { m_notify = std::move(notify); }

    // Builds the play list, prepares the long messages and arms the first
    // timer. False when there is nothing to play, the clock refused or the
    // progress callback cancelled (then WasCancelled).
    bool Start(const Progress& progress = {});
    bool WasCancelled() const { return m_cancelled; }
    // Stops the timer chain (waiting for a running callback), silences every
    // opened device and releases the long messages. Safe to call again.
    void Stop();

    // Fills the play list for the current port map (the first step of Start).
    // False when the progress callback cancelled (the list is then empty).
    bool BuildPlayList(const Progress& progress = {});
    const std::vector<PlayEvent>& GetPlayList() const { return m_list; }
    // The system exclusive message of a play-list entry (its `data`).
    const CMidiLongMsg& GetLongMsg(uint32_t index) const { return m_longMsgs[index]; }
    // Due time of play-list time `time` in a tempo segment that started at
    // `baseClock` (µs) and play-list time `baseTick`: the one formula of the
    // timer side, shared with the offline renderer.
    static int64_t DueMicros(uint32_t time, uint32_t baseTick, int64_t baseClock,
                             int64_t usPerQuarter, uint16_t ticksPerQuarter) {
        const uint64_t ticks = time - baseTick;
        return baseClock +
               static_cast<int64_t>(ticks * static_cast<uint64_t>(usPerQuarter) / ticksPerQuarter);
    }
    uint32_t GetTimeOffset() const { return m_timeOffset; }
    uint32_t GetStartTick() const { return m_startTick; }
    // Clock reading at which playback started (valid after Start).
    int64_t GetStartClock() const { return m_startClock; }
    CPlayClock& GetClock() { return *m_clock; }
    // The timer thread's real-time priority (CPlayClock::GetRealtimePriority).
    int GetClockPriority() const { return m_clock->GetRealtimePriority(); }

    // The chase marker's message: meta type 01 with first data byte 01.
    static constexpr uint32_t kChaseMarker = 0x000101FF;
    static constexpr int64_t kEndDelayMicros = 2'000'000;
    // Time from Start to a count-in's first click, so that it is not late.
    static constexpr int64_t kCountInLeadMicros = 100'000;

private:
    std::vector<CTrack*> SelectTracks() const;
    int64_t DueTime(uint32_t time) const;
    void OnTimer();
    void OnEnd();
    void SendEntry(const PlayEvent& e, int64_t due);

    CSong& m_song;
    uint32_t m_startTick;
    bool m_endless = false;
    CPlayTimeMap m_timeMap;
    std::unique_ptr<CMidiOutDev> m_clickOwned; // the metronome's output when not in the map
    CMidiOutDev* m_clickDevice = nullptr;
    MetronomeSound m_clickSound;
    int m_countIn = 0;
    bool m_clickInSong = false;
    std::unique_ptr<CMetronome> m_metronome;
    std::unique_ptr<CPlayClock> m_clock;
    COutPortMap m_portMap;
    NotifyCallback m_notify;
    std::vector<PlayEvent> m_list;
    std::vector<CMidiLongMsg> m_longMsgs;
    uint32_t m_timeOffset = 0;
    uint16_t m_ticksPerQuarter = 480;
    bool m_started = false;
    bool m_stopped = false;
    bool m_cancelled = false;
    std::atomic<bool> m_abort{false};
    int64_t m_sendAheadSetting = -1;
    int64_t m_sendAhead = 0;
    std::vector<uint64_t> m_xrunsAtStart;
    uint64_t m_xruns = 0;

    // Timer thread only, once Start has armed the first timer.
    std::size_t m_next = 0;
    int64_t m_usPerQuarter = 500'000;
    int64_t m_tempoBaseClock = 0;
    uint32_t m_tempoBaseTick = 0;
    int64_t m_startClock = 0;
};
