#pragma once

#include "model/CEventArray.h"

#include <cstdint>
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
