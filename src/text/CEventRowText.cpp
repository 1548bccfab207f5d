/*
 * Each Format call clears two 41-cell layers, writes the time stamp, channel and event columns at
 * fixed cell positions, and turns both layers into UTF-8. Values go into the main layer; labels
 * and repeated time stamps go into the grey layer, and MergedUtf8 lays main over grey. FormatTime
 * compares against the measure, beat and tick kept from the previous call, which is why rows are
 * formatted in order after Reset. The cell width rule is taken from the song's encoding on every
 * call.
 */
#include "text/CEventRowText.h"

#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/EventNames.h"
#include "util/TextCodec.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

std::string Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Output longer than 63 bytes is cut off by vsnprintf.
std::string Printf(const char* fmt, ...) {
    char buf[64];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// A digit, or "*" for a count that one cell cannot show.
std::string Digit(int n) {
    return (n >= 0 && n <= 9) ? std::string(1, char('0' + n)) : "*";
}

} // namespace

// Both layers start as East Asian; Format sets this again from the song's encoding.
CEventRowText::CEventRowText(const CSong& song, const CTrack* track)
    : m_song(song), m_track(track), m_main(kLayerSize, true), m_grey(kLayerSize, true) {
    Reset();
}

void CEventRowText::Reset() {
    m_lastMeasure = -1;
    m_lastBeat = -1;
    m_lastTick = -1;
}

// Text stops at `cell` + maxCells or at the layer's end, whichever comes first.
void CEventRowText::Put(CCellLine& layer, int cell, const std::string& text, int maxCells) {
    layer.Put(static_cast<std::size_t>(cell), text,
              static_cast<std::size_t>(std::min(kLayerSize, cell + maxCells)));
}

void CEventRowText::FormatTime(uint32_t time) {
    const MeasureTime mt = m_song.GetTimeSigMap().TickToMeasure(time);
    const std::string measure = Printf("%4d", mt.measure);
    const std::string beat = Printf("%2d", mt.beat + 1);
    const std::string tick = Printf("%4u", mt.tick);
    // Fixed cells 0-11; a field wider than its cells pushes the later ones on.
    const int beatAt = static_cast<int>(measure.size()) + 1;
    const int tickAt = beatAt + static_cast<int>(beat.size()) + 1;
    const std::string stamp = measure + "/" + beat + "/" + tick;
    // Same measure: only beat and tick are written. Same beat too: only the tick. A tick equal to
    // the last one goes grey. m_lastTick is 64-bit, so its -1 start never equals an unsigned tick.
    if (mt.measure != m_lastMeasure) {
        Put(m_main, 0, stamp);
    } else if (mt.beat != m_lastBeat) {
        Put(m_main, beatAt, stamp.substr(static_cast<std::size_t>(beatAt)));
    } else if (static_cast<int64_t>(mt.tick) != m_lastTick) {
        Put(m_main, tickAt, tick);
    } else {
        Put(m_grey, tickAt, tick);
    }
    m_lastMeasure = mt.measure;
    m_lastBeat = mt.beat;
    m_lastTick = mt.tick;
}

void CEventRowText::Format(const CMidiEvent& e) {
    // The song's encoding may change between two rows' paints.
    const bool eastAsian = TextCodec::IsEastAsian(m_song.GetTextEncoding());
    m_main.SetEastAsian(eastAsian);
    m_grey.SetEastAsian(eastAsian);
    m_main.Clear();
    m_grey.Clear();
    FormatTime(e.time);

    const int kind = e.GetKind(0);
    // The channel column is written only for status bytes whose kind is not 0xF0. Events without
    // their own channel get a grey dash.
    if (e.status >= 0x80 && kind != 0xF0) {
        if (e.HasOwnChannel())
            Put(m_main, 13, Printf("%02d", e.GetChannel() + 1));
        else
            Put(m_grey, 14, "-");
    }
    // A status below 0x80 maps to 0 and falls to the default branch, which shows it as a SYS. row
    // with a hex preview.
    switch (e.status < 0x80 ? 0 : kind) {
    case 0x80:
    case 0x90: {
        Put(m_grey, 16, "NOTE");
        Put(m_main, 21, e.FormatNote(m_track), 11);
        const uint32_t ppq = m_song.GetTicksPerQuarter();
        // Example: ppq 480 and value 1000 give "  2/  40". A value under ppq shows as ticks in the
        // same eight cells. A ppq of 0 skips the division.
        if (ppq == 0 || e.value < ppq)
            Put(m_main, 33, Printf("    %4u", e.value));
        else
            Put(m_main, 33, Printf("%3u/%4u", e.value / ppq, e.value % ppq));
        break;
    }
    case 0xA0:
        Put(m_grey, 16, "KyPr");
        Put(m_main, 21, e.FormatNote(m_track), 11);
        break;
    case 0xB0:
        Put(m_grey, 16, "CTRL");
        if (const char* name = e.GetControllerName())
            Put(m_grey, 25, name, 7);
        Put(m_main, 21, Printf("%3d", e.data1));
        Put(m_main, 33, Printf("%3d", e.data2));
        break;
    case 0xC0:
        Put(m_grey, 16, "PROG");
        Put(m_grey, 25, e.GetProgramName(), 15);
        Put(m_main, 21, Printf("%3d", e.data1));
        break;
    case 0xD0:
        Put(m_grey, 16, "ChPr");
        Put(m_main, 29, Printf("%3d", e.data1));
        break;
    case 0xE0:
        // The grey template puts "<" at cell 27 and ">" at cell 32, so the percent in cells 28-31
        // lands between them.
        Put(m_grey, 16, "BEND       <    >");
        Put(m_main, 21, Printf("%5d", BendValueToSigned(e.GetBend())));
        Put(m_main, 28, Printf("%4d", e.GetBendPercent()));
        break;
    default:
        if (e.status == 0xFF) {
            FormatMeta(e);
        } else {
            Put(m_grey, 16, Printf("SYS. %02x :", e.status));
            HexPreview(e);
        }
        break;
    }
    // The layers are not trimmed, so each text covers all kLayerSize cells.
    m_mainText = m_main.ToUtf8();
    m_greyText = m_grey.ToUtf8();
}

