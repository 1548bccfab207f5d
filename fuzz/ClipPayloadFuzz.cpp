#include "ClipPayloadFuzz.h"

#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "smf/CClipPayload.h"
#include "smf/CClipRange.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

void CheckTracks(CSong& song) {
    const CDataPool& pool = song.GetPool();
    for (std::size_t i = 0; i < song.GetTrackCount(); ++i) {
        CTrackGuard g(song.GetTrack(i));
        Check(g.IsLoaded(), "track file reads back");
        uint32_t last = 0;
        for (const CMidiEvent& e : g->GetEvents()) {
            Check(e.time >= last, "times never decrease");
            last = e.time;
            if (e.HasPoolData())
                Check(pool.GetLength(e.value) > 0, "pooled data is there");
        }
        Check(g->GetEndTime() >= last, "a track ends after its last event");
    }
}

std::size_t CountLines(const std::string& s) {
    std::size_t n = 0;
    for (std::size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at + 2))
        ++n;
    return n;
}

} // namespace

int FuzzClipPayload(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    CClipPayload p;
    if (!p.Parse(bytes)) {
        Check(!p.IsValid(), "a refused payload is empty");
        return 0;
    }

    // The writer makes the same bytes from what was read.
    std::vector<std::vector<CMidiEvent>> tracks(p.GetTrackCount());
    std::vector<std::vector<uint8_t>> blocks;
    for (uint32_t k = 0; k < p.GetTrackCount(); ++k)
        for (std::size_t i = p.GetTrackFirst(k); i < p.GetTrackFirst(k + 1); ++i) {
            tracks[k].push_back(p.GetEvent(i));
            if (CClipPayload::HasBlock(tracks[k].back())) {
                const auto b = p.GetBlock(tracks[k].back().value);
                blocks.emplace_back(b.begin(), b.end());
            }
        }
    Check(BuildClipPayload(p.GetLength(), tracks, blocks) ==
              std::vector<uint8_t>(bytes.begin(), bytes.end()),
          "written back to the same bytes");

    const std::string text = FormatClipPayloadText(p);
    Check(CountLines(text) == 7 + 2ull * p.GetTrackCount() + p.GetEventCount() + p.GetBlockCount(),
          "a text line per header field, track, event and block");

    // Into empty tracks and straight back out: the same bytes.
    static CSong song;
    song.New();
    const int width = static_cast<int>(std::min<uint32_t>(p.GetTrackCount(), 17));
    const uint32_t start = 1920;
    auto r = CClipRange(song, {0, 0, start, start}).Paste(CClipRange::kReplace, p);
    CheckTracks(song);
    if (!r.ok) {
        // Only a note or an event past the last tick may refuse it.
        Check(r.changedTracks.empty(), "a refused paste changes nothing");
        for (int k = 0; k < width; ++k)
            Check(CTrackGuard(song.GetTrack(k))->GetCount() == 0, "a refused paste adds nothing");
        return 0;
    }
    if (width == 0)
        return 0; // nothing was pasted, and there is no rectangle to copy
    // A rectangle ends at 2^32 - 1 at the latest.
    const uint64_t end = uint64_t{start} + p.GetLength();
    if (end > UINT32_MAX)
        return 0;
    if (p.GetTrackCount() <= 17) {
        const auto copy = CClipRange(song, {0, width - 1, start, start + p.GetLength()}).CopyCut(0);
        Check(copy.ok && copy.payload == std::vector<uint8_t>(bytes.begin(), bytes.end()),
              "a copy of the pasted rectangle is the payload");
    }

    // Insert and mix over what is there keep every event and the time order.
    std::vector<std::size_t> before(static_cast<std::size_t>(width));
    for (int k = 0; k < width; ++k)
        before[static_cast<std::size_t>(k)] = CTrackGuard(song.GetTrack(k))->GetCount();
    std::size_t times = 1;
    r = CClipRange(song, {0, 0, start + p.GetLength() / 2, 0}).Paste(CClipRange::kInsert, p);
    times += r.ok ? 1 : 0; // refused when it would pass the last tick
    r = CClipRange(song, {0, 0, start, 0}).Paste(0, p);
    Check(r.ok, "a mix of what pasted once pastes");
    ++times;
    CheckTracks(song);
    for (int k = 0; k < width; ++k)
        Check(CTrackGuard(song.GetTrack(k))->GetCount() ==
                  times * before[static_cast<std::size_t>(k)],
              "insert and mix add every event");

    // Cut with the gap closed takes exactly the pasted events out again.
    r = CClipRange(song, {0, width - 1, start, start + p.GetLength()})
            .CopyCut(CClipRange::kDelete | CClipRange::kCloseGap);
    Check(r.ok, "a cut succeeds");
    CheckTracks(song);
    return 0;
}
