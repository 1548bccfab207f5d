#include "midi/MidiDeviceSettings.h"

#include "util/CIniProfile.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

void MidiDeviceSettings::Load(const CIniProfile& profile) {
    nameIn = profile.GetString(kSection, "NameIn", "");
    nameThru = profile.GetString(kSection, "NameThru", "");
    // There is no system default output to fall back on (yet): none.
    nameOut = profile.GetString(kSection, "NameOut", "");
    ports.clear();
    // Only rows with a "Port%d" key can be stored (a missing one reads as -1
    // and drops its row), so walk those keys rather than up to "OutCount": a
    // garbage count must not walk billions of missing keys.
    std::vector<int> rows;
    for (const std::string& key : profile.GetKeys(kSection)) {
        // Keys match without regard to ASCII case, as the profile reads them.
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (key.size() < 5 || lower(key[0]) != 'p' || lower(key[1]) != 'o' ||
            lower(key[2]) != 'r' || lower(key[3]) != 't')
            continue;
        int k = 0;
        const auto [end, ec] = std::from_chars(key.data() + 4, key.data() + key.size(), k);
        // "Port07" is not the key that "Port%d" reads for row 7.
        if (ec == std::errc() && end == key.data() + key.size() && k >= 0 &&
            std::to_string(k) == std::string_view(key).substr(4))
            rows.push_back(k);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int count = profile.GetInt(kSection, "OutCount", 0);
    for (const int k : rows) {
        if (k >= count)
            break;
        const std::string n = std::to_string(k);
        const int port = profile.GetInt(kSection, "Port" + n, -1);
        if (port < 0)
            continue;
        ports.push_back({port, profile.GetString(kSection, "Name" + n, "")});
    }
}

bool MidiDeviceSettings::Save(CIniProfile& profile) const {
    CIniProfile::Batch batch(profile);
    if (!profile.DeleteSection(kSection) || !profile.WriteString(kSection, "NameIn", nameIn) ||
        !profile.WriteString(kSection, "NameThru", nameThru) ||
        !profile.WriteString(kSection, "NameOut", nameOut) ||
        !profile.WriteInt(kSection, "OutCount", static_cast<int>(ports.size())))
        return false;
    for (std::size_t k = 0; k < ports.size(); ++k) {
        const std::string n = std::to_string(k);
        if (!profile.WriteInt(kSection, "Port" + n, ports[k].port) ||
            !profile.WriteString(kSection, "Name" + n, ports[k].name))
            return false;
    }
    return batch.Commit();
}

bool MidiDeviceSettings::ProposeOutput(const std::vector<MidiDeviceInfo>& outputs) {
    if (outputs.empty() || !nameOut.empty())
        return false;
    for (const MidiPortRow& row : ports)
        if (!row.name.empty())
            return false;
    // ZAV Synth without a SoundFont is listed but cannot play: take the next.
    for (const MidiDeviceInfo& output : outputs)
        if (output.problem.empty()) {
            nameOut = output.name;
            return true;
        }
    return false;
}

std::vector<std::string>
MidiDeviceSettings::FindMissingOutputs(const std::vector<MidiDeviceInfo>& outputs) const {
    std::vector<std::string> missing;
    const auto check = [&](const std::string& name) {
        if (name.empty() || std::find(missing.begin(), missing.end(), name) != missing.end())
            return;
        if (std::none_of(outputs.begin(), outputs.end(),
                         [&name](const MidiDeviceInfo& o) { return o.name == name; }))
            missing.push_back(name);
    };
    check(nameOut);
    for (const MidiPortRow& row : ports)
        check(row.name);
    return missing;
}

MidiDeviceSettings MidiDeviceSettings::ReplaceOutputs(const std::vector<std::string>& unusable,
                                                      const std::string& replacement) const {
    const auto replaced = [&](const std::string& name) {
        return std::find(unusable.begin(), unusable.end(), name) != unusable.end();
    };
    MidiDeviceSettings out = *this;
    if (out.nameOut.empty() || replaced(out.nameOut))
        out.nameOut = replacement;
    for (MidiPortRow& row : out.ports)
        if (!row.name.empty() && replaced(row.name))
            row.name = replacement;
    return out;
}
