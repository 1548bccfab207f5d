#pragma once

#include "midi/CPlayer.h"

#include <atomic>
#include <cstdint>

// Carries a player's notices from its timer thread to one reading thread
// without a lock, an allocation or anything else that could make a note late:
// the latest position and the end wait in atomics, and an eventfd, written only
// when the reader has taken what came before, tells the reader to look.
// Positions overwrite each other (the reader wants the newest); an end is kept
// until taken. Each notice carries the serial of its playback, so that one
// from a player that has gone can be told apart.
class CPlayMailbox {
public:
    CPlayMailbox();
    ~CPlayMailbox();
    CPlayMailbox(const CPlayMailbox&) = delete;
    CPlayMailbox& operator=(const CPlayMailbox&) = delete;

    // Readable when something waits; -1 when the system gave no eventfd (the
    // reader then looks now and then instead).
    int GetFd() const { return m_fd; }

    // Timer thread.
    void Post(uint64_t serial, const PlayNotice& notice);

    struct Taken {
        bool hasPosition = false;
        uint32_t positionSerial = 0; // the low 32 bits of the playback's serial
        uint32_t lastTick = 0;
        bool ended = false;
        uint64_t endedSerial = 0;
    };
    // Reading thread: what waits, emptying the box (and the eventfd).
    Taken Take();

private:
    void Wake();

    int m_fd = -1;
    // Serial (low 32 bits) above the tick; kEmpty when taken.
    std::atomic<uint64_t> m_position;
    std::atomic<uint64_t> m_ended{0};
    std::atomic<bool> m_woken{false};
    static constexpr uint64_t kEmpty = ~uint64_t{0};
};
