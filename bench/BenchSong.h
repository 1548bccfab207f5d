#pragma once

// The big song of the benchmarks: format 1, a conductor track of 100 tempo
// changes and 16 tracks of 100,000 events each (notes, controllers, bend,
// some system exclusive and meta events), 1.6 million events in all.
#include "model/CSong.h"
#include "model/CTrackGuard.h"

#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace benchsong {

inline constexpr int kTracks = 16;
inline constexpr int kEventsPerTrack = 100000;

inline void FillTrack(CSong& song, CTrack* t, unsigned seed) {
    std::mt19937 rng(seed);
    CTrackGuard g(t);
    g->GetEvents().Reserve(kEventsPerTrack);
    uint32_t time = 0;
    std::vector<uint32_t> keyFree(128, 0);
    const uint8_t sysex[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    for (int i = 0; i < kEventsPerTrack; ++i) {
        time += rng() % 40;
        CMidiEvent e;
        e.time = time;
        const unsigned pick = rng() % 100;
        if (pick < 55) {
            const int key = 36 + static_cast<int>(rng() % 48);
            e.status = 0x90;
            e.data1 = static_cast<uint8_t>(key);
            e.data2 = static_cast<uint8_t>(1 + rng() % 127);
            e.value = 10 + rng() % 400;
            if (keyFree[key] > time)
                e.value = 0; // a stacked note closes at once rather than overlap
            keyFree[key] = time + e.value;
        } else if (pick < 80) {
            e.status = 0xB0;
            e.data1 = static_cast<uint8_t>(rng() % 8);
            e.data2 = static_cast<uint8_t>(rng() % 128);
        } else if (pick < 97) {
            e.status = 0xE0;
            e.data1 = static_cast<uint8_t>(rng() % 128);
            e.data2 = static_cast<uint8_t>(rng() % 128);
        } else if (pick < 99) {
            e.status = 0xF0;
            e.SetData(sysex, song);
        } else {
            e.status = 0xFF;
            e.data1 = 0x01;
            e.SetData(std::span(reinterpret_cast<const uint8_t*>("lyric text"), 10), song);
        }
        g->InsertEvent(e, -1);
    }
    g->SetEndTime(time + 1000);
    g.SetChanged();
}

} // namespace benchsong

// Makes `song` the big song; returns its event count.
inline std::size_t FillBenchSong(CSong& song) {
    using namespace benchsong;
    song.New();
    CTrackGuard conductor(song.GetTrack(0));
    for (uint32_t t = 0; t < 100; ++t) {
        CMidiEvent tempo;
        tempo.Init(0x51, 480);
        tempo.time = t * 4000;
        conductor->InsertEvent(tempo, -1);
    }
    conductor->SetEndTime(400000);
    conductor.SetChanged();
    conductor.Release();
    for (int i = 1; i <= kTracks; ++i)
        FillTrack(song, song.GetTrack(static_cast<std::size_t>(i)), static_cast<unsigned>(i));
    return 100 + static_cast<std::size_t>(kTracks) * kEventsPerTrack;
}
