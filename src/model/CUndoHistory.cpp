#include "model/CUndoHistory.h"

#include "edit/TrackSteps.h"
#include "model/CDataPool.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/CTrackGuard.h"
#include "model/CUndoSpill.h"
#include "util/Tr.h"

#include <algorithm>
#include <limits>

namespace {

bool OwnsPoolEntry(const CMidiEvent& e) {
    return e.status >= 0xF0 && !e.HasInlineData() && e.value != 0;
}

// Events [first, first + count) of the track into `edit.events`, their pool
// data as new data.
void CopyRun(const CTrack& track, std::size_t first, std::size_t count, CTrackEdit& edit,
             const FreedPoolData* freed) {
    const CDataPool& pool = track.GetSong().GetPool();
    const auto events = TrackEvents(track).subspan(first, count);
    edit.events.assign(events.begin(), events.end());
    edit.newData.clear();
    edit.dataBytes.clear();
    for (std::size_t i = 0; i < edit.events.size(); ++i) {
        CMidiEvent& e = edit.events[i];
        if (!OwnsPoolEntry(e))
            continue;
        std::span<const uint8_t> bytes;
        if (freed) {
            if (auto it = freed->find(e.value); it != freed->end())
                bytes = it->second;
        }
        if (bytes.empty())
            bytes = pool.View(e.value);
        edit.newData.push_back({i, edit.dataBytes.size(), static_cast<uint32_t>(bytes.size())});
        edit.dataBytes.insert(edit.dataBytes.end(), bytes.begin(), bytes.end());
        e.value = 0;
    }
}

std::size_t EditBytes(const CTrackEdit& e) {
    return e.events.size() * sizeof(CMidiEvent) + e.newData.size() * sizeof(CTrackEdit::NewData) +
           e.dataBytes.size();
}

// Frees the arrays' memory, not only their contents.
void DropArrays(CTrackEdit& e) {
    std::vector<CMidiEvent>().swap(e.events);
    std::vector<CTrackEdit::NewData>().swap(e.newData);
    std::vector<uint8_t>().swap(e.dataBytes);
}

// The ticks the runs of changes lie in, on either side; `all` when events
// behind a run moved, so that every measure may have changed.
struct TickSpan {
    uint32_t from = std::numeric_limits<uint32_t>::max();
    uint32_t to = 0;
    bool all = false;

    void Add(const UndoTrackChange& c) {
        if (c.undo.shift != 0 || c.redo.shift != 0 || c.spill) {
            all = true;
            return;
        }
        for (const CTrackEdit* side : {&c.undo, &c.redo})
            for (const CMidiEvent& e : side->events) {
                from = std::min(from, e.time);
                to = std::max(to, e.time);
            }
    }
    void RebuildSummary(CTrack& track) const {
        if (all)
            track.RebuildCache(false);
        else
            track.UpdateSummary(from, to);
    }
};

} // namespace

std::size_t UndoTrackChange::GetMemoryBytes() const {
    return sizeof(*this) + EditBytes(undo) + EditBytes(redo) +
           (spill ? sizeof(CUndoSpill) + spill->GetPath().native().size() : 0);
}

std::size_t UndoTrackChange::GetFileBytes() const {
    return spill ? spill->GetFileBytes() : 0;
}

std::size_t UndoTrackChange::GetBytes() const {
    return GetMemoryBytes() + GetFileBytes();
}

bool UndoTrackChange::Spill(const std::filesystem::path& dir, std::size_t minBytes) {
    if (spill)
        return true;
    if (EditBytes(undo) + EditBytes(redo) <= minBytes)
        return false;
    spill = CUndoSpill::Write(dir, undo, redo);
    if (!spill)
        return false;
    DropArrays(undo);
    DropArrays(redo);
    return true;
}

bool UndoTrackChange::Load(UndoTrackChange& loaded, std::string& why) const {
    loaded = *this; // a spilled change copies no arrays here
    loaded.spill.reset();
    return !spill || spill->Read(loaded.undo, loaded.redo, why);
}

