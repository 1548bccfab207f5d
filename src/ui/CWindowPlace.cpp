/*
 * Reads and writes the main window's placement as six integers in the profile's "MainWindowPlace"
 * section. It can also pull a restored top-left corner back onto the screen.
 */
#include "ui/CWindowPlace.h"

#include "util/CIniProfile.h"

#include <array>

namespace {
constexpr const char* kSection = "MainWindowPlace";
constexpr std::array<const char*, 6> kKeys = {"flags", "showCmd", "x1", "y1", "x2", "y2"};
} // namespace

std::optional<CWindowPlace> CWindowPlace::Load(const CIniProfile& profile) {
    std::array<int, 6> v{};
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        v[i] = profile.GetInt(kSection, kKeys[i], -1);
        // -1 is both the default for a missing key and a rejected value, so a single absent key
        // drops the whole placement.
        if (v[i] == -1)
            return std::nullopt;
    }
    return CWindowPlace{v[0], v[1], v[2], v[3], v[4], v[5]};
}

bool CWindowPlace::Save(CIniProfile& profile) const {
    const std::array<int, 6> v = {flags, showCmd, x1, y1, x2, y2};
    CIniProfile::Batch batch(profile);
    bool ok = true;
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        ok = profile.WriteInt(kSection, kKeys[i], v[i]) && ok;
    return batch.Commit() && ok;
}

void CWindowPlace::ClampToScreen(int screenWidth, int screenHeight, int iconWidth, int iconHeight) {
    // Only coordinates that are too large are moved: on a screen 1920 wide with icons 32 wide, an
    // x1 of 2000 becomes 1888, while negative values stay.
    if (x1 >= screenWidth - iconWidth)
        x1 = screenWidth - iconWidth;
    if (y1 >= screenHeight - iconHeight)
        y1 = screenHeight - iconHeight;
}
