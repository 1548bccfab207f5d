#include "model/CEventMerger.h"

#include "model/CSong.h"
#include "model/CTrack.h"

#include <algorithm>
#include <limits>

namespace {

// One Held per channel (16) and note byte (256) in each block.
constexpr std::size_t kKeysPerPort = 16 * 256; // channel x note byte

} // namespace

CEventMerger::CEventMerger(CSong& song, std::span<CTrack* const> tracks, bool withTimeSigs,
                           Restrike restrike)
    : m_song(song), m_withTimeSigs(withTimeSigs), m_restrike(restrike) {
    Init(tracks);
}

CEventMerger::CEventMerger(CSong& song, bool withTimeSigs)
    : m_song(song), m_withTimeSigs(withTimeSigs) {
    // An empty span makes Init merge every track of the song. The restrike mode stays at its
    // member default, kOverlap.
    Init({});
}

void CEventMerger::Init(std::span<CTrack* const> tracks) {
    // kOverlap keeps no held table. The per-port mode has 128 block slots, one per port with bit 7
    // masked, and the other mode has one. Blocks are made when first needed.
    if (m_restrike != Restrike::kOverlap)
        m_held.resize(m_restrike == Restrike::kEndHeldNoteByPort ? 128 : 1);
    std::vector<CTrack*> list(tracks.begin(), tracks.end());
    if (list.empty())
        for (std::size_t i = 0; i < m_song.GetTrackCount(); ++i)
            list.push_back(m_song.GetTrack(i));
    m_sources.reserve(list.size());
    for (CTrack* t : list) {
        Source s;
        // The guard lives in the source for the merger's whole life. A track that is not loaded
        // adds no events and clears m_allLoaded.
        s.guard = CTrackGuard(t);
        s.port = t->GetPort();
        if (!s.guard.IsLoaded())
            m_allLoaded = false;
        else
            m_total += t->GetCount();
        m_sources.push_back(std::move(s));
    }
    // Seeds the queue with each track's first event. Each later event is pushed only when the one
    // before it is emitted, so the queue holds at most one entry per track.
    for (std::size_t i = 0; i < m_sources.size(); ++i)
        PushTrack(i);
    const auto& sigs = m_song.GetTimeSigMap();
    if (m_withTimeSigs && sigs.GetCount() > 0)
        m_queue.push({sigs.GetEntry(0).tick, kTimeSig, 0, {}, 0x80});
}

void CEventMerger::PushTrack(std::size_t i) {
    Source& s = m_sources[i];
    if (!s.guard.IsLoaded() || s.cursor >= s.guard->GetCount())
        return;
    // The candidate carries only the time and the source index. The event itself is re-read at the
    // cursor when the candidate is popped.
    m_queue.push({s.guard->GetEvent(s.cursor).time, kTrackEvent, i, {}, 0});
}

CEventMerger::Held* CEventMerger::AddHeldBlock(std::size_t block) {
    // make_unique value-initializes the array, so every key starts with seq 0 (nothing held).
    m_held[block] = std::make_unique<Held[]>(kKeysPerPort);
    return m_held[block].get();
}

