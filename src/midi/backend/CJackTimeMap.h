#pragma once

#include <cstdint>

// Maps the player's clock (steady-clock microseconds) to JACK frames and
// back, for one JACK client, on its process thread.
//
// A message due at time t plays at frame FrameAt(t): the frame the server's
// estimate gives for t, one period later, so that what falls due during a
// cycle finds its exact place in the next one. The map is anchored once and
// then kept: the server's own estimate jitters with every wake-up of its
// thread, and following it would move notes by that jitter. It is moved
// only where it must: a frame clock running ahead of the map would make
// messages late, so it is followed a frame per cycle beyond a dead band; a
// frame clock falling behind (a slow or stalled server) only delays delivery
// and is followed only while nothing plays, so that a stall never moves the
// notes of a phrase against each other; a jump ahead (xrun, new period, new
// rate) anchors afresh.
class CJackTimeMap {
public:
    // A new cycle: its first frame (JACK's wrapping 32-bit count), the
    // server's estimate of when it began (steady-clock microseconds), its
    // length and the rate. `idle`: nothing was sent for a while and nothing
    // waits, so the map may move freely.
    void Cycle(uint32_t startFrame, int64_t startMicros, uint32_t frames, uint32_t rate, bool idle);
    // Anchors afresh at the next cycle.
    void Restart() { m_anchored = false; }

    bool IsReady() const { return m_anchored; }
    // The first frame of the current cycle in a count that does not wrap.
    int64_t GetCycleStart() const { return m_cycleStart; }
    uint32_t GetFrames() const { return m_frames; }
    // The frame where a message due at `micros` plays.
    int64_t FrameAt(int64_t micros) const;
    // Where in the current cycle a message due at `micros` plays: its offset
    // from the cycle's start (negative: late), or `frames` or more when it is
    // due in a later cycle. A time seconds ahead is no time of the steady
    // clock (0 is "now"): it plays at once, offset 0.
    int64_t OffsetOf(int64_t micros) const;
    // The inverse: when frame `frame` is heard (for input stamps).
    int64_t MicrosAt(int64_t frame) const;
    // Frames the map moved since it was last anchored (for tests).
    int64_t GetSlew() const { return m_slew; }

private:
    void Anchor(int64_t startMicros);

    bool m_anchored = false;
    bool m_counted = false;
    uint32_t m_lastRaw = 0;
    int64_t m_cycleStart = 0;
    uint32_t m_frames = 0;
    uint32_t m_rate = 0;
    int64_t m_anchorMicros = 0;
    int64_t m_anchorFrame = 0;
    int64_t m_slew = 0;
};
