#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// Interleaved stereo float frames kept on disk instead of in memory, for a
// second pass over a whole rendering (a long song is hundreds of megabytes).
// The file never has a name (O_TMPFILE), or where the file system cannot do
// that is unlinked as soon as it is made, so nothing is left behind whatever
// happens to the process.
class CSampleScratch {
public:
    CSampleScratch() = default;
    ~CSampleScratch();
    CSampleScratch(const CSampleScratch&) = delete;
    CSampleScratch& operator=(const CSampleScratch&) = delete;

    // Makes the file in `folder`. False with a message for the user.
    bool Open(const std::filesystem::path& folder);
    bool Write(const float* interleaved, std::size_t frames);
    // Back to the first frame, for Read.
    bool Rewind();
    // Up to `frames` frames; the number read, 0 at the end. False on an error.
    bool Read(float* interleaved, std::size_t frames, std::size_t& got);

    uint64_t GetFrames() const { return m_frames; }
    const std::string& GetError() const { return m_error; }

private:
    bool Fail(const std::string& what);

    int m_fd = -1;
    std::filesystem::path m_folder;
    uint64_t m_frames = 0;
    std::string m_error;
};
