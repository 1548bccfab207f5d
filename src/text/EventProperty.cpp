/*
 * Builds the property text line by line: a bar/beat/tick time, the status with its kind name and
 * channel, then lines that depend on the event kind. For system and meta events a hex dump of the
 * data follows. Every line goes through Line, which appends CR LF. Text meta events also get their
 * data decoded from the song's encoding, in quotes.
 */
#include "text/EventProperty.h"

#include "model/CSong.h"
#include "util/TextCodec.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

void Line(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// A line longer than 127 bytes is cut off.
void Line(std::string& out, const char* fmt, ...) {
    char buf[128];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    out += buf;
    out += "\r\n";
}

void DataBlock(std::string& out, const CSong& song, const CMidiEvent& e) {
    std::vector<uint8_t> data;
    // A failed read and empty data both give a zero length and no byte line.
    if (!e.GetData(data, song) || data.empty()) {
        Line(out, "00 (Length)");
        return;
    }
    // The length is shown in hex with at least two digits, and each byte is followed by a space.
    Line(out, "%02zX (Length)", data.size());
    std::string bytes;
    bytes.reserve(data.size() * 3);
    char hex[4];
    for (uint8_t b : data) {
        std::snprintf(hex, sizeof hex, "%02X ", b);
        bytes += hex;
    }
    out += bytes + "\r\n";
    if (e.IsMeta() && e.data1 >= 0x01 && e.data1 <= 0x07)
        out += "\"" +
               TextCodec::Decode(
                   song.GetTextEncoding(),
                   std::string_view(reinterpret_cast<const char*>(data.data()), data.size())) +
               "\"\r\n";
}

} // namespace

std::string FormatEventProperty(const CSong& song, const CMidiEvent& e) {
    std::string out;
    const MeasureTime mt = song.GetTimeSigMap().TickToMeasure(e.time);
    Line(out, "TIME:%04d/%02d/%04u", mt.measure, mt.beat + 1, mt.tick);
    const char* name = e.GetKindName();
    // A status of F0 or above prints the whole byte. A channel event without its own channel shows
    // only the high nibble, e.g. "9x".
    if (e.status >= 0xF0)
        Line(out, "%02X %4s", e.status, name);
    else if (e.HasOwnChannel())
        Line(out, "%02X %4s (ch.%d)", e.status, name, e.GetChannel() + 1);
    else
        Line(out, "%01Xx %4s (ch.--)", e.status >> 4, name);

    // No track is passed, so no key shift applies; the name is cut to four characters.
    const std::string note = e.FormatNote(nullptr).substr(0, 4);
    const uint32_t ppq = song.GetTicksPerQuarter();
    switch (e.status < 0x80 ? 0 : e.GetKind(0)) {
    case 0x80:
    case 0x90:
        Line(out, "%02X %s", e.data1, note.c_str());
        Line(out, "%02X (Velocity)", e.data2);
        // With ppq 0 the whole value shows as ticks after "0/".
        Line(out, "Dur.%2u/%4u", ppq ? e.value / ppq : 0, ppq ? e.value % ppq : e.value);
        break;
    case 0xA0:
        Line(out, "%02X %s", e.data1, note.c_str());
        Line(out, "%02X (Velocity)", e.data2);
        break;
    case 0xB0: {
        const char* ctl = e.GetControllerName();
        Line(out, "%02X %s", e.data1, ctl ? ctl : "");
        Line(out, "%02X (Value)", e.data2);
        break;
    }
    case 0xC0:
        Line(out, "%02X %s", e.data1, e.GetProgramName());
        break;
    case 0xD0:
        Line(out, "%02X (Velocity)", e.data1);
        break;
    case 0xE0:
        Line(out, "%02X HEX %+5d", e.data1, BendValueToSigned(e.GetBend()));
        Line(out, "%02X DEG %+4d%%", e.data2, e.GetBendPercent());
        break;
    default:
        if (e.status == 0xFF) {
            const char* meta = e.GetMetaName();
            Line(out, "%02X %s", e.data1, meta ? meta : "");
        }
        DataBlock(out, song, e);
        break;
    }
    return out;
}
