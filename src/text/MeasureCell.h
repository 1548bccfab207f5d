#pragma once

#include <cstdint>

class CTrack;

// What a measure cell of the track sheet shows for one track and measure.
enum class MeasureCellState : uint8_t {
    Blank, // past the track's end
    End,   // the measure after the last one the track covers
    Empty, // a measure without events
    Other, // events, but no note-on
    Notes, // at least one note-on
};

// From the track's measure summary (read only through GetSummaryLength and
// GetSummaryBits). Measures below 0 are blank.
MeasureCellState GetMeasureCellState(const CTrack& track, int32_t measure);

// The character `zavtool sheet` prints for a state: '#', '+', '.', '|', ' '.
char MeasureCellChar(MeasureCellState state);