void CEventRowText::HexPreview(const CMidiEvent& e) {
    const CDataPool& pool = m_song.GetPool();
    const std::size_t n = e.GetDataLength(pool);
    // At most five bytes are shown, three cells each, starting at cells 25, 28 … 37. The "..."
    // takes cells 38-40.
    for (std::size_t i = 0; i < std::min<std::size_t>(n, 5); ++i)
        Put(m_grey, 25 + 3 * static_cast<int>(i), Printf(" %02x", e.GetDataByte(i, pool)));
    if (n > 5)
        Put(m_grey, 38, "...");
}

void CEventRowText::FormatMeta(const CMidiEvent& e) {
    const CDataPool& pool = m_song.GetPool();
    const EventNames::MetaInfo* info = EventNames::FindMeta(e.data1);
    if (e.data1 == 0x2F) {
        // End of Track is drawn as a rule of 25 "=" over cells 16-40.
        Put(m_grey, 16, std::string(25, '='));
        return;
    }
    const std::string tag = (info && info->tag) ? info->tag : Printf("META %02x :", e.data1);
    Put(m_grey, 16, tag);
    const std::size_t n = e.GetDataLength(pool);
    if (n == 0)
        return;
    auto byte = [&](std::size_t i) { return e.GetDataByte(i, pool); };
    // Meta types with no table entry or no tag reach the hex preview through the 0x100 case value.
    switch (info && info->tag ? e.data1 : 0x100) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07: {
        std::vector<uint8_t> data;
        e.GetData(data, pool);
        const std::string text = TextCodec::Decode(
            m_song.GetTextEncoding(),
            std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        // The layer blanks control characters, which would break the cells.
        Put(m_grey, 16 + static_cast<int>(tag.size()) + 1, text);
        break;
    }
    case 0x00:
        // Bytes 0 and 1 are read as one big-endian number.
        Put(m_grey, 21, Printf("%d", (byte(0) << 8) | byte(1)));
        break;
    case 0x20:
        Put(m_grey, 21, Printf("%2d", byte(0) + 1));
        break;
    case 0x21:
        Put(m_main, 23, Printf("%3d", byte(0)));
        break;
    case 0x51: {
        const uint32_t bpm = e.GetTempo(true);
        // A tempo of 0 microseconds has no beats per minute.
        Put(m_main, 23, bpm == 0 ? std::string("---") : Printf("%3u", bpm));
        break;
    }
    case 0x59: {
        const int sf = byte(0);
        const int mi = byte(1);
        // A key byte above 9 is read as a negative two's-complement count, so 253 gives 3 flats.
        // Example: 0xFD with mi 1 gives main "-3" at cell 21 and "1" at cell 29, and grey "(bx3)"
        // at cell 23 and "(  minor)" at cell 30.
        const bool flats = sf > 9;
        const int count = flats ? 256 - sf : sf;
        if (!flats) {
            Put(m_main, 21, " " + Digit(count));
            Put(m_grey, 23, "(#x" + Digit(count) + ")");
        } else {
            Put(m_main, 21, "-" + Digit(count));
            Put(m_grey, 23, "(bx" + Digit(count) + ")");
        }
        Put(m_main, 29, Digit(mi));
        Put(m_grey, 30, mi == 0 ? "(  MAJOR)" : "(  minor)");
        // The key name is written into the grey layer from cell 31, over part of the bracket text
        // just placed.
        const char* name = EventNames::KeyName(count, flats, mi != 0);
        // More than seven sharps or flats name no key.
        Put(m_grey, 31, name ? name : "??");
        break;
    }
    default:
        HexPreview(e);
        break;
    }
}

std::string CEventRowText::MergedUtf8() const {
    // Works on a copy so that the stored layers stay unchanged.
    CCellLine merged = m_grey;
    merged.Overlay(m_main);
    return merged.ToUtf8(true);
}
