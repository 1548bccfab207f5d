#include "midi/CPlayer.h"

#include "midi/CMidiDevList.h"
#include "midi/CSteadyPlayClock.h"
#include "model/CEventMerger.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/CTrackGuard.h"
#include "util/Tr.h"

#include <algorithm>
#include <optional>

CPlayer::CPlayer(CSong& song, uint32_t startTick, std::unique_ptr<CPlayClock> clock)
    : m_song(song), m_startTick(startTick),
      m_clock(clock ? std::move(clock) : std::make_unique<CSteadyPlayClock>()) {}

CPlayer::~CPlayer() {
    Stop();
}

std::unique_ptr<CPlayer> CPlayer::Launch(CSong& song, uint32_t startTick,
                                         const MidiDeviceSettings& settings, NotifyCallback notify,
                                         StartError& error, std::unique_ptr<CPlayClock> clock,
                                         const Progress& progress, std::string* failedDevice,
                                         std::string* failedReason) {
    auto player = std::make_unique<CPlayer>(song, startTick, std::move(clock));
    player->GetPortMap().Build(settings, CMidiDevList());
    if (player->GetPortMap().Open() == 0) {
        error = StartError::kNoDevice;
        if (failedDevice)
            *failedDevice = player->GetPortMap().GetFailedDevice();
        if (failedReason)
            *failedReason = player->GetPortMap().GetFailedReason();
        return nullptr;
    }
    player->SetNotify(std::move(notify));
    if (!player->Start(progress)) {
        error = player->WasCancelled() ? StartError::kCancelled : StartError::kNothingToPlay;
        return nullptr;
    }
    error = StartError::kNone;
    return player;
}

std::vector<CTrack*> CPlayer::SelectTracks() const {
    std::vector<CTrack*> tracks;
    const std::size_t n = m_song.GetTrackCount();
    for (std::size_t t = 1; t < n; ++t)
        if (m_song.GetTrack(t)->GetPlayMode() == CTrack::kSolo)
            tracks.push_back(m_song.GetTrack(t));
    // With solo tracks the conductor track always plays, after them at equal times.
    if (!tracks.empty()) {
        tracks.push_back(m_song.GetTrack(0));
        return tracks;
    }
    for (std::size_t t = 0; t < n; ++t)
        if (m_song.GetTrack(t)->GetPlayMode() != CTrack::kMute)
            tracks.push_back(m_song.GetTrack(t));
    return tracks;
}

bool CPlayer::BuildPlayList(const Progress& progress) {
    m_list.clear();
    m_longMsgs.clear();
    m_timeOffset = 0;
    const std::vector<CTrack*> tracks = SelectTracks();
    if (tracks.empty())
        return true; // everything muted (an empty list would make the merger take all tracks)
    // Loading and closing a big track takes milliseconds: each is done on its
    // own between progress calls (the merger leaves tracks held open to us).
    std::vector<CTrackGuard> held;
    held.reserve(tracks.size());
    for (CTrack* t : tracks) {
        held.emplace_back(t);
        if (progress && !progress(0, 0))
            return false;
    }
    const auto release = [&] {
        while (!held.empty()) {
            held.pop_back();
            if (progress)
                progress(0, 0); // the list is built: too late to cancel
        }
    };
    std::optional<CEventMerger> mergerHolder(std::in_place, m_song, tracks, false);
    CEventMerger& merger = *mergerHolder;
    const uint64_t total = merger.GetTotalEvents();
    m_list.reserve(static_cast<std::size_t>(total) * 2);
    // Often enough that a caller keeping its window alive never stalls it
    // for long (about a millisecond of merging between calls).
    constexpr uint64_t kProgressStep = 8192;
    uint64_t done = 0;

    uint32_t greatestPreroll = 0;
    uint32_t prerollClock = 0;
    bool startPassed = false;
    std::vector<uint8_t> bytes;
    MergedRecord r;
    int trackIndex = 0;
    while (merger.Next(r, trackIndex)) {
        if (progress && ++done % kProgressStep == 0 && !progress(done, total)) {
            m_list.clear();
            m_longMsgs.clear();
            mergerHolder.reset();
            release();
            return false;
        }
        const CMidiEvent& ev = r.event;
        PlayEvent pe;
        pe.port = static_cast<uint8_t>(r.port);
        if (ev.status == 0xFF) {
            // Only tempo reaches the engine: text, time signatures, port
            // changes and the end of track never go to a device.
            if (ev.data1 != 0x51)
                continue;
            pe.data = ev.GetTempo(false);
        }
        pe.message = ev.status | (uint32_t{ev.data1} << 8) | (uint32_t{ev.data2} << 16) |
                     (uint32_t{ev.flags} << 24);
        if (ev.status >= 0xC0 && ev.status <= 0xDF)
            pe.message &= 0xFFFF;
        else if (ev.status < 0xF0)
            pe.message &= 0xFFFFFF;
        if (ev.status >= 0xF0 && ev.status != 0xFF) {
            // Built now so that the timer thread never allocates. A system
            // message goes out as its status and data bytes; an F7 escape is
            // raw bytes (that is what it is for), so its status is not sent.
            ev.GetData(bytes, m_song.GetPool());
            if (ev.status != 0xF7)
                bytes.insert(bytes.begin(), ev.status);
            if (bytes.empty())
                continue;
            pe.data = static_cast<uint32_t>(m_longMsgs.size());
            m_longMsgs.emplace_back(bytes);
        }

        if (!startPassed && ev.time < m_startTick) {
            const int device = m_portMap.DeviceIndexFor(pe.port);
            if (device >= 0 &&
                m_portMap.GetChaseState(static_cast<std::size_t>(device)).Record(pe.message))
                continue;
            // One step of 4 ticks per distinct song time keeps the preroll short.
            if (ev.time > greatestPreroll) {
                greatestPreroll = ev.time;
                prerollClock += 4;
            }
            pe.time = prerollClock;
            m_list.push_back(pe);
            continue;
        }
        if (!startPassed) {
            startPassed = true;
            if (greatestPreroll != m_startTick)
                prerollClock += 4;
            // Unsigned: wraps when the preroll is longer than the start tick,
            // and wraps back when events are mapped.
            m_timeOffset = m_startTick - prerollClock;
            m_list.push_back({prerollClock, kChaseMarker, 0, 0});
        }
        pe.time = ev.time - m_timeOffset;
        m_list.push_back(pe);
    }
    if (!startPassed && m_endless) {
        // Nothing at or after the start, but a take goes on: the chased
        // state still goes out at the start.
        if (greatestPreroll != m_startTick)
            prerollClock += 4;
        m_timeOffset = m_startTick - prerollClock;
        m_list.push_back({prerollClock, kChaseMarker, 0, 0});
    }
    mergerHolder.reset();
    release();
    return true;
}

