#include "midi/backend/CJackTimeMap.h"

namespace {

// Rounds n / d to the nearest integer, d > 0, for either sign of n.
int64_t DivRound(int64_t n, int64_t d) {
    return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

// Beyond the server's jitter (a few frames on an idle machine), within what
// a listener takes as one onset.
constexpr int64_t kDeadBandMicros = 1000;

} // namespace

void CJackTimeMap::Anchor(int64_t startMicros) {
    m_anchorMicros = startMicros;
    m_anchorFrame = m_cycleStart + m_frames;
    m_anchored = true;
    m_slew = 0;
}

void CJackTimeMap::Cycle(uint32_t startFrame, int64_t startMicros, uint32_t frames, uint32_t rate,
                         bool idle) {
    if (!m_counted) {
        m_cycleStart = startFrame;
        m_counted = true;
    } else {
        m_cycleStart += static_cast<uint32_t>(startFrame - m_lastRaw);
    }
    m_lastRaw = startFrame;
    if (rate == 0 || frames == 0)
        return;
    if (!m_anchored || frames != m_frames || rate != m_rate) {
        m_frames = frames;
        m_rate = rate;
        Anchor(startMicros);
        return;
    }
    // Positive: the server is ahead of the map, messages would come late.
    const int64_t error = m_cycleStart + m_frames - FrameAt(startMicros);
    const int64_t deadBand = DivRound(kDeadBandMicros * m_rate, 1'000'000);
    const int64_t jump = 2 * int64_t{m_frames} + deadBand;
    if (error > jump || (idle && (error > deadBand || error < -deadBand))) {
        Anchor(startMicros);
    } else if (error > deadBand) {
        ++m_anchorFrame;
        ++m_slew;
    }
}

int64_t CJackTimeMap::FrameAt(int64_t micros) const {
    return m_anchorFrame + DivRound((micros - m_anchorMicros) * m_rate, 1'000'000);
}

int64_t CJackTimeMap::MicrosAt(int64_t frame) const {
    if (m_rate == 0)
        return m_anchorMicros;
    return m_anchorMicros + DivRound((frame - m_anchorFrame) * 1'000'000, m_rate);
}

int64_t CJackTimeMap::OffsetOf(int64_t micros) const {
    if (!m_anchored || micros == 0)
        return 0;
    const int64_t offset = FrameAt(micros) - m_cycleStart;
    if (offset >= m_frames && offset - m_frames >= 2 * int64_t{m_rate})
        return 0;
    return offset;
}
