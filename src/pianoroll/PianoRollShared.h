#pragma once

#include "model/CMidiEvent.h"
#include "roll/RollSnap.h"

#include <cstdint>
#include <functional>
#include <vector>

class CIniProfile;
class CTrack;

// What every piano roll shares, owned by the application and handed to each
// roll it makes: the profile (the placement of the last roll closed), the
// track sheet's position marker, the way to sound a note through a track's
// output, and the choices a new roll starts from. UI thread only.
struct PianoRollShared {
    CIniProfile* profile = nullptr;
    // The play marker (a measure, as the sheet keeps it).
    std::function<int32_t()> getMarker;
    std::function<void(int32_t)> setMarker;
    // Sends one short message (status, data 1, data 2) to the output the
    // track plays on; empty: clicking a key is silent.
    std::function<void(const CTrack& track, uint8_t status, uint8_t data1, uint8_t data2)> sound;

    int lastVelocity = 100;
    int snapChoice = RollSnap::DefaultChoice();
    // Notes copied in any roll, times from the first note's start.
    std::vector<CMidiEvent> clipboard;
};
