#include "text/CSysExTemplates.h"

#include "util/CIniProfile.h"

#include <algorithm>
#include <charconv>
#include <string_view>

std::vector<CSysExTemplates::Template> CSysExTemplates::Defaults() {
    return {
        {"GM System On", "7E.7F.09.01.F7"},
        {"GM system Off", "7E.7F.09.02.F7"},
        {"GM2 system On", "7E.7F.09.03.F7"},
        {"GS Reset", "41.10.42.12.40.00.7F.00.41.F7"},
        {"GS 2nd Drum", "41.10.42.12.40.1A.15.02.0F.F7"},
        {"XG System On", "43.10.4C.00.00.7E.00.F7"},
    };
}

namespace {

// One more than the highest n of a "Comment%d" or "SysEx%d" key, 0 for none.
int RowsWithKeys(const CIniProfile& profile) {
    int rows = 0;
    for (const std::string& key : profile.GetKeys(CSysExTemplates::kSection)) {
        std::string lower = key;
        for (char& c : lower)
            c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        std::string_view digits;
        for (std::string_view prefix : {"comment", "sysex"})
            if (lower.starts_with(prefix))
                digits = std::string_view(key).substr(prefix.size());
        int n = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size() &&
            n >= 0 && std::to_string(n) == digits)
            rows = std::max(rows, n + 1);
    }
    return rows;
}

} // namespace

void CSysExTemplates::Load(CIniProfile& profile) {
    m_list.clear();
    const int count = profile.GetInt(kSection, "Count", -1);
    if (count < 0) {
        m_list = Defaults();
        Save(profile);
        return;
    }
    // Templates past the last key would all be empty: a count far beyond the
    // keys is a damaged file, not a list. Nor does anyone keep more than
    // ten thousand.
    const int n = std::min({count, RowsWithKeys(profile), 10000});
    m_list.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::string number = std::to_string(i);
        m_list.push_back({profile.GetString(kSection, std::string("Comment") + number),
                          profile.GetString(kSection, std::string("SysEx") + number)});
    }
}

bool CSysExTemplates::Save(CIniProfile& profile) const {
    // One write of the file, not one per key.
    CIniProfile::Batch batch(profile);
    if (!profile.DeleteSection(kSection))
        return false;
    if (!profile.WriteInt(kSection, "Count", static_cast<int>(m_list.size())))
        return false;
    for (std::size_t i = 0; i < m_list.size(); ++i) {
        const std::string number = std::to_string(i);
        if (!profile.WriteString(kSection, std::string("Comment") + number, m_list[i].comment) ||
            !profile.WriteString(kSection, std::string("SysEx") + number, m_list[i].sysEx))
            return false;
    }
    return batch.Commit();
}
