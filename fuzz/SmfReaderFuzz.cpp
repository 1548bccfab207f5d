#include "SmfReaderFuzz.h"

#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "smf/CMemoryByteSink.h"
#include "smf/CMemoryByteSource.h"
#include "smf/CSmfReader.h"
#include "smf/CSmfWriter.h"
#include "smf/SmfTestUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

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
        CTrack* t = song.GetTrack(i);
        Check(!t->IsOpen(), "tracks are closed after reading");
        CTrackGuard g(t);
        Check(g.IsLoaded(), "track file reads back");
        uint32_t last = 0;
        for (const CMidiEvent& e : g->GetEvents()) {
            Check(e.time >= last, "times never decrease");
            last = e.time;
            Check(e.status >= 0x80, "every event has a status");
            Check((e.status & 0xF0) != 0x80, "note-offs are folded");
            if (e.GetKind(0) == 0xF0) {
                if (e.HasInlineData())
                    Check(e.data2 >= 1 && e.data2 <= 4 && !e.IsMeta(0x06), "inline data is short");
                else if (e.data2 == CMidiEvent::kPooled)
                    Check(pool.GetLength(e.value) > 4 ||
                              (e.IsMeta(0x06) && pool.GetLength(e.value) > 0),
                          "pooled data is long or a marker");
                else
                    Check(e.data2 == 0 && e.value == 0, "no data means no data");
            } else if ((e.status & 0xF0) == 0x90) {
                Check(static_cast<uint64_t>(e.time) + e.value <= 0xFFFFFFFFu, "notes end in time");
            }
        }
        Check(t->GetEndTime() >= last, "a track ends after its last event");
    }
    for (const auto& e : song.GetTimeSigMap().GetEntries())
        Check(e.numerator != 0, "no time signature of no beats");
}

// Events a write and read must keep, with the durations of the notes apart
// (a note struck again while it sounds is written shorter). Parameter texts
// are left out: one that came before the version text is absorbed once the
// writer puts that first. So are name events of format 0: split by port and
// channel, one may land in a track without a name and become its name.
struct KeptEvents {
    std::vector<std::string> events;                        // notes with duration 0
    std::map<std::string, std::vector<uint32_t>> durations; // per note, sorted
};

KeptEvents Kept(CSong& song) {
    KeptEvents out;
    for (std::size_t i = 0; i < song.GetTrackCount(); ++i) {
        CTrackGuard g(song.GetTrack(i));
        for (CMidiEvent e : g->GetEvents()) {
            if (e.IsMeta(0x20) || e.IsMeta(0x21))
                continue;
            const uint32_t duration = (e.status & 0xF0) == 0x90 ? e.value : 0;
            if ((e.status & 0xF0) == 0x90)
                e.value = 0;
            std::string s = smftest::DescribeEvent(song, g.Get(), e);
            if (s.find(" ff 01 [25 25 5a 41 56 2d 50 41 52 41 4d 25 25") != std::string::npos)
                continue;
            if (song.GetFormat() == 0 && s.find(" ff 03 [") != std::string::npos)
                continue;
            if ((e.status & 0xF0) == 0x90)
                out.durations[s].push_back(duration);
            out.events.push_back(std::move(s));
        }
    }
    std::sort(out.events.begin(), out.events.end());
    for (auto& [note, list] : out.durations)
        std::sort(list.begin(), list.end());
    return out;
}

// True when `back` has the notes of `song`, `shortened` of them (at most)
// shorter and none longer. Sorted, each duration can only have gone down.
bool KeptNotes(const KeptEvents& song, const KeptEvents& back, uint64_t shortened) {
    uint64_t changed = 0;
    for (const auto& [note, was] : song.durations) {
        const auto it = back.durations.find(note);
        if (it == back.durations.end() || it->second.size() != was.size())
            return false;
        for (std::size_t i = 0; i < was.size(); ++i) {
            if (it->second[i] > was[i])
                return false;
            changed += it->second[i] < was[i];
        }
    }
    return changed <= shortened && (shortened == 0) == (changed == 0);
}

// Writes the song, reads the file into `back` and checks what the writer
// promises.
void WriteAndReadBack(CSong& song, CSong& back) {
    CMemoryByteSink out;
    CSmfWriter writer(out, song);
    if (!writer.Write()) {
        // The one refusal allowed: a gap longer than a four-byte varlen holds
        // (a track that ends that long after its last event, say).
        Check(writer.GetError().find("268435455") != std::string::npos,
              "a song that was read can be written");
        return;
    }
    CMemoryByteSource source(out.GetBytes());
    CSmfReader reader(source, back);
    Check(reader.Read(), "a written file reads back");
    CheckTracks(back);
    KeptEvents was = Kept(song);
    const KeptEvents now = Kept(back);
    // Merged into one chunk, another track's Copyright event at tick 0 is the
    // first one the reader meets: a song without a copyright takes it.
    bool tookCopyright = false;
    if (song.GetFormat() == 0 && song.GetCopyrightIndex() == 0 && back.GetCopyrightIndex() != 0) {
        const auto text = back.GetPool().View(back.GetCopyrightIndex());
        const std::string event =
            "0 ff 02 [" + smftest::Hex(std::vector<uint8_t>(text.begin(), text.end())) + "]";
        const auto it = std::find(was.events.begin(), was.events.end(), event);
        tookCopyright = it != was.events.end();
        if (tookCopyright)
            was.events.erase(it);
    }
    Check(now.events == was.events, "a written file keeps the events");
    Check(KeptNotes(was, now, writer.GetShortenedNotes()),
          "a written file keeps the note lengths but for the notes it shortened");
    {
        CMemoryByteSink again;
        CSmfWriter second(again, back);
        Check(second.Write() && second.GetShortenedNotes() == 0,
              "a written file has no notes left to shorten");
    }
    Check(back.GetTimeSigMap().GetEntries() == song.GetTimeSigMap().GetEntries(),
          "a written file keeps the time signatures");
    Check(tookCopyright || back.GetPool().GetString(back.GetCopyrightIndex()) ==
                               song.GetPool().GetString(song.GetCopyrightIndex()),
          "a written file keeps the copyright");
}

} // namespace

int FuzzSmfReader(const uint8_t* data, std::size_t size) {
    static CSong song;
    static CSong back;
    {
        CMemoryByteSource source({data, size});
        CMemoryByteSink log;
        CSmfReader reader(source, song);
        reader.OpenLog(log);
        const bool ok = reader.Read();
        Check(ok == (reader.GetFatalProblem() == nullptr), "failure comes with a fatal problem");
        for (const auto& p : reader.GetProblems())
            Check(std::strcmp(p.GetMeaning(), SmfProblem::GetMeaning(0)) != 0 && p.offset <= size,
                  "problems are known and inside the file");
        if (!ok)
            return 0;
    }
    CheckTracks(song);

    WriteAndReadBack(song, back);
    // Saved as format 0, the tracks that share a channel share the keys, and
    // overlapping notes of one key are written shorter.
    if (song.GetFormat() != 0 && song.GetTrackCount() > 1) {
        song.SetFormat(0);
        WriteAndReadBack(song, back);
    }
    return 0;
}
