#pragma once

#include "model/CMidiEvent.h"
#include "text/CCellLine.h"

#include <cstdint>
#include <string>

class CSong;
class CTrack;

// Formats events as rows of the event list: 40 cells plus one, in two layers
// drawn over each other (the main layer in the button-text colour, the grey
// layer in the grey-text colour). Texts from the file are decoded in the
// song's text encoding and laid on the cells by its width rule; each layer is
// UTF-8 text that lands on its cells again when drawn with the same rule
// (TextCodec::IsEastAsian of the song's encoding).
//
// The time stamp shows only what changed since the previous row, so format
// the visible rows from top to bottom with one object and Reset() it (or make
// a new one) at the start of every paint.
class CEventRowText {
public:
    static constexpr int kCells = 40;
    static constexpr int kLayerSize = kCells + 1; // cell 40 is used by a few items

    // `track` gives the key shift of the shown notes; may be null.
    CEventRowText(const CSong& song, const CTrack* track);

    static const char* HeaderText() { return "TimeStamp    ch EVENT"; }
    // Forgets the previous row's time stamp.
    void Reset();

    void Format(const CMidiEvent& event);
    // The layers of the last row formatted, all kLayerSize cells.
    const std::string& GetMain() const { return m_mainText; }
    const std::string& GetGrey() const { return m_greyText; }
    // The two layers as one line (a main-layer cell wins over a grey one),
    // trailing blanks removed.
    std::string MergedUtf8() const;

private:
    void Put(CCellLine& layer, int cell, const std::string& text, int maxCells = kLayerSize);
    void FormatTime(uint32_t time);
    void FormatMeta(const CMidiEvent& e);
    void HexPreview(const CMidiEvent& e);

    const CSong& m_song;
    const CTrack* m_track;
    CCellLine m_main;
    CCellLine m_grey;
    std::string m_mainText;
    std::string m_greyText;
    int32_t m_lastMeasure = -1;
    int32_t m_lastBeat = -1;
    int64_t m_lastTick = -1;
};