UndoTrackChange RecordBefore(const CTrack& track, std::size_t first, std::size_t count,
                             const FreedPoolData* freed) {
    UndoTrackChange c;
    c.track = track.GetIndex();
    first = std::min(first, track.GetCount());
    count = std::min(count, track.GetCount() - first);
    c.undo.first = first;
    c.undo.endTime = track.GetEndTime();
    CopyRun(track, first, count, c.undo, freed);
    c.redo.first = first;
    c.redo.removeCount = count;
    return c;
}

void RecordAfter(UndoTrackChange& c, const CTrack& track, std::size_t count, int64_t shift) {
    count = std::min(count, track.GetCount() - std::min(c.redo.first, track.GetCount()));
    CopyRun(track, c.redo.first, count, c.redo, nullptr);
    c.redo.shift = shift;
    c.redo.endTime = track.GetEndTime();
    c.undo.removeCount = count;
    c.undo.shift = -shift;
    c.Spill(track.GetSong().GetTempDir());
}

void TouchAfterChange(CTrack& track, const UndoTrackChange& change) {
    track.SetChanged();
    if (track.GetIndex() == 0) {
        track.RebuildCache(true);
        return;
    }
    TickSpan span;
    span.Add(change);
    if (!span.all) {
        // An edit of a time field alone may leave the run out of order.
        const auto events = TrackEvents(track);
        const std::size_t first = std::min(change.redo.first, events.size());
        const std::size_t from = first > 0 ? first - 1 : 0;
        const std::size_t to = std::min(first + change.redo.events.size() + 1, events.size());
        for (std::size_t i = from + 1; i < to && !span.all; ++i)
            span.all = events[i - 1].time > events[i].time;
    }
    span.RebuildSummary(track);
}

SongFields SongFields::Of(const CSong& song) {
    SongFields f;
    f.format = song.GetFormat();
    f.ticksPerQuarter = song.GetTicksPerQuarter();
    f.parameterFlag = song.GetParameterFlag();
    f.textEncoding = song.GetTextEncoding();
    f.copyright = song.GetPool().GetString(song.GetCopyrightIndex());
    f.timeSigs = song.GetTimeSigMap().GetEntries();
    f.tracks.reserve(song.GetTrackCount());
    for (std::size_t i = 0; i < song.GetTrackCount(); ++i)
        f.tracks.push_back(Track::Of(*song.GetTrack(i)));
    return f;
}

SongFields::Track SongFields::Track::Of(const CTrack& track) {
    const TrackSettings s = TrackSettings::Of(track);
    return {s.port, s.channel, s.playMode, s.keyShift, track.GetName()};
}

bool SongFields::Track::ApplyTo(CTrack& track) const {
    const std::string old = track.GetName();
    if (name != old && !track.SetName(name)) {
        track.SetName(old);
        return false;
    }
    TrackSettings{port, channel, playMode, keyShift}.ApplyTo(track);
    return true;
}

bool SongFields::ApplyTo(CSong& song) const {
    if (tracks.size() != song.GetTrackCount())
        return false;
    // Texts first: they are what can fail, and then nothing has changed.
    const SongFields old = Of(song);
    CDataPool& pool = song.GetPool();
    uint32_t copyrightIndex = song.GetCopyrightIndex();
    if (copyright != old.copyright) {
        if (!pool.SetString(copyrightIndex, copyright)) {
            pool.SetString(copyrightIndex, old.copyright);
            song.SetCopyrightIndex(copyrightIndex);
            return false;
        }
        song.SetCopyrightIndex(copyrightIndex);
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].name == old.tracks[i].name)
            continue;
        if (!song.GetTrack(i)->SetName(tracks[i].name)) {
            for (std::size_t k = 0; k <= i; ++k)
                song.GetTrack(k)->SetName(old.tracks[k].name);
            pool.SetString(copyrightIndex, old.copyright);
            song.SetCopyrightIndex(copyrightIndex);
            return false;
        }
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const Track& t = tracks[i];
        TrackSettings{t.port, t.channel, t.playMode, t.keyShift}.ApplyTo(*song.GetTrack(i));
    }
    song.SetFormat(format);
    song.SetTicksPerQuarter(ticksPerQuarter);
    song.SetParameterFlag(parameterFlag);
    song.SetTextEncoding(textEncoding);
    if (timeSigs != old.timeSigs || ticksPerQuarter != old.ticksPerQuarter) {
        song.GetTimeSigMap().SetEntries(timeSigs);
        song.RebuildAllCaches();
    }
    return true;
}

