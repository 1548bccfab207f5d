// The document's event edit operations (see CZAVDoc.h).
#include "doc/CZAVDoc.h"

#include "doc/CChildWindow.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/ITrackEdits.h"

void CZAVDoc::ChangeEvent(CTrack& track, std::size_t index, const CMidiEvent& event,
                          CChildWindow* sender) {
    TrackEdits::Change(track, index, event);
    AnnounceTrackChange(track, sender);
}

void CZAVDoc::InsertEvent(CTrack& track, std::size_t index, const CMidiEvent& event,
                          CChildWindow* sender) {
    TrackEdits::Insert(track, index, event);
    AnnounceTrackChange(track, sender);
}

void CZAVDoc::DeleteEvent(CTrack& track, std::size_t index, CChildWindow* sender) {
    TrackEdits::Delete(track, index);
    AnnounceTrackChange(track, sender);
}

void CZAVDoc::MoveEvent(CTrack& track, std::size_t from, std::size_t to, const CMidiEvent& event,
                        CChildWindow* sender) {
    TrackEdits::Move(track, from, to, event);
    AnnounceTrackChange(track, sender);
}

void CZAVDoc::ReplaceRange(CTrack& track, std::size_t first, std::size_t count,
                           std::span<const CMidiEvent> events, std::optional<uint32_t> endTime,
                           CChildWindow* sender) {
    TrackEdits::ReplaceRange(track, first, count, events, endTime);
    AnnounceTrackChange(track, sender);
}

void CZAVDoc::AnnounceTrackChange(CTrack& track, CChildWindow* sender) {
    TrackEdits::Touch(track);
    SetModifiedFlag(true);
    const int index = track.GetIndex();
    UpdateAllViews(nullptr, index >= 0 ? kTrackHint | index : 0);
    NotifyWindows(kSongChanged, sender);
}
