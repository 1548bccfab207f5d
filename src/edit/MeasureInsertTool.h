#pragma once

#include <cstdint>
#include <string>

class CSong;

// Dialog 149 "小節挿入": empty measures of one time signature inserted in front
// of a measure of the whole song.
struct MeasureInsert {
    int32_t position = 0;     // measure in front of which to insert, 0..9999
    int32_t count = 1;        // measures, 1..9999
    int numerator = 4;        // beats per measure, 1..127
    int denominatorIndex = 2; // the beat is 1 / 2^index: 0..7 ("1" .. "128")

    // Empty when the insert can be made; else why nothing is inserted
    // (Japanese), including a count or a numerator of 0.
    std::string Check() const;
};

// Inserts the measures into every track and the time signatures. False, with
// `why` set, when refused; the song is then unchanged unless a track file
// failed to be read or written (`why` says so).
bool InsertMeasures(CSong& song, const MeasureInsert& insert, std::string* why = nullptr);
