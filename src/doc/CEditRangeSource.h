#pragma once

#include "model/CEditRange.h"

#include <cstdint>

// The rectangle edit palette as the sheet sees it: while it is open its
// rectangle is the edit range of every tool, and it follows the selection.
class CEditRangeSource {
public:
    virtual ~CEditRangeSource() = default;
    // The palette's rectangle; false when a time text does not parse (then
    // no tool and no palette button does anything).
    virtual bool GetPaletteRange(CEditRange& range) const = 0;
    // The sheet's selection changed: tracks lower..higher, measures
    // lower..higher.
    virtual void RefreshFromSelection(int track1, int track2, int32_t measure1,
                                      int32_t measure2) = 0;
};
