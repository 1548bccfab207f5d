#pragma once

// The dense General MIDI song of the ZAV Synth benchmarks (offline rendering
// against fluidsynth, live playback through JACK).
#include "model/CSong.h"
#include "model/CTrackGuard.h"

#include <cstdint>
#include <random>

namespace benchsong {

// 16 tracks on 16 channels (10: drums), 120 BPM, 480 ticks per quarter: 60
// seconds hold 120 quarters. Each channel plays a note or a chord every
// 120 to 600 ticks (about 7,000 notes in all), with a volume change now and
// then: about 180 voices sound at once on average (TimGM6mb's releases are
// long), mostly below libfluidsynth's polyphony of 256, so that voice
// stealing hardly changes the work of either renderer.
inline void BuildDenseGmSong(CSong& song) {
    song.New(); // tracks 1..16 on channels 0..15
    std::mt19937 rng(17);
    const uint32_t end = 120 * 480;
    for (int ch = 0; ch < 16; ++ch) {
        CTrack* track = song.GetTrack(static_cast<std::size_t>(ch + 1));
        track->SetChannel(ch);
        CTrackGuard g(track);
        CMidiEvent pc;
        pc.status = static_cast<uint8_t>(0xC0 | ch);
        pc.data1 = static_cast<uint8_t>((ch * 8 + 1) % 128);
        g->InsertEvent(pc, -1);
        for (uint32_t t = 0; t < end; t += 120 + rng() % 480) {
            if (rng() % 8 == 0) {
                CMidiEvent cc;
                cc.time = t;
                cc.status = static_cast<uint8_t>(0xB0 | ch);
                cc.data1 = 7;
                cc.data2 = static_cast<uint8_t>(80 + rng() % 48);
                g->InsertEvent(cc, -1);
            }
            const int notes = rng() % 4 == 0 ? 3 : 1;
            for (int n = 0; n < notes; ++n) {
                CMidiEvent e;
                e.time = t;
                e.status = static_cast<uint8_t>(0x90 | ch);
                e.data1 = static_cast<uint8_t>(ch == 9 ? 35 + rng() % 47 : 40 + rng() % 40);
                e.data2 = static_cast<uint8_t>(60 + rng() % 60);
                e.value = 60 + rng() % 240;
                g->InsertEvent(e, -1);
            }
        }
        g->SetEndTime(end);
        g.SetChanged();
    }
}

} // namespace benchsong
