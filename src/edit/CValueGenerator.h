#pragma once

#include <cstdint>
#include <functional>

// Gives the next number 0..32767 of the program's one random generator
// (seeded once at start-up).
using ToolRandom = std::function<int()>;

// The value source of the tools: the value at an offset (ticks from the start
// of the edit range) for a mode, a first value A, a second value B and the
// range's span S (ticks).
class CValueGenerator {
public:
    enum Mode {
        kConstant,   // A
        kDifference, // B - A
        kTarget,     // B
        kFade,       // from A towards B over the span, never quite reaching B
        kRandom,     // in [min(A, B), max(A, B)); A when they are equal
    };

    CValueGenerator(Mode mode, int first, int second, uint32_t span, ToolRandom random = {});

    int GetValue(uint32_t offset) const;

private:
    Mode m_mode;
    int m_first;
    int m_second;
    uint32_t m_span;
    ToolRandom m_random;
};
