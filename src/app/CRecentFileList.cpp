/*
 * Keeps recent-file paths in memory, newest first, at most kSize of them, and mirrors them to the
 * profile's "Recent File List" section as File1 to File4.
 */
#include "app/CRecentFileList.h"

#include "util/CIniProfile.h"

#include <algorithm>

namespace {
constexpr const char* kSection = "Recent File List";

// Keys are 1-based: index 0 is "File1".
std::string KeyName(int i) {
    return "File" + std::to_string(i + 1);
}
} // namespace

void CRecentFileList::Load(const CIniProfile& profile) {
    m_paths.clear();
    for (int i = 0; i < kSize; ++i) {
        const std::string path = profile.GetString(kSection, KeyName(i));
        // Empty and repeated values are skipped, so a profile whose File1 and File3 hold the same
        // path gives one entry, and later entries move up.
        if (!path.empty() && std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end())
            m_paths.push_back(path);
    }
}

bool CRecentFileList::Save(CIniProfile& profile) const {
    CIniProfile::Batch batch(profile);
    bool ok = true;
    for (int i = 0; i < kSize; ++i) {
        // Slots past the list's end are deleted so a shorter list leaves no stale keys. A failed
        // write does not stop the loop; every slot is still tried.
        if (i < GetCount())
            ok = profile.WriteString(kSection, KeyName(i), m_paths[i]) && ok;
        else if (profile.Find(kSection, KeyName(i)))
            ok = profile.DeleteKey(kSection, KeyName(i)) && ok;
    }
    return batch.Commit() && ok;
}

void CRecentFileList::Add(const std::string& path) {
    if (path.empty())
        return;
    // Erasing first means a path already listed moves to the front rather than appearing twice;
    // resize then drops the oldest.
    std::erase(m_paths, path);
    m_paths.insert(m_paths.begin(), path);
    if (m_paths.size() > kSize)
        m_paths.resize(kSize);
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < GetCount())
        m_paths.erase(m_paths.begin() + index);
}
