#pragma once

#include "midi/CPlayTimeMap.h"
#include "midi/RecordSettings.h"
#include "model/CTimeSigMap.h"

#include <atomic>
#include <cstdint>

class CMidiOutDev;
class CPlayClock;

// The clicks of one playback: a count-in of whole measures before the start
// tick, then (when asked) one click per beat of the song's time signatures,
// the first beat of each measure accented. Each click is a timer on the
// player's clock at its tick's due time through the playback's time map, so
// it is exactly as exact as the song itself.
//
// Threads: Start on the owner's thread; the clicks on the clock's timer
// thread. The owner's Stop closes the clock (no click runs after) and then
// resets the device.
class CMetronome {
public:
    CMetronome(CPlayClock& clock, const CPlayTimeMap& map, const CTimeSigMap& signatures,
               CMidiOutDev& device, const MetronomeSound& sound, const std::atomic<bool>& abort);

    // Length of a count-in of `measures` before the start tick: whole
    // measures of the signature and tempo in force there.
    static int64_t CountInMicros(const CPlayTimeMap& map, const CTimeSigMap& signatures,
                                 int measures);
    // Arms the first click: the count-in's first beat (when `countInMeasures`
    // > 0), else the first beat at or after the start tick (when `inSong`).
    bool Start(int countInMeasures, bool inSong);

    // Due time of click `n` of the count-in (0 = its first), for tests.
    int64_t CountInDue(int n) const;

private:
    void OnClick();
    void Click(bool accent, int64_t due);
    bool ArmNext();

    CPlayClock& m_clock;
    const CPlayTimeMap& m_map;
    CTimeSigMap m_signatures; // a copy: the timer thread reads it while the song may change
    CMidiOutDev& m_device;
    MetronomeSound m_sound;
    const std::atomic<bool>& m_abort;
    // Timer thread once started.
    int m_countInBeats = 0;
    int m_countInNext = 0;
    int m_beatsPerMeasure = 4;
    int64_t m_beatMicros = 0;
    bool m_inSong = false;
    uint32_t m_nextTick = 0;
    int m_sounding = -1; // the note of the last click, switched off before the next
};
