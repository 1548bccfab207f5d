#pragma once

#include "model/CMidiEvent.h"

#include <array>
#include <cstdint>
#include <string>

class CSong;
class CTrack;

// Formats events as rows of the event list: 40 cells plus one, in two layers
// drawn over each other (the main layer in the button-text colour, the grey
// layer in the grey-text colour). Layers hold bytes in the SMF text code page
// (CP932), one byte per cell, so texts from files keep their widths; decode
// them for display.
//
// The time stamp shows only what changed since the previous row, so format
// the visible rows from top to bottom with one object and Reset() it (or make
// a new one) at the start of every paint.
class CEventRowText {
public:
    static constexpr int kCells = 40;
    static constexpr int kLayerSize = kCells + 1;   // cell 40 is used by a few items
    using Layer = std::array<char, kLayerSize + 1>; // NUL-terminated

    // `track` gives the key shift of the shown notes; may be null.
    CEventRowText(const CSong& song, const CTrack* track);

    static const char* HeaderText() { return "TimeStamp    ch EVENT"; }
    // Forgets the previous row's time stamp.
    void Reset();

    void Format(const CMidiEvent& event);
    const Layer& GetMain() const { return m_main; }
    const Layer& GetGrey() const { return m_grey; }
    // The two layers as one line (a main-layer cell wins over a grey one),
    // decoded to UTF-8, trailing blanks removed.
    std::string MergedUtf8() const;

private:
    void Put(Layer& layer, int cell, const std::string& text, int maxCells = kLayerSize);
    void FormatTime(uint32_t time);
    void FormatMeta(const CMidiEvent& e);
    void HexPreview(const CMidiEvent& e);

    const CSong& m_song;
    const CTrack* m_track;
    Layer m_main{};
    Layer m_grey{};
    int32_t m_lastMeasure = -1;
    int32_t m_lastBeat = -1;
    int64_t m_lastTick = -1;
};
