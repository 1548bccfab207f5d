// The document's event edit operations (see CZAVDoc.h).
#include "doc/CZAVDoc.h"

#include "doc/CChildWindow.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/ITrackEdits.h"
#include "util/Tr.h"

#include <algorithm>

// Each operation records the run it replaces before the change and the run
// that replaced it after.

void CZAVDoc::ChangeEvent(CTrack& track, std::size_t index, const CMidiEvent& event,
                          CChildWindow* sender) {
    UndoTrackChange change = RecordBefore(track, index, 1, &m_freed);
    TrackEdits::Change(track, index, event);
    // The after-run holds the one event only while `index` still lies inside the track. For
    // example, index 5 in a track of 5 events records an empty run.
    RecordAfter(change, track, index < track.GetCount() ? 1 : 0);
    AnnounceTrackChange(track, std::move(change), Tr("CZAVDocEdits", "イベントの変更"), sender);
}

void CZAVDoc::InsertEvent(CTrack& track, std::size_t index, const CMidiEvent& event,
                          CChildWindow* sender) {
    // An index past the end is clamped so the insert appends. For example, 9 in a track of 4
    // events becomes 4, and the before-run recorded there is empty.
    index = std::min(index, track.GetCount());
    UndoTrackChange change = RecordBefore(track, index, 0, &m_freed);
    TrackEdits::Insert(track, index, event);
    RecordAfter(change, track, 1);
    AnnounceTrackChange(track, std::move(change), Tr("CZAVDocEdits", "イベントの挿入"), sender);
}

void CZAVDoc::DeleteEvent(CTrack& track, std::size_t index, CChildWindow* sender) {
    UndoTrackChange change = RecordBefore(track, index, 1, &m_freed);
    TrackEdits::Delete(track, index);
    RecordAfter(change, track, 0);
    AnnounceTrackChange(track, std::move(change), Tr("CZAVDocEdits", "イベントの削除"), sender);
}

void CZAVDoc::MoveEvent(CTrack& track, std::size_t from, std::size_t to, const CMidiEvent& event,
                        CChildWindow* sender) {
    const std::size_t count = track.GetCount();
    // `to` is clamped to the last event, or to 0 for an empty track.
    to = count ? std::min(to, count - 1) : 0;
    const std::size_t first = std::min(from, to);
    // The recorded run spans every slot from the lower to the higher index, since the move shifts
    // all of them. For example, from 2 to 5 gives first 2 and run 4. A `from` past the end records
    // an empty run.
    const std::size_t run = from < count ? std::max(from, to) - first + 1 : 0;
    UndoTrackChange change = RecordBefore(track, first, run, &m_freed);
    TrackEdits::Move(track, from, to, event);
    RecordAfter(change, track, run);
    AnnounceTrackChange(track, std::move(change), Tr("CZAVDocEdits", "イベントの移動"), sender);
}

void CZAVDoc::ReplaceRange(CTrack& track, std::size_t first, std::size_t count,
                           std::span<const CMidiEvent> events, std::optional<uint32_t> endTime,
                           CChildWindow* sender) {
    // Without a name, the undo step is named as event input.
    ReplaceRange(track, first, count, events, endTime, sender,
                 Tr("CZAVDocEdits", "イベントの入力"));
}

void CZAVDoc::ReplaceRange(CTrack& track, std::size_t first, std::size_t count,
                           std::span<const CMidiEvent> events, std::optional<uint32_t> endTime,
                           CChildWindow* sender, const char* name) {
    // The before-run is the `count` events being replaced, and the after-run is every event that
    // took their place.
    UndoTrackChange change = RecordBefore(track, first, count, &m_freed);
    TrackEdits::ReplaceRange(track, first, count, events, endTime);
    RecordAfter(change, track, events.size());
    AnnounceTrackChange(track, std::move(change), name, sender);
}

void CZAVDoc::AnnounceTrackChange(CTrack& track, UndoTrackChange change, const char* name,
                                  CChildWindow* sender) {
    // The track's cache is rebuilt before recording. Record comes before CheckRecorded, so the
    // check sees this change as recorded and keeps the history.
    TouchAfterChange(track, change);
    Record(std::move(change), name);
    CheckRecorded();
    SetModifiedFlag(true);
    const int index = track.GetIndex();
    // A track whose index is negative makes every view update whole (hint 0).
    UpdateAllViews(nullptr, index >= 0 ? kTrackHint | index : 0);
    NotifyWindows(kSongChanged, sender);
}
