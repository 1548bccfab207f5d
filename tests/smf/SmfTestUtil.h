#pragma once

#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "smf/CMemoryByteSink.h"
#include "smf/CSmfWriter.h"
#include "smf/SmfFile.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace smftest {

inline std::vector<CMidiEvent> Events(CSong& song, std::size_t track) {
    CTrackGuard g(song.GetTrack(track));
    const CEventArray& a = g->GetEvents();
    return {a.begin(), a.end()};
}

inline std::vector<uint8_t> Write(CSong& song) {
    CMemoryByteSink out;
    CSmfWriter writer(out, song);
    if (!writer.Write())
        return {};
    return out.TakeBytes();
}

inline std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string s;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x ", b);
        s += buf;
    }
    if (!s.empty())
        s.pop_back();
    return s;
}

// One event as the player would send it: channel messages on their effective
// channel (own channel, or the track's), data as bytes. Flags are left out:
// the reader chooses them again.
inline std::string DescribeEvent(const CSong& song, const CTrack* track, const CMidiEvent& e) {
    uint8_t status = e.status;
    if (e.IsChannelMessage() && !e.HasOwnChannel() && track)
        status = static_cast<uint8_t>((status & 0xF0) | track->GetChannel());
    char buf[96];
    std::snprintf(buf, sizeof buf, "%u %02x %02x", e.time, status, e.data1);
    std::string s = buf;
    if (e.GetKind(0) == 0xF0) {
        std::vector<uint8_t> data;
        e.GetData(data, song.GetPool());
        s += " [" + Hex(data) + "]";
    } else {
        std::snprintf(buf, sizeof buf, " %02x %u", e.data2, e.value);
        s += buf;
    }
    return s;
}

// A readable dump of everything a round trip must keep. A track's channel is
// shown only when some event plays on it (the reader chooses it again).
inline std::string DescribeSong(CSong& song) {
    std::string s;
    char buf[160];
    std::snprintf(buf, sizeof buf, "format %u ppq %u param %d copyright [%s]\n", song.GetFormat(),
                  song.GetTicksPerQuarter(), song.GetParameterFlag() ? 1 : 0,
                  Hex([&] {
                      auto v = song.GetPool().View(song.GetCopyrightIndex());
                      return std::vector<uint8_t>(v.begin(), v.end());
                  }())
                      .c_str());
    s += buf;
    for (const auto& e : song.GetTimeSigMap().GetEntries()) {
        std::snprintf(buf, sizeof buf, "timesig %u m%d %u/%u %u %u\n", e.tick, e.measure,
                      e.numerator, e.denominatorPower, e.clocksPerClick, e.thirtySecondsPerQuarter);
        s += buf;
    }
    for (std::size_t i = 0; i < song.GetTrackCount(); ++i) {
        CTrackGuard g(song.GetTrack(i));
        const CTrack* t = g.Get();
        bool hasChannel = false;
        for (const auto& e : g->GetEvents())
            hasChannel |= e.IsChannelMessage() && !e.HasOwnChannel();
        const std::string name = t->GetName();
        std::snprintf(buf, sizeof buf,
                      "track %zu port %02x ch %d mode %d shift %d end %u name [%s]\n", i,
                      t->GetPort(), hasChannel ? t->GetChannel() : -1,
                      song.GetParameterFlag() ? t->GetPlayMode() : 0,
                      song.GetParameterFlag() ? t->GetKeyShift() : 0, t->GetEndTime(),
                      Hex(std::vector<uint8_t>(name.begin(), name.end())).c_str());
        s += buf;
        for (const auto& e : g->GetEvents())
            s += "  " + DescribeEvent(song, t, e) + "\n";
    }
    return s;
}

// All events of all tracks as the player meets them, sorted, with the
// reader's own bookkeeping (port and prefix events) left out: what a format 0
// round trip must keep, whichever tracks the events land in.
inline std::vector<std::string> DescribeAllEvents(CSong& song) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < song.GetTrackCount(); ++i) {
        CTrackGuard g(song.GetTrack(i));
        for (const auto& e : g->GetEvents())
            if (!e.IsMeta(0x20) && !e.IsMeta(0x21))
                out.push_back(DescribeEvent(song, g.Get(), e));
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace smftest
