#pragma once

#include <optional>

// The lock keys' state for the status-bar indicators, where the platform
// reports it (the X11 keyboard extension); nothing elsewhere (Wayland,
// offscreen) and for a key the platform does not have (Kana lock).
class CKeyboardState {
public:
    // `indicatorId`: ID_INDICATOR_CAPS, _NUM, _SCRL or _KANA.
    static std::optional<bool> IsLockOn(int indicatorId);
};
