#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CSong;
class CTrack;

// The texts of the track sheet's cells and strips, shared by the view and
// `zavtool sheet`, in UTF-8. Texts from the file are decoded in the song's
// text encoding (control characters blanked, so that a text keeps to its
// cells) and measured in cells by its width rule (TextCodec::IsEastAsian).
namespace SheetText {

// Column widths of the track cells, in character cells.
constexpr std::size_t kTrackNameCells = 12;

std::string TrackNumber(int index);       // "%03d"
std::string Port(const CTrack& track);    // "%03d", or "  -" without a port
std::string Channel(const CTrack& track); // channel + 1, "%02d"
// " ○ ", "SOLO" or "MUTE" (UTF-8; each four cells wide). A mode outside
// 0..2 shows as playing, as the player treats it.
std::string PlayMode(int mode);
std::string KeyShift(int shift); // "%+3d"

// The name cell: the track's name cut to `cells` cells without splitting a
// wide character, or the "(Trk%d)" placeholder (ASCII) for a track without a
// name.
struct Name {
    std::string text;
    bool placeholder = false;
};
Name TrackName(const CSong& song, const CTrack& track, int index,
               std::size_t cells = kTrackNameCells);

// A pool text (title, copyright), decoded, with control characters blanked.
std::string PoolText(const CSong& song, uint32_t index);
// The text cut to `cells` cells without splitting a wide character.
std::string Cut(const std::string& text, std::size_t cells, bool eastAsian);

// One entry of the marker or time-signature strip, in stored (time) order.
struct StripEntry {
    int32_t measure = 0;
    std::string text; // marker text, or "%d/%d" (ASCII)
};
// Track 0's markers that have a text, at the measures of their times.
std::vector<StripEntry> Markers(const CSong& song);
// Every time signature, "numerator/denominator".
std::vector<StripEntry> TimeSignatures(const CSong& song);

// A label of a strip as it is drawn: its tick at measure column `column`
// (from the first visible measure), its text from 2 pixels right of the tick.
struct StripLabel {
    int64_t column = 0;
    std::string text; // empty: the tick alone
};
enum class StripKind { kMarkers, kTimeSignatures };
// The labels of the entries in the visible measures `first` .. `first` +
// `columns`. No label runs into the next entry's tick: one without room is cut
// to the cells before it (a marker to its first cells; a time signature to its
// numerator and "/", or to nothing), and of entries sharing a measure only the
// last shows its text. `cellWidth` (a measure column) and `charWidth` (W) are
// pixels; `eastAsian` is the song's width rule.
std::vector<StripLabel> LayOutStrip(const std::vector<StripEntry>& entries, StripKind kind,
                                    int64_t first, int64_t columns, int cellWidth, int charWidth,
                                    bool eastAsian);

} // namespace SheetText
