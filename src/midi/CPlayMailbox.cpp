#include "midi/CPlayMailbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

CPlayMailbox::CPlayMailbox() : m_position(kEmpty) {
    m_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

CPlayMailbox::~CPlayMailbox() {
    if (m_fd >= 0)
        close(m_fd);
}

void CPlayMailbox::Post(uint64_t serial, const PlayNotice& notice) {
    if (notice.ended)
        m_ended.store(serial);
    else
        m_position.store((serial & 0xFFFFFFFFu) << 32 | notice.position.lastTick);
    Wake();
}

void CPlayMailbox::Wake() {
    // One wake-up until the reader has looked: the eventfd's counter never
    // grows with the notices, and most posts cost no system call.
    if (m_fd < 0 || m_woken.exchange(true))
        return;
    const uint64_t one = 1;
    // Non-blocking; it cannot fill up with one write outstanding.
    [[maybe_unused]] const ssize_t n = write(m_fd, &one, sizeof one);
}

CPlayMailbox::Taken CPlayMailbox::Take() {
    if (m_fd >= 0) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = read(m_fd, &count, sizeof count);
    }
    // Cleared before the values are read, all in one order with the posts
    // (sequentially consistent): a post either is read below or wakes again.
    m_woken.store(false);
    Taken taken;
    const uint64_t position = m_position.exchange(kEmpty);
    if (position != kEmpty) {
        taken.hasPosition = true;
        taken.positionSerial = static_cast<uint32_t>(position >> 32);
        taken.lastTick = static_cast<uint32_t>(position);
    }
    taken.endedSerial = m_ended.exchange(0);
    taken.ended = taken.endedSerial != 0;
    return taken;
}
