#pragma once

// Byte-level SMF fixtures, built inline so that a test shows the bytes it
// feeds the reader:
//   Smf(1, 480, {Track().Meta(0, 0x03, "Piano").Ev(0, {0x90, 60, 100}).End(480)})

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace smftest {

using Bytes = std::vector<uint8_t>;

inline Bytes VarLen(uint32_t v) {
    Bytes out{static_cast<uint8_t>(v & 0x7F)};
    while (v >>= 7)
        out.insert(out.begin(), static_cast<uint8_t>(0x80 | (v & 0x7F)));
    return out;
}

inline void Append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

inline Bytes Be32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// A track chunk's body, event by event. Deltas are in ticks.
struct Track {
    Bytes body;

    Track& Raw(const Bytes& bytes) {
        Append(body, bytes);
        return *this;
    }
    // A delta and then the bytes as given (status, or data under running status).
    Track& Ev(uint32_t delta, const Bytes& bytes) {
        Append(body, VarLen(delta));
        return Raw(bytes);
    }
    Track& Meta(uint32_t delta, uint8_t type, const Bytes& data) {
        Append(body, VarLen(delta));
        body.push_back(0xFF);
        body.push_back(type);
        Append(body, VarLen(static_cast<uint32_t>(data.size())));
        return Raw(data);
    }
    Track& Meta(uint32_t delta, uint8_t type, std::string_view text) {
        return Meta(delta, type, Bytes(text.begin(), text.end()));
    }
    Track& Sysex(uint32_t delta, uint8_t status, const Bytes& data) {
        Append(body, VarLen(delta));
        body.push_back(status);
        Append(body, VarLen(static_cast<uint32_t>(data.size())));
        return Raw(data);
    }
    Track& End(uint32_t delta = 0) { return Meta(delta, 0x2F, Bytes{}); }
};

inline Bytes Chunk(std::string_view tag, const Bytes& body) {
    Bytes out(tag.begin(), tag.end());
    Append(out, Be32(static_cast<uint32_t>(body.size())));
    Append(out, body);
    return out;
}

inline Bytes Header(uint16_t format, uint16_t tracks, uint16_t division, uint32_t length = 6) {
    Bytes out{'M', 'T', 'h', 'd'};
    Append(out, Be32(length));
    for (uint16_t v : {format, tracks, division}) {
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

// A whole file: the header (track count = number of tracks) and the chunks.
inline Bytes Smf(uint16_t format, uint16_t division, std::initializer_list<Track> tracks) {
    Bytes out = Header(format, static_cast<uint16_t>(tracks.size()), division);
    for (const Track& t : tracks)
        Append(out, Chunk("MTrk", t.body));
    return out;
}

} // namespace smftest
