/*
 * Builds CMidiEvent values for tests and fills or reads a track through a CTrackGuard, which loads
 * it and, once SetChanged is called, saves it when the guard goes out of scope.
 */
#pragma once

#include "model/CMidiEvent.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"

#include <initializer_list>
#include <vector>

namespace testutil {

// An event of any kind, field by field.
inline CMidiEvent Event(uint32_t time, uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0,
                        uint32_t value = 0, uint8_t flags = 0) {
    CMidiEvent e;
    e.time = time;
    e.status = status;
    e.data1 = data1;
    e.data2 = data2;
    e.value = value;
    e.flags = flags;
    return e;
}

// The duration goes into value and the channel is ORed into the low bits of the status byte.
inline CMidiEvent Note(uint32_t time, int note, uint32_t duration, int velocity = 100,
                       int channel = 0) {
    CMidiEvent e;
    e.time = time;
    e.status = static_cast<uint8_t>(0x90 | channel);
    e.data1 = static_cast<uint8_t>(note);
    e.data2 = static_cast<uint8_t>(velocity);
    e.value = duration;
    return e;
}

inline CMidiEvent Control(uint32_t time, int cc, int value, int channel = 0) {
    CMidiEvent e;
    e.time = time;
    e.status = static_cast<uint8_t>(0xB0 | channel);
    e.data1 = static_cast<uint8_t>(cc);
    e.data2 = static_cast<uint8_t>(value);
    return e;
}

inline CMidiEvent Meta(uint32_t time, int type) {
    CMidiEvent e;
    e.Init(type, 480);
    e.time = time;
    return e;
}

// Appends events (in time order) to a closed track and saves it.
inline void Fill(CTrack* track, std::initializer_list<CMidiEvent> events, uint32_t end = 0) {
    CTrackGuard g(track);
    uint32_t last = 0;
    for (const auto& e : events) {
        g->InsertEvent(e, -1);
        last = e.time;
    }
    g->SetEndTime(end ? end : last);
    // Without this the guard would not save what was inserted.
    g.SetChanged();
}

// Reads the event times only. The guard is never marked changed, so nothing is written.
inline std::vector<uint32_t> Times(CTrack* track) {
    CTrackGuard g(track);
    std::vector<uint32_t> out;
    for (std::size_t i = 0; i < g->GetCount(); ++i)
        out.push_back(g->GetEvent(i).time);
    return out;
}

} // namespace testutil