bool CPlayer::Start(const Progress& progress) {
    if (m_started || m_stopped)
        return false;
    m_started = true;
    if (!BuildPlayList(progress)) {
        m_cancelled = true;
        return false;
    }
    if (m_list.empty() && !m_endless)
        return false;
    m_ticksPerQuarter = std::max<uint16_t>(1, m_song.GetTicksPerQuarter());
    m_next = 0;
    m_usPerQuarter = 500'000;
    m_tempoBaseTick = 0;
    bool timed = m_portMap.GetDeviceCount() > 0;
    m_xrunsAtStart.clear();
    for (std::size_t d = 0; d < m_portMap.GetDeviceCount(); ++d) {
        m_portMap.GetDevice(d).EnableScheduling();
        timed = timed && m_portMap.GetDevice(d).DeliversAtStamp();
        m_xrunsAtStart.push_back(m_portMap.GetDevice(d).GetXruns());
    }
    if (!timed)
        m_sendAhead = 0;
    else if (m_sendAheadSetting >= 0)
        m_sendAhead = m_sendAheadSetting;
    else
        m_sendAhead =
            m_clock->GetRealtimePriority() == 0 ? kSendAheadNormalMicros : kSendAheadMicros;
    std::vector<CPlayTimeMap::Tempo> tempos;
    for (const PlayEvent& e : m_list)
        if (static_cast<uint8_t>(e.message) == 0xFF && ((e.message >> 8) & 0xFF) == 0x51)
            tempos.push_back({e.time, e.data});
    // The first events too are sent ahead, so that they keep their distance
    // to the next ones.
    int64_t lead = m_sendAhead;
    if (m_clickDevice && m_countIn > 0) {
        // The song starts after the count-in; whatever the preroll sends
        // goes out during it.
        const CPlayTimeMap at0(tempos, 0, m_ticksPerQuarter, m_timeOffset, m_startTick);
        const int64_t countIn = CMetronome::CountInMicros(at0, m_song.GetTimeSigMap(), m_countIn);
        lead += kCountInLeadMicros + std::max<int64_t>(0, countIn - at0.GetStartDue());
    }
    // The clock is read after the work above (milliseconds over a big play
    // list), which would otherwise make the first events late.
    m_startClock = m_clock->NowMicros() + lead;
    m_timeMap = CPlayTimeMap(tempos, m_startClock, m_ticksPerQuarter, m_timeOffset, m_startTick);
    m_tempoBaseClock = m_startClock;
    if (m_clickDevice) {
        m_metronome = std::make_unique<CMetronome>(*m_clock, m_timeMap, m_song.GetTimeSigMap(),
                                                   *m_clickDevice, m_clickSound, m_abort);
        m_metronome->Start(m_countIn, m_clickInSong);
    }
    // Setting the timer publishes everything above to the timer thread.
    return m_clock->SetTimer(m_startClock - m_sendAhead, [this] { OnTimer(); });
}