std::size_t SongFields::GetBytes() const {
    std::size_t n = sizeof(*this) + copyright.size() + timeSigs.size() * sizeof(TimeSigEntry);
    for (const Track& t : tracks)
        n += sizeof(Track) + t.name.size();
    return n;
}

std::size_t UndoStep::GetFileBytes() const {
    std::size_t n = 0;
    for (const UndoTrackChange& c : changes)
        n += c.GetFileBytes();
    return n;
}

std::size_t UndoStep::GetBytes() const {
    std::size_t n = sizeof(*this) + name.size();
    for (const UndoTrackChange& c : changes)
        n += c.GetBytes();
    if (fieldsBefore)
        n += fieldsBefore->GetBytes();
    if (fieldsAfter)
        n += fieldsAfter->GetBytes();
    if (trackList)
        n += trackList->fields.name.size();
    return n;
}

namespace {

using Guards = std::map<int, CTrackGuard>;

// MoveTrack(from, to) put the track at `at`; this puts it back at `from`.
void MoveBack(CSong& song, const UndoStep::Move& m) {
    song.MoveTrack(m.at, m.from < m.at ? m.from : m.from + 1);
}

std::string TrackText(int index) {
    return "Track " + std::to_string(index);
}

// Takes the track out of the song with its name; its events are gone already.
void RemoveTrack(CSong& song, int index) {
    song.GetTrack(static_cast<std::size_t>(index))->ClearTrack();
    song.DeleteTrack(index);
}

// Applies one side in memory, each track it names held open in `guards`
// (a track that goes is closed unwritten and not among them) and marked
// changed. False, with the song as it was, when the side does not fit the
// song or a spill file cannot be read.
bool ApplySide(CSong& song, const UndoStep& step, bool undo, std::string& why, Guards& guards) {
    const std::optional<UndoStep::TrackList>& list = step.trackList;
    const bool adds = list && list->insert != undo;
    const bool removes = list && !adds;
    if (list) {
        const int count = static_cast<int>(song.GetTrackCount());
        const bool fits =
            list->index >= 0 && list->index < count + (adds ? 1 : 0) && !step.move &&
            std::all_of(step.changes.begin(), step.changes.end(),
                        [&](const UndoTrackChange& c) { return c.track == list->index; });
        if (!fits) {
            why = Tr("CUndoHistory", "履歴が曲と合わないので、元に戻せません。");
            return false;
        }
    }
    if (adds) {
        const int at = song.InsertTrack(list->index);
        if (!list->fields.ApplyTo(*song.GetTrack(static_cast<std::size_t>(at)))) {
            RemoveTrack(song, at);
            why = Tr("CUndoHistory", "トラック名を保存できません。");
            return false;
        }
    }
    const auto fail = [&](std::string reason) {
        guards.clear();
        if (adds)
            RemoveTrack(song, list->index);
        why = std::move(reason);
        return false;
    };
    // Every track the side names is read before anything else changes.
    std::vector<int> names;
    for (const UndoTrackChange& c : step.changes)
        names.push_back(c.track);
    if (removes)
        names.push_back(list->index);
    for (int index : names) {
        if (guards.contains(index))
            continue;
        CTrack* track = song.GetTrack(static_cast<std::size_t>(std::max(index, 0)));
        if (!track || index < 0)
            return fail(TrackText(index) + Tr("CUndoHistory", " がありません。"));
        CTrackGuard guard(track);
        if (!guard.IsLoaded())
            return fail(TrackText(index) + Tr("CUndoHistory", " のデータを読めません。"));
        // A window showing the track would be left with nothing.
        if (removes && index == list->index && guard.WasOpen())
            return fail(TrackText(index) +
                        Tr("CUndoHistory", " は開かれているので、削除できません。"));
        guards.emplace(index, std::move(guard));
    }
    CLoadedRuns runs;
    std::string reason;
    if (!runs.Load(step, undo, reason))
        return fail(reason);
    const auto side = [&](const UndoTrackChange& c) -> const CTrackEdit& {
        return undo ? c.undo : c.redo;
    };
    const auto other = [&](const UndoTrackChange& c) -> const CTrackEdit& {
        return undo ? c.redo : c.undo;
    };
    if (undo && step.move)
        MoveBack(song, *step.move);
    // Runs in the order that retraces the action; one that does not fit
    // (the history no longer matches the song) takes back those applied.
    const std::size_t n = step.changes.size();
    std::size_t done = 0;
    for (; done < n; ++done) {
        const UndoTrackChange& c = runs[undo ? n - 1 - done : done];
        if (!side(c).Apply(*guards.at(c.track)))
            break;
    }
    bool ok = done == n;
    if (ok) {
        const std::optional<SongFields>& fields = undo ? step.fieldsBefore : step.fieldsAfter;
        if (fields && !fields->ApplyTo(song)) {
            ok = false;
            reason = Tr("CUndoHistory", "題名・トラック名か著作権を保存できません。");
        } else if (removes && guards.at(list->index)->GetCount() != 0) {
            ok = false;
            reason = Tr("CUndoHistory", "履歴が曲と合わないので、元に戻せません。");
        }
    } else {
        reason = Tr("CUndoHistory", "履歴が曲と合わないので、元に戻せません。");
    }
    if (!ok) {
        const bool applied = done > 0;
        while (done-- > 0) {
            const UndoTrackChange& c = runs[undo ? n - 1 - done : done];
            other(c).Apply(*guards.at(c.track));
        }
        if (undo && step.move)
            song.MoveTrack(step.move->from, step.move->to);
        // The events are back, but their pool entries may sit at other
        // indices than those in the track files (and track 0's markers).
        if (applied)
            for (auto& [index, guard] : guards) {
                guard.SetChanged();
                if (guard->GetIndex() == 0)
                    guard->RebuildCache(true);
            }
        return fail(reason);
    }
    if (!undo && step.move)
        song.MoveTrack(step.move->from, step.move->to);
    if (removes) {
        // Nothing of it is left to write.
        CTrackGuard& guard = guards.at(list->index);
        guard.SetChanged(false);
        guard.Release();
        guards.erase(list->index);
        RemoveTrack(song, list->index);
    }
    // A track somebody holds open (an event list window) gets its summary
    // here: only the measures the runs lie in, as the runs fit their
    // neighbours' time order. The others rebuild theirs when saved; track 0,
    // whose summary the event edits do not keep up, gets the full rebuild.
    std::map<int, TickSpan> spans;
    for (std::size_t i = 0; i < n; ++i)
        if (guards.contains(runs[i].track) && guards.at(runs[i].track).WasOpen())
            spans[runs[i].track].Add(runs[i]);
    for (auto& [index, guard] : guards) {
        guard.SetChanged();
        if (guard->GetIndex() == 0) {
            guard->RebuildCache(true);
            spans[index].all = true;
        }
        if (guard.WasOpen())
            spans[index].RebuildSummary(*guard);
    }
    return true;
}

// Writes the tracks ApplySide left open; false when a file could not be
// written (that track stays in memory, and the next guard saves it).
bool WriteTracks(Guards& guards, std::vector<int>* touched) {
    bool written = true;
    for (auto& [index, guard] : guards) {
        if (touched)
            touched->push_back(index);
        written = guard.Release() && written;
    }
    guards.clear();
    return written;
}

} // namespace

