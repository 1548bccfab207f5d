#pragma once

#include <cstdint>
#include <span>

// A window that takes chords from MIDI input (the event list window): the
// step-entry target is asked for this interface when a chord is complete.
// Here rather than beside the MIDI controller because the event list window
// may not include another window folder's headers.
class CChordEntryTarget {
public:
    // `notes`: 128 bytes, 1 for every note number pressed for the chord.
    virtual void ChordEntry(std::span<const uint8_t> notes) = 0;

protected:
    ~CChordEntryTarget() = default;
};
