/*
 * Holds a track open for the guard's lifetime: it opens and loads a closed track, and on release
 * saves it when changed and closes it. A track that was already open elsewhere is left alone. A
 * failed save leaves the track open and flagged unsaved, and the next guard adopts it as its own
 * changed track. Moves hand over the track pointer, so only one guard releases it.
 */
#include "model/CTrackGuard.h"

#include "model/CTrack.h"

#include <utility>

CTrackGuard::CTrackGuard(CTrack* track) : m_track(track) {
    if (!m_track)
        return;
    if (m_track->IsOpen() && m_track->HasUnsavedChanges()) {
        // Left open by a guard whose save failed: this guard owns it now.
        m_wasOpen = false;
        m_changed = true;
        return;
    }
    m_wasOpen = m_track->IsOpen();
    if (!m_wasOpen) {
        m_track->Open();
        // The track stays open even if the load fails; Release then closes it without saving.
        m_loadFailed = !m_track->Load();
    }
}

CTrackGuard::~CTrackGuard() {
    Release();
}

CTrackGuard::CTrackGuard(CTrackGuard&& other) noexcept
    : m_track(std::exchange(other.m_track, nullptr)), m_wasOpen(other.m_wasOpen),
      m_changed(other.m_changed), m_loadFailed(other.m_loadFailed) {}

CTrackGuard& CTrackGuard::operator=(CTrackGuard&& other) noexcept {
    if (this != &other) {
        Release();
        m_track = std::exchange(other.m_track, nullptr);
        m_wasOpen = other.m_wasOpen;
        m_changed = other.m_changed;
        m_loadFailed = other.m_loadFailed;
    }
    return *this;
}

bool CTrackGuard::Release() {
    // Clearing the pointer first makes a later Release, such as the destructor's, do nothing.
    CTrack* t = std::exchange(m_track, nullptr);
    if (!t || m_wasOpen)
        return true;
    if (m_loadFailed) {
        // An unread file is never overwritten by the empty array.
        t->Close();
        return true;
    }
    if (m_changed) {
        t->RebuildCache(false);
        if (!t->Save()) {
            t->SetUnsaved(true);
            return false;
        }
        t->SetUnsaved(false);
    }
    t->Close();
    return true;
}
