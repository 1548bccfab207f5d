#pragma once

#include <filesystem>
#include <string>

// Replaces a file without ever leaving half of it: the new content goes to a
// temporary file in the target's folder, which is synced and renamed over the
// target only on Commit. Until then (and after any failure) the old file is
// untouched; the temporary file is removed unless committed. A symbolic link
// is followed, so the file it points to is replaced. A new file gets 0666
// less the umask, a replaced one keeps its permissions.
class CReplaceFile {
public:
    CReplaceFile() = default;
    ~CReplaceFile(); // abandons an uncommitted file
    CReplaceFile(const CReplaceFile&) = delete;
    CReplaceFile& operator=(const CReplaceFile&) = delete;

    // Makes the temporary file. False with the reason (in Japanese, naming
    // the path) in GetError.
    bool Open(const std::filesystem::path& target);
    // Write here; the descriptor stays ours (do not close it).
    int GetFd() const { return m_fd; }
    const std::filesystem::path& GetTarget() const { return m_target; }
    // Syncs, closes and renames over the target. False with GetError.
    bool Commit();
    // Closes and removes the temporary file.
    void Abandon();
    const std::string& GetError() const { return m_error; }

private:
    bool Fail(std::string what);

    std::filesystem::path m_target;
    std::filesystem::path m_dir;
    std::filesystem::path m_temp;
    int m_fd = -1;
    unsigned m_mode = 0;
    std::string m_error;
};
