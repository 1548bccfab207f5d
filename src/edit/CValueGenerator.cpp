/*
 * Computes a tool's value at a tick offset from a mode, two values A and B, and a span. Fade
 * interpolates over the span, and random draws from the interval between A and B.
 */
#include "edit/CValueGenerator.h"

#include <cstdlib>

CValueGenerator::CValueGenerator(Mode mode, int first, int second, uint32_t span, ToolRandom random)
    : m_mode(mode), m_first(first), m_second(second), m_span(span), m_random(std::move(random)) {}

int CValueGenerator::GetValue(uint32_t offset) const {
    const int64_t a = m_first, b = m_second;
    switch (m_mode) {
    case kConstant:
        return m_first;
    case kDifference:
        return static_cast<int>(b - a);
    case kTarget:
        return m_second;
    case kFade:
        if (m_span == 0)
            return m_first;
        // Truncating divisions, so the value moves from A towards B.
        return static_cast<int>(b > a ? a + offset * (b - a) / m_span
                                      : a - offset * (a - b) / m_span);
    case kRandom: {
        if (a == b)
            return m_first; // no interval to draw from
        const int64_t r = m_random ? std::abs(m_random()) : 0;
        // With A=10 and B=20, the result lies in 10..19.
        return static_cast<int>(b > a ? a + r % (b - a) : b + r % (a - b));
    }
    }
    return m_first;
}
