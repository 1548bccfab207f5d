#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CIniProfile;

// The user's list of named system-exclusive templates, kept in the profile
// section "SysEx List" ("Count", "Comment%d", "SysEx%d"). A SysEx text is
// the data bytes after F0 as "%02X" joined by "." (the closing F7 included).
class CSysExTemplates {
public:
    struct Template {
        std::string comment; // UTF-8
        std::string sysEx;
        bool operator==(const Template&) const = default;
    };

    static constexpr const char* kSection = "SysEx List";

    // Reads "Count" templates, none past the last "Comment%d" or "SysEx%d"
    // key and at most 10,000; a missing or negative "Count" gives the six
    // default templates, which are written at once.
    void Load(CIniProfile& profile);
    // Replaces the section with the list. Stops at the first write that fails
    // and returns false.
    bool Save(CIniProfile& profile) const;
    static std::vector<Template> Defaults();

    std::vector<Template>& GetList() { return m_list; }
    const std::vector<Template>& GetList() const { return m_list; }

private:
    std::vector<Template> m_list;
};
