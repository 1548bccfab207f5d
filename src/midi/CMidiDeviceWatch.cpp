/*
 * Polls the system's MIDI ports and reports watched devices that are no longer listed. SetWatched
 * replaces the watched set under m_mutex and bumps a generation counter, which wakes Run. Run
 * waits one full interval per generation and then calls CheckNow. CheckNow snapshots the set,
 * lists the ports outside the lock, and removes and reports the missing devices only if no new set
 * arrived in the meantime. The destructor sets m_quit and joins the thread, so no poll from the
 * watch's own thread outlives the object.
 */
#include "midi/CMidiDeviceWatch.h"

#include "midi/CMidiDevList.h"

#include <algorithm>

namespace {

// Default lister: it builds a fresh device list on each call and appends the inputs (input true)
// and then the outputs (input false). It never clears the vector, so callers pass an empty one.
void ListPresent(std::vector<CMidiDeviceWatch::Device>& present) {
    const CMidiDevList list;
    for (const MidiDeviceInfo& d : list.GetInputs())
        present.push_back({d.name, true});
    for (const MidiDeviceInfo& d : list.GetOutputs())
        present.push_back({d.name, false});
}

} // namespace

// An empty lister falls back to ListPresent.
CMidiDeviceWatch::CMidiDeviceWatch(LostCallback lost, std::chrono::milliseconds interval,
                                   Lister lister)
    : m_lost(std::move(lost)), m_lister(lister ? std::move(lister) : Lister(&ListPresent)),
      m_interval(interval) {
    // A zero or negative interval starts no thread, and the destructor then skips the join because
    // nothing is joinable.
    if (m_interval.count() > 0)
        m_thread = std::thread([this] { Run(); });
}

CMidiDeviceWatch::~CMidiDeviceWatch() {
    {
        // Setting m_quit under the lock keeps Run from checking its predicate and then missing the
        // notify.
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CMidiDeviceWatch::SetWatched(std::vector<Device> devices) {
    {
        std::lock_guard lock(m_mutex);
        m_watched = std::move(devices);
        // The new generation makes Run restart its interval, and it makes a CheckNow that is
        // already listing discard its result.
        ++m_generation;
    }
    m_wake.notify_all();
}

std::vector<CMidiDeviceWatch::Device> CMidiDeviceWatch::GetWatched() const {
    std::lock_guard lock(m_mutex);
    return m_watched;
}

void CMidiDeviceWatch::CheckNow() {
    // Checks from the thread and from callers run one at a time, so two checks cannot both report
    // the same loss.
    std::lock_guard check(m_checkMutex);
    std::vector<Device> watched;
    uint64_t generation = 0;
    {
        std::lock_guard lock(m_mutex);
        // With nothing watched, it returns before listing, so the sound system is not asked.
        if (m_watched.empty())
            return;
        watched = m_watched;
        generation = m_generation;
    }
    // Listing talks to the sound system: never under the lock.
    std::vector<Device> present;
    m_lister(present);
    std::vector<Device> lost;
    // Equality includes the direction, so a name listed only as an output still counts as lost
    // when it is watched as an input.
    for (const Device& d : watched)
        if (std::find(present.begin(), present.end(), d) == present.end())
            lost.push_back(d);
    if (lost.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        // Watched again meanwhile (reopened, or another playback): that
        // snapshot may predate the new devices.
        if (generation != m_generation)
            return;
        // Only the lost devices are removed. Because they leave the watched set, each loss is
        // reported once.
        std::erase_if(m_watched, [&](const Device& d) {
            return std::find(lost.begin(), lost.end(), d) != lost.end();
        });
        // This bump also restarts Run's interval for the reduced set.
        ++m_generation;
    }
    // The callbacks run after m_mutex is released, so a callback may call SetWatched.
    for (const Device& d : lost)
        m_lost(d);
}

void CMidiDeviceWatch::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (m_watched.empty()) {
            // An empty set sleeps with no timeout until quit or a new set arrives.
            m_wake.wait(lock, [this] { return m_quit || !m_watched.empty(); });
            continue;
        }
        const uint64_t generation = m_generation;
        // The predicate absorbs spurious wakeups. The wait ends early only on quit or a new
        // generation.
        m_wake.wait_for(lock, m_interval,
                        [this, generation] { return m_quit || m_generation != generation; });
        if (m_quit)
            break;
        if (m_generation != generation)
            continue; // a new set: a full interval for it before the first poll
        // CheckNow takes m_mutex itself and may run the lost callback, so the lock is dropped
        // around it.
        lock.unlock();
        CheckNow();
        lock.lock();
    }
}
