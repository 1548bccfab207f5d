/*
 * Classifies one cell of the track sheet from the track's summary length and per-measure bits, and
 * maps each class to the one character printed for it.
 */
#include "text/MeasureCell.h"

#include "model/CTrack.h"

MeasureCellState GetMeasureCellState(const CTrack& track, int32_t measure) {
    // A track without a summary has length 0, so it shows its end at measure 0.
    const int32_t length = track.GetSummaryLength();
    // With length 8, measures 0..7 are read from their bits, measure 8 is End and measure 9 or
    // later is Blank.
    if (measure < 0 || measure > length)
        return MeasureCellState::Blank;
    if (measure == length)
        return MeasureCellState::End;
    const uint8_t bits = track.GetSummaryBits(measure);
    // Bit 0 is tested first, so it wins over bits 1..6; a byte with only bit 7 set falls through
    // to Empty.
    if (bits & 0x01)
        return MeasureCellState::Notes;
    if (bits & 0x7E)
        return MeasureCellState::Other;
    return MeasureCellState::Empty;
}

char MeasureCellChar(MeasureCellState state) {
    switch (state) {
    case MeasureCellState::Notes:
        return '#';
    case MeasureCellState::Other:
        return '+';
    case MeasureCellState::Empty:
        return '.';
    case MeasureCellState::End:
        return '|';
    case MeasureCellState::Blank:
        break;
    }
    return ' ';
}
