#pragma once

#include "model/CEditRange.h"
#include "model/CEventArray.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"

#include <cstdint>
#include <memory>
#include <random>

// Appends `count` events of a dense track (two notes for every volume
// controller, up to 60 ticks apart) and returns the time of the last one.
inline uint32_t AppendDenseEvents(CEventArray& events, int count, unsigned seed) {
    std::mt19937 rng(seed);
    events.Reserve(events.GetSize() + static_cast<std::size_t>(count));
    uint32_t time = 0;
    for (int i = 0; i < count; ++i) {
        time += rng() % 60;
        CMidiEvent e;
        e.time = time;
        if (i % 3 == 0) {
            e.status = 0xB0;
            e.data1 = 7;
            e.data2 = static_cast<uint8_t>(rng() % 128);
        } else {
            e.status = 0x90;
            e.data1 = static_cast<uint8_t>(36 + rng() % 48);
            e.data2 = 100;
            e.value = 30 + rng() % 200;
        }
        events.Add(e);
    }
    return time;
}

// The song of the bulk-edit benchmarks: tracks 1 to kDenseTracks of a new
// song, each with kDenseEventsPerTrack dense events.
inline constexpr int kDenseTracks = 16;
inline constexpr int kDenseEventsPerTrack = 100000;

inline void FillDenseTracks(CSong& song) {
    for (int i = 1; i <= kDenseTracks; ++i) {
        CTrackGuard g(song.GetTrack(static_cast<std::size_t>(i)));
        g->SetEndTime(
            AppendDenseEvents(g->GetEvents(), kDenseEventsPerTrack, static_cast<unsigned>(i)) +
            480);
        g.SetChanged();
    }
}

inline std::unique_ptr<CSong> MakeDenseSong() {
    auto song = std::make_unique<CSong>();
    song->New();
    FillDenseTracks(*song);
    return song;
}

// All measures of the dense tracks.
inline CEditRange WholeDenseRange(const CSong& song) {
    return CEditRange::FromMeasures(song, 1, kDenseTracks, 0, song.GetLastMeasure());
}
