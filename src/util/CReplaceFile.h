#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Replaces a file without ever leaving half of it: the new content goes to a
// temporary file in the target's folder, which is synced and renamed over the
// target only on Commit. Until then (and after any failure) the old file is
// untouched. Where the file system allows, the temporary file has no name
// until Commit (O_TMPFILE), so a process killed while writing leaves nothing
// behind; elsewhere it is a ".zav-XXXXXX" file, removed unless committed.
// A symbolic link is followed, so the file it points to is replaced; a link
// that loops is refused. A new file gets 0666 less the umask, a replaced one
// keeps its permissions.
//
// A character device or a FIFO is never replaced: it is written straight (so
// "/dev/stdout" works), and Commit only closes it. Other kinds of file and
// folders are refused.
class CReplaceFile {
public:
    struct Options {
        // A FIFO as the target waits for its reader, as the shell does; without
        // this a FIFO that nobody reads fails at once (the editor never waits).
        bool waitForReader = false;
        // False makes the temporary file named from the start, as on a file
        // system without O_TMPFILE.
        bool unnamedTemp = true;
    };

    CReplaceFile() = default;
    ~CReplaceFile(); // abandons an uncommitted file
    CReplaceFile(const CReplaceFile&) = delete;
    CReplaceFile& operator=(const CReplaceFile&) = delete;

    // Makes the temporary file (or opens the device or FIFO). False with the
    // reason (in Japanese, naming the path) in GetError.
    bool Open(const std::filesystem::path& target);
    bool Open(const std::filesystem::path& target, const Options& options);
    // Write here; the descriptor stays ours (do not close it).
    int GetFd() const { return m_fd; }
    const std::filesystem::path& GetTarget() const { return m_target; }
    // Whether the target is written straight (a device or a FIFO).
    bool IsDirect() const { return m_direct; }
    // Syncs, closes and renames over the target. False with GetError.
    bool Commit();
    // Closes and removes the temporary file.
    void Abandon();
    const std::string& GetError() const { return m_error; }

    // The whole round for content at hand: `target` holds `bytes` afterwards,
    // or is as it was and `error` says why.
    static bool Replace(const std::filesystem::path& target, std::string_view bytes,
                        std::string& error);

private:
    bool Fail(std::string what);
    bool OpenDirect(bool waitForReader);
    bool MakeTemp(bool unnamed);
    bool LinkTemp();

    std::filesystem::path m_target;
    std::filesystem::path m_dir;
    std::filesystem::path m_temp; // empty while the temporary file has no name
    int m_fd = -1;
    unsigned m_mode = 0;
    bool m_direct = false;
    std::string m_error;
};