bool ApplyUndoStep(CSong& song, const UndoStep& step, bool undo, std::string& why,
                   std::vector<int>* touched) {
    Guards guards;
    if (!ApplySide(song, step, undo, why, guards))
        return false;
    std::vector<int> written;
    if (WriteTracks(guards, &written)) {
        if (touched)
            touched->insert(touched->end(), written.begin(), written.end());
        return true;
    }
    // The other side brings back what the song was; a track whose file still
    // cannot be written keeps those contents in memory, and the next guard
    // saves it.
    std::string ignored;
    if (ApplySide(song, step, !undo, ignored, guards)) {
        WriteTracks(guards, nullptr);
        why = undo ? Tr("CUndoHistory", "トラックのファイルを書けないので、元に戻せません。")
                   : Tr("CUndoHistory", "トラックのファイルを書けないので、やり直せません。");
        return false;
    }
    // Not even that: the step stays applied and the history moves with it.
    if (touched)
        touched->insert(touched->end(), written.begin(), written.end());
    why = Tr("CUndoHistory", "トラックのファイルを書けません。変更はメモリーに残っています。");
    return true;
}

void CUndoHistory::SetLimits(std::size_t depth, std::size_t budget) {
    m_depth = std::max<std::size_t>(depth, 1);
    m_budget = budget;
    while (m_steps.size() > m_depth)
        DropOldest();
}

