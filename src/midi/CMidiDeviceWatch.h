#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Notices when a MIDI device in use disappears from the system (unplugged, a
// JACK client gone): neither ALSA nor JACK tells a sender that its
// destination went away, so the watch lists the ports again every interval
// and reports each watched name that is no longer listed, once; a reported
// name is no longer watched.
//
// Threads: SetWatched from any thread; the lost callback runs on the watch's
// own thread (or on the caller's in CheckNow): post it on, touch no UI object.
class CMidiDeviceWatch {
public:
    struct Device {
        std::string name;
        bool input = false;
        bool operator==(const Device&) const = default;
    };
    using LostCallback = std::function<void(const Device& device)>;
    // What is listed now, by direction (the real lister: a fresh device list).
    using Lister = std::function<void(std::vector<Device>& present)>;

    // interval 0: no thread; checks happen only through CheckNow.
    explicit CMidiDeviceWatch(LostCallback lost,
                              std::chrono::milliseconds interval = std::chrono::seconds(2),
                              Lister lister = nullptr);
    ~CMidiDeviceWatch();
    CMidiDeviceWatch(const CMidiDeviceWatch&) = delete;
    CMidiDeviceWatch& operator=(const CMidiDeviceWatch&) = delete;

    // Replaces what is watched. Nothing watched: the system is not polled.
    void SetWatched(std::vector<Device> devices);
    std::vector<Device> GetWatched() const;
    // One check now, on the calling thread.
    void CheckNow();

private:
    void Run();

    LostCallback m_lost;
    Lister m_lister;
    const std::chrono::milliseconds m_interval;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::mutex m_checkMutex; // one check at a time
    std::vector<Device> m_watched;
    uint64_t m_generation = 0; // a check whose snapshot is older reports nothing
    bool m_quit = false;
    std::thread m_thread;
};
