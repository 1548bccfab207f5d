/*
 * Plays metronome clicks as a chain of one-shot timers on the play clock. Start sets up the
 * count-in and the first song beat, ArmNext arms the next timer, and each OnClick plays one click
 * and then rearms. Count-in clicks are counted back from the map's start due time; song clicks use
 * the time map's due time for each beat tick. Each click stamps a note-off for the previous note
 * and a note-on for the new one at the same due time.
 */
#include "midi/CMetronome.h"

#include "midi/CMidiOutDev.h"
#include "midi/CPlayClock.h"

#include <algorithm>

CMetronome::CMetronome(CPlayClock& clock, const CPlayTimeMap& map, const CTimeSigMap& signatures,
                       CMidiOutDev& device, const MetronomeSound& sound,
                       const std::atomic<bool>& abort)
    : m_clock(clock), m_map(map), m_signatures(signatures), m_device(device), m_sound(sound),
      m_abort(abort) {}

int64_t CMetronome::CountInMicros(const CPlayTimeMap& map, const CTimeSigMap& signatures,
                                  int measures) {
    if (measures <= 0)
        return 0;
    const uint32_t start = map.GetStartTick();
    const uint64_t ticks = signatures.MeasureLength(signatures.GetEntryAtTick(start)) *
                           static_cast<uint64_t>(measures);
    // The tick count is scaled by the tempo in force at the start. For example, 3840 ticks at
    // tempo 500000 with 480 ticks per quarter gives 4000000.
    return static_cast<int64_t>(ticks * map.TempoAtTick(start) / map.GetTicksPerQuarter());
}

int64_t CMetronome::CountInDue(int n) const {
    // Counted back from the start, so the last count-in beat lands exactly one
    // beat before the song's first.
    const int64_t beatsBefore = m_countInBeats - n;
    const uint32_t start = m_map.GetStartTick();
    const uint64_t ticks =
        static_cast<uint64_t>(beatsBefore) * m_signatures.TickToMeasure(start).beatLength;
    return m_map.GetStartDue() -
           static_cast<int64_t>(ticks * m_map.TempoAtTick(start) / m_map.GetTicksPerQuarter());
}

bool CMetronome::Start(int countInMeasures, bool inSong) {
    const uint32_t start = m_map.GetStartTick();
    const TimeSigEntry& e = m_signatures.GetEntryAtTick(start);
    m_beatsPerMeasure = std::max<int>(1, e.numerator);
    m_countInBeats = std::max(0, countInMeasures) * m_beatsPerMeasure;
    m_countInNext = 0;
    m_inSong = inSong;
    const MeasureTime mt = m_signatures.TickToMeasure(start);
    // A start in the middle of a beat rounds up to the next beat boundary. With a beat length of
    // 480 and an offset of 100, this adds 380. The sum is computed in 64 bits and clamped to
    // UINT32_MAX.
    const uint64_t first = uint64_t{start} + (mt.tick ? mt.beatLength - mt.tick : 0);
    m_nextTick = static_cast<uint32_t>(std::min<uint64_t>(first, UINT32_MAX));
    // With no count-in and no song clicks, no timer is armed.
    if (m_countInBeats == 0 && !inSong)
        return true;
    return ArmNext();
}

bool CMetronome::ArmNext() {
    // Count-in beats come first, then song beats from m_nextTick.
    if (m_countInNext < m_countInBeats)
        return m_clock.SetTimer(CountInDue(m_countInNext), [this] { OnClick(); });
    if (!m_inSong)
        return true;
    return m_clock.SetTimer(m_map.DueOfTick(m_nextTick), [this] { OnClick(); });
}

void CMetronome::Click(bool accent, int64_t due) {
    const uint8_t channel = static_cast<uint8_t>(m_sound.channel & 0x0F);
    m_device.SetTimeStamp(due);
    // Stopping the previous note at the new click's time holds each click until the next one.
    if (m_sounding >= 0)
        m_device.ShortMsg(0x80u | channel | (static_cast<uint32_t>(m_sounding) << 8));
    const int note = accent ? m_sound.accentNote : m_sound.normalNote;
    const int velocity = accent ? m_sound.accentVelocity : m_sound.normalVelocity;
    // Note-on is packed as status | note << 8 | velocity << 16. The velocity is kept at 1 or more
    // because a zero velocity means note-off in MIDI.
    m_device.ShortMsg(0x90u | channel | (static_cast<uint32_t>(note & 0x7F) << 8) |
                      (static_cast<uint32_t>(std::clamp(velocity, 1, 127)) << 16));
    m_sounding = note & 0x7F;
}

void CMetronome::OnClick() {
    // Once abort is set, no click plays and no timer is rearmed, so the chain ends.
    if (m_abort.load(std::memory_order_relaxed))
        return;
    if (m_countInNext < m_countInBeats) {
        const int n = m_countInNext++;
        Click(n % m_beatsPerMeasure == 0, CountInDue(n));
    } else {
        const uint32_t tick = m_nextTick;
        const MeasureTime mt = m_signatures.TickToMeasure(tick);
        Click(mt.beat == 0 && mt.tick == 0, m_map.DueOfTick(tick));
        // Adding the beat length would overflow, so the chain stops here without rearming.
        if (tick > UINT32_MAX - mt.beatLength)
            return; // the last tick a song can hold
        m_nextTick = tick + mt.beatLength;
    }
    ArmNext();
}