bool CEventMerger::Next(MergedRecord& record, int& trackIndex) {
    trackIndex = -1;
    for (;;) {
        // The walk ends only when the queue is empty and no note-on is held back. The end time is
        // the latest of the last record and every track's end time.
        if (m_queue.empty() && !m_resume) {
            uint32_t end = m_lastTime;
            for (const Source& s : m_sources)
                end = std::max(end, s.guard->GetEndTime());
            record.event = CMidiEvent{};
            record.event.time = end;
            record.event.status = 0xFF;
            record.event.data1 = 0x2F;
            // The port of the last record, so that the end adds no port change.
            record.port = m_lastPort;
            m_lastTime = end;
            return false;
        }
        // A held-back note-on is taken before the queue, because it is still the earliest
        // candidate.
        const Candidate c = m_resume ? m_resumed : m_queue.top();
        if (m_resume)
            m_resume = false;
        else
            m_queue.pop();
        switch (c.category) {
        case kTimeSig: {
            const TimeSigEntry& e = m_song.GetTimeSigMap().GetEntry(m_timeSigCursor);
            CMidiEvent ev;
            ev.time = e.tick;
            ev.status = 0xFF;
            ev.data1 = 0x58;
            ev.data2 = 4;
            ev.flags = CMidiEvent::kInlineData;
            // Packs numerator, denominator power, clocks per click and thirty-seconds per quarter
            // into the four inline bytes, lowest first.
            ev.value = e.numerator | (e.denominatorPower << 8) | (e.clocksPerClick << 16) |
                       (static_cast<uint32_t>(e.thirtySecondsPerQuarter) << 24);
            record.event = ev;
            record.port = 0x80;
            if (++m_timeSigCursor < m_song.GetTimeSigMap().GetCount())
                m_queue.push(
                    {m_song.GetTimeSigMap().GetEntry(m_timeSigCursor).tick, kTimeSig, 0, {}, 0x80});
            break;
        }
        case kNoteOff:
            if (m_restrike != Restrike::kOverlap) {
                Held& held = HeldFor(c.noteOff, c.port);
                // Only the note-off stored as pending for its key matches. Any other one belongs
                // to a note that was already ended at a re-strike.
                if (held.seq != c.order + 1) {
                    // Ended early at a re-strike. The song still lasts until
                    // here, so the End of Track does not move earlier.
                    m_lastTime = c.time;
                    continue;
                }
                held.seq = 0;
            }
            record.event = c.noteOff;
            record.port = c.port;
            break;
        case kTrackEvent: {
            const std::size_t i = static_cast<std::size_t>(c.order);
            Source& s = m_sources[i];
            CMidiEvent ev = s.guard->GetEvent(s.cursor);
            // A port meta event (21 hex) with a data byte sets the port for this event and for the
            // later events of the track.
            if (ev.IsMeta(0x21) && ev.GetDataLength(m_song.GetPool()) >= 1)
                s.port = ev.GetDataByte(0, m_song.GetPool());
            // Channel messages without their own channel take the track's channel.
            if (ev.IsChannelMessage() && !ev.HasOwnChannel())
                ev.status = static_cast<uint8_t>((ev.status & 0xF0) | s.guard->GetChannel());
            Held* held = nullptr;
            if ((ev.status & 0xF0) == 0x90 && m_restrike != Restrike::kOverlap) {
                held = &HeldFor(ev, s.port);
                if (held->seq != 0) {
                    // The held note's note-off first; this note-on comes next.
                    // A note-off due at this tick would have come already, so
                    // the held note always loses some length.
                    record.event = ev;
                    // Velocity 0 and duration 0 turn the copy of the new note-on into the held
                    // note's note-off. It keeps the held note's port and flags.
                    record.event.data2 = 0;
                    record.event.value = 0;
                    record.event.flags = held->flags;
                    record.port = held->port;
                    ++m_shortened;
                    held->seq = 0;
                    // Still the earliest candidate: it comes next.
                    m_resumed = c;
                    m_resume = true;
                    break;
                }
            }
            record.event = ev;
            record.port = s.port;
            if ((ev.status & 0xF0) == 0x90) {
                // A velocity-0 note-on is still merged and still gets a note-off, but it is
                // counted.
                if (ev.data2 == 0)
                    ++m_silent;
                CMidiEvent off = ev;
                // The note-off time is the start plus the duration, computed in 64 bits and
                // clamped to the largest tick. For example, FFFFFFF0 hex plus 32 gives FFFFFFFF
                // hex.
                const uint64_t t = static_cast<uint64_t>(ev.time) + ev.value;
                off.time = static_cast<uint32_t>(
                    std::min<uint64_t>(t, std::numeric_limits<uint32_t>::max()));
                off.data2 = 0;
                off.value = 0;
                if (held)
                    *held = {m_noteOffSeq + 1, s.port, off.flags};
                // m_noteOffSeq orders note-offs of the same tick by creation and is the number
                // matched against Held::seq.
                m_queue.push({off.time, kNoteOff, m_noteOffSeq++, off, s.port});
            }
            ++s.cursor;
            // The cursor advances before the next event is queued, so PushTrack sees the following
            // event.
            PushTrack(i);
            trackIndex = static_cast<int>(i);
            break;
        }
        }
        // The final End of Track record takes its time and port from these.
        m_lastTime = record.event.time;
        m_lastPort = record.port;
        return true;
    }
}