void CUndoHistory::DropOldest() {
    m_bytes -= m_steps.front().GetBytes();
    m_steps.erase(m_steps.begin());
    --m_position;
    // A save point among the dropped steps can no longer be reached.
    m_savePoint = m_savePoint > 0 ? m_savePoint - 1 : -1;
}

std::size_t CUndoHistory::Push(UndoStep step) {
    while (m_steps.size() > m_position) {
        m_bytes -= m_steps.back().GetBytes();
        m_steps.pop_back();
    }
    if (m_savePoint > static_cast<std::ptrdiff_t>(m_position))
        m_savePoint = -1;
    const std::size_t bytes = step.GetBytes();
    std::size_t dropped = 0;
    if (bytes > m_budget) {
        // Not even this step can be kept: nothing before the change can be
        // undone any more, and the saved song is out of reach.
        dropped = m_steps.size();
        Clear();
        m_savePoint = -1;
        return dropped;
    }
    while (!m_steps.empty() && (m_steps.size() >= m_depth || m_bytes + bytes > m_budget)) {
        if (m_bytes + bytes > m_budget)
            ++dropped;
        DropOldest();
    }
    m_bytes += bytes;
    m_steps.push_back(std::move(step));
    m_position = m_steps.size();
    return dropped;
}

void CUndoHistory::Clear() {
    m_steps.clear();
    m_position = 0;
    m_savePoint = 0;
    m_bytes = 0;
}

const std::string& CUndoHistory::GetUndoName() const {
    static const std::string none;
    return CanUndo() ? m_steps[m_position - 1].name : none;
}

const std::string& CUndoHistory::GetRedoName() const {
    static const std::string none;
    return CanRedo() ? m_steps[m_position].name : none;
}

bool CUndoHistory::Undo(CSong& song, std::string& why, std::vector<int>* touched) {
    if (!CanUndo()) {
        why = Tr("CUndoHistory", "元に戻す操作がありません。");
        return false;
    }
    if (!ApplyUndoStep(song, m_steps[m_position - 1], true, why, touched))
        return false;
    --m_position;
    return true;
}

bool CUndoHistory::Redo(CSong& song, std::string& why, std::vector<int>* touched) {
    if (!CanRedo()) {
        why = Tr("CUndoHistory", "やり直す操作がありません。");
        return false;
    }
    if (!ApplyUndoStep(song, m_steps[m_position], false, why, touched))
        return false;
    ++m_position;
    return true;
}
