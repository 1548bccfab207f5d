#pragma once

#include <string>
#include <vector>

class CIniProfile;

// The recent-file list: up to four paths, the latest first, kept in the
// profile section "Recent File List" as "File1" .. "File4" (UTF-8 paths).
class CRecentFileList {
public:
    static constexpr int kSize = 4;

    void Load(const CIniProfile& profile);
    // Writes the whole list; false when the profile could not be written.
    bool Save(CIniProfile& profile) const;

    // Puts `path` first (moving it up when it is listed already).
    void Add(const std::string& path);
    void Remove(int index);

    int GetCount() const { return static_cast<int>(m_paths.size()); }
    const std::string& Get(int index) const { return m_paths[index]; }

private:
    std::vector<std::string> m_paths;
};
