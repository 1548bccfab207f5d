#pragma once

#include "smf/SmfBuilder.h"

// A small song for the sheet's texts and cells (480 ticks per quarter, 4/4
// until measure 4, then 3/4):
//   track 0: title, copyright, markers "Intro" (measure 0), "A" and "B"
//            (both in measure 2), one marker without text, 3/4 at measure 4;
//   track 1: a note and a controller in measure 1, a controller alone in
//            measure 3, ends in measure 4 without events there;
//   track 2: no events at all;
//   track 3: named "ピアノ" (CP932), port 2, channel 10, a note in measure 0,
//            a system exclusive event in measure 5, ends inside measure 5.
namespace sheettest {

using smftest::Bytes;
using smftest::Track;

inline Bytes SheetSong() {
    constexpr uint32_t kBar = 1920;
    return smftest::Smf(
        1, 480,
        {Track()
             .Meta(0, 0x03, "Song\tTitle")
             .Meta(0, 0x02, "(C) Me")
             .Meta(0, 0x06, "Intro")
             .Meta(2 * kBar, 0x06, "A")
             .Meta(10, 0x06, "B")
             .Meta(10, 0x06, Bytes{})
             .Meta(2 * kBar - 20, 0x58, Bytes{3, 2, 24, 8})
             .End(),
         Track()
             .Ev(kBar, {0x90, 60, 100})
             .Ev(0, {0xB0, 7, 100})
             .Ev(100, {0x80, 60, 0})
             .Ev(2 * kBar - 100, {0xB0, 7, 90})
             .End(kBar + 100),
         Track().End(),
         Track()
             .Meta(0, 0x21, Bytes{2})
             .Meta(0, 0x03, Bytes{0x83, 0x73, 0x83, 0x41, 0x83, 0x6D})
             .Ev(0, {0x99, 36, 100})
             .Ev(0, {0x99, 38, 100})
             .Ev(0, {0x99, 42, 100})
             .Ev(240, {0x89, 36, 0})
             .Ev(0, {0x89, 38, 0})
             .Ev(0, {0x89, 42, 0})
             .Sysex(4 * kBar + 1440 - 240 + 10, 0xF0, Bytes{0x7E, 0x7F, 0x09, 0x01, 0xF7})
             .End(500)});
}

} // namespace sheettest
