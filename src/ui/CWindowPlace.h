#pragma once

#include <optional>

class CIniProfile;

// The main window's placement as the profile section "MainWindowPlace" keeps
// it: six integer keys "flags", "showCmd", "x1", "y1", "x2", "y2" (the normal,
// restored rectangle; right and bottom exclusive).
struct CWindowPlace {
    static constexpr int kShowNormal = 1;
    static constexpr int kShowMinimized = 2;
    static constexpr int kShowMaximized = 3;
    static constexpr int kRestoreToMaximized = 2; // flag

    int flags = 0;
    int showCmd = kShowNormal;
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    // Nothing when any of the six keys is missing or -1: the saved placement
    // is then not used at all.
    static std::optional<CWindowPlace> Load(const CIniProfile& profile);
    // False when the profile could not be written.
    bool Save(CIniProfile& profile) const;

    // Keeps the left and top edges at least one icon inside the right and
    // bottom screen edges.
    void ClampToScreen(int screenWidth, int screenHeight, int iconWidth, int iconHeight);
};