void CPlayer::Stop() {
    if (m_stopped)
        return;
    m_stopped = true;
    m_abort.store(true, std::memory_order_relaxed);
    m_clock->Close();
    m_xruns = 0;
    for (std::size_t d = 0; d < m_portMap.GetDeviceCount() && d < m_xrunsAtStart.size(); ++d)
        m_xruns += m_portMap.GetDevice(d).GetXruns() - m_xrunsAtStart[d];
    m_portMap.ResetAll();
    if (m_clickOwned)
        m_clickOwned->Reset();
    m_longMsgs.clear();
}

int64_t CPlayer::DueTime(uint32_t time) const {
    return DueMicros(time, m_tempoBaseTick, m_tempoBaseClock, m_usPerQuarter, m_ticksPerQuarter);
}

void CPlayer::OnTimer() {
    const std::size_t count = m_list.size();
    for (std::size_t i = m_next; i < count; ++i) {
        if (m_abort.load(std::memory_order_relaxed))
            return;
        const PlayEvent& e = m_list[i];
        const int64_t due = DueTime(e.time);
        const int64_t now = m_clock->NowMicros();
        if (due > now + m_sendAhead) {
            if (m_notify) {
                PlayNotice notice;
                notice.position.lastTick = i > 0 ? m_list[i - 1].time + m_timeOffset : m_startTick;
                notice.position.nextTick = e.time + m_timeOffset;
                notice.position.startClock = m_startClock;
                notice.position.now = now;
                notice.position.due = due;
                m_notify(notice);
            }
            m_next = i;
            m_clock->SetTimer(due - m_sendAhead, [this] { OnTimer(); });
            return;
        }
        SendEntry(e, due);
    }
    m_next = count;
    if (!m_endless)
        m_clock->SetTimer(std::max(m_clock->NowMicros(), DueTime(m_list.back().time)) +
                              kEndDelayMicros,
                          [this] { OnEnd(); });
}

void CPlayer::OnEnd() {
    if (m_abort.load(std::memory_order_relaxed))
        return;
    if (m_notify)
        m_notify(PlayNotice{true, {}});
}

void CPlayer::SendEntry(const PlayEvent& e, int64_t due) {
    const uint8_t status = static_cast<uint8_t>(e.message);
    if (status == 0xFF) {
        if (e.message == kChaseMarker) {
            // A device whose state fails to go out does not hold up the others.
            for (std::size_t d = 0; d < m_portMap.GetDeviceCount(); ++d) {
                m_portMap.GetDevice(d).SetTimeStamp(due);
                m_portMap.GetChaseState(d).Send(m_portMap.GetDevice(d));
            }
        } else if (((e.message >> 8) & 0xFF) == 0x51 && e.data != 0) {
            // The new segment starts when the tempo event was due, not when
            // this callback ran: lateness must not add up over tempo changes.
            // A tempo of 0 is broken and ignored.
            m_tempoBaseClock = due;
            m_tempoBaseTick = e.time;
            m_usPerQuarter = e.data;
        }
        return;
    }
    CMidiOutDev* device = m_portMap.DeviceFor(e.port);
    if (!device)
        return;
    // A device that renders audio places the message at this time within its
    // period, so that its timing does not jitter with the period.
    device->SetTimeStamp(due);
    if (status >= 0xF0)
        device->LongMsg(m_longMsgs[e.data]);
    else
        device->ShortMsg(e.message);
}

bool CPlayer::SetMetronome(const MetronomeSound& sound, int countInMeasures, bool inSong,
                           std::string& error) {
    m_clickDevice = nullptr;
    m_clickOwned.reset();
    if (countInMeasures <= 0 && !inSong)
        return true;
    const std::string& name = sound.GetDeviceName();
    for (std::size_t i = 0; i < m_portMap.GetDeviceCount(); ++i)
        if (m_portMap.GetDevice(i).GetName() == name)
            m_clickDevice = &m_portMap.GetDevice(i);
    if (!m_clickDevice) {
        const CMidiDevList devices;
        const int index = devices.FindByName(name, false);
        auto device = std::make_unique<CMidiOutDev>();
        if (index < 0 || !device->Open(devices.GetOutput(static_cast<std::size_t>(index)))) {
            error = index < 0 ? Tr("CPlayer", "デバイスが見つかりません: ") + name
                              : name + ": " + device->GetLastError();
            return false;
        }
        m_clickOwned = std::move(device);
        m_clickDevice = m_clickOwned.get();
    }
    m_clickSound = sound;
    m_countIn = std::max(0, countInMeasures);
    m_clickInSong = inSong;
    return true;
}
