#pragma once

class CTrack;

// Scoped access to a track's events. Opens and loads a closed track, and on
// release saves it (when changed) and closes it again. A track somebody else
// holds open is left to them.
class CTrackGuard {
public:
    CTrackGuard() = default;
    explicit CTrackGuard(CTrack* track);
    ~CTrackGuard();
    CTrackGuard(CTrackGuard&& other) noexcept;
    CTrackGuard& operator=(CTrackGuard&& other) noexcept;
    CTrackGuard(const CTrackGuard&) = delete;
    CTrackGuard& operator=(const CTrackGuard&) = delete;

    // False when the track file could not be read: the events are then not
    // there, must not be changed, and the file is not overwritten on release.
    bool IsLoaded() const { return m_track && !m_loadFailed; }
    void SetChanged(bool changed = true) { m_changed = changed; }
    bool IsChanged() const { return m_changed; }
    // True when somebody else holds the track open: this guard then neither
    // saves it nor rebuilds its summary.
    bool WasOpen() const { return m_wasOpen; }

    // Releases now. False when the track had to be saved and could not be; it
    // then stays open with its changes, and the next guard saves it.
    bool Release();

    CTrack* Get() const { return m_track; }
    CTrack* operator->() const { return m_track; }
    CTrack& operator*() const { return *m_track; }

private:
    CTrack* m_track = nullptr;
    bool m_wasOpen = false;
    bool m_changed = false;
    bool m_loadFailed = false;
};
