/*
 * Formats the track sheet's cell texts and builds its marker and time-signature strips. Names and
 * marker texts from the file pass through Shown, which decodes them in the song's text encoding.
 * Cutting and measuring use CellWidth with the song's East Asian flag. Markers and TimeSignatures
 * produce StripEntry lists in stored order, and LayOutStrip turns them into labels for the visible
 * measures, trimming each label so it stops before the next entry's tick.
 */
#include "text/SheetText.h"

#include "model/CSong.h"
#include "util/CellWidth.h"
#include "util/TextCodec.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace SheetText {

namespace {

// snprintf truncates anything past 15 characters and always terminates the buffer.
std::string Printf(const char* format, int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string Shown(const CSong& song, std::string_view bytes) {
    return TextCodec::DecodeLine(song.GetTextEncoding(), bytes);
}

} // namespace

std::string TrackNumber(int index) {
    return Printf("%03d", index);
}

std::string Port(const CTrack& track) {
    return track.HasPort() ? Printf("%03d", track.GetPort()) : std::string("  -");
}

std::string Channel(const CTrack& track) {
    // Channels are stored from 0, so channel 0 shows as 01.
    return Printf("%02d", track.GetChannel() + 1);
}

std::string PlayMode(int mode) {
    switch (mode) {
    case CTrack::kSolo:
        return "SOLO";
    case CTrack::kMute:
        return "MUTE";
    default:
        // Any mode other than solo and mute, out-of-range values included, shows the playing
        // marker.
        return " \u25cb ";
    }
}

std::string KeyShift(int shift) {
    // The plus flag always prints a sign: 5 becomes " +5" and -12 stays "-12".
    return Printf("%+3d", shift);
}

std::string Cut(const std::string& text, std::size_t cells, bool eastAsian) {
    // Fit's result is used as a byte count for substr, so the cut lands where Fit says the cells
    // are full.
    return text.substr(0, CellWidth::Fit(text, cells, eastAsian));
}

Name TrackName(const CSong& song, const CTrack& track, int index, std::size_t cells) {
    const std::string name = track.GetName();
    const bool eastAsian = TextCodec::IsEastAsian(song.GetTextEncoding());
    // The placeholder is ASCII and is not decoded, but it is still cut to the cell width.
    if (name.empty())
        return {Cut(Printf("(Trk%d)", index), cells, eastAsian), true};
    return {Cut(Shown(song, name), cells, eastAsian), false};
}

std::string PoolText(const CSong& song, uint32_t index) {
    return Shown(song, song.GetPool().GetString(index));
}

std::vector<StripEntry> Markers(const CSong& song) {
    std::vector<StripEntry> out;
    const CTrack* conductor = song.GetTrack(0);
    // Markers are read only from track 0; a song without track 0 or without a marker array gives
    // an empty list.
    const CEventArray* markers = conductor ? conductor->GetMarkers() : nullptr;
    if (!markers)
        return out;
    const CTimeSigMap& map = song.GetTimeSigMap();
    std::vector<uint8_t> data;
    for (const CMidiEvent& e : *markers) {
        // Events whose data cannot be read, or whose text is empty, are skipped.
        if (!e.GetData(data, song.GetPool()) || data.empty())
            continue;
        out.push_back({map.TickToMeasureNumber(e.time),
                       Shown(song, std::string_view(reinterpret_cast<const char*>(data.data()),
                                                    data.size()))});
    }
    return out;
}

std::vector<StripEntry> TimeSignatures(const CSong& song) {
    std::vector<StripEntry> out;
    for (const TimeSigEntry& e : song.GetTimeSigMap().GetEntries()) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%u/%u", e.numerator,
                      e.denominatorPower < 32 ? 1u << e.denominatorPower : 0u);
        out.push_back({e.measure, buffer});
    }
    return out;
}

std::vector<StripLabel> LayOutStrip(const std::vector<StripEntry>& entries, StripKind kind,
                                    int64_t first, int64_t columns, int cellWidth, int charWidth,
                                    bool eastAsian) {
    std::vector<StripLabel> out;
    // Keeps the division below from using a zero or negative character width.
    const int64_t w = std::max(1, charWidth);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const StripEntry& e = entries[i];
        // Both ends are inclusive, so an entry exactly at first + columns still gets its tick.
        if (e.measure < first || e.measure > first + columns)
            continue;
        StripLabel label{e.measure - first, {}};
        // The text starts 2 pixels right of the tick and ends a pixel before
        // the next entry's tick (the next entry may lie beyond the view, so
        // that a label does not change as the sheet scrolls).
        const std::size_t length = CellWidth::Count(e.text, eastAsian);
        std::size_t cells = length;
        if (i + 1 < entries.size()) {
            // Pixels up to the next tick, less the 2-pixel start offset and the pixel before the
            // tick. With cellWidth 20 and the next entry 2 measures on, room is 37, and with
            // charWidth 8 that gives 4 cells. Entries sharing a measure get -3, so 0 cells.
            const int64_t room =
                (static_cast<int64_t>(entries[i + 1].measure) - e.measure) * cellWidth - 3;
            cells =
                room <= 0 ? 0 : static_cast<std::size_t>(std::min<int64_t>(room / w, INT32_MAX));
        }
        if (cells >= length) {
            label.text = e.text;
        } else if (kind == StripKind::kMarkers) {
            label.text = Cut(e.text, cells, eastAsian);
        } else {
            // "12/8" with no room becomes "12/": a numerator alone would read
            // as a whole signature.
            const std::size_t slash = e.text.find('/');
            // With 12/8 and 3 cells, slash is at 2 and the label becomes 12/; with 2 cells or
            // fewer the text stays empty.
            if (slash != std::string::npos && slash + 1 <= cells)
                label.text = e.text.substr(0, slash + 1);
        }
        // Labels are kept even when their text is empty, so the tick is still drawn.
        out.push_back(std::move(label));
    }
    return out;
}

} // namespace SheetText
