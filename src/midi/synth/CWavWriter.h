#pragma once

#include "util/CReplaceFile.h"

#include <cstdint>
#include <filesystem>
#include <string>

// Writes a stereo WAV file (16-bit PCM or 32-bit float) through CReplaceFile:
// a regular file is made (or replaced) whole on Commit and a writer destroyed
// without Commit, or a killed process, leaves nothing behind. A character
// device or a FIFO (a pipe as "/dev/stdout") is written straight, and as it
// cannot seek back its header goes first: with the exact sizes when the
// length was given to SetLength, else with both sizes 0xFFFFFFFF, the
// streaming convention that readers take as "up to the end of the stream".
class CWavWriter {
public:
    CWavWriter() = default;
    ~CWavWriter();
    CWavWriter(const CWavWriter&) = delete;
    CWavWriter& operator=(const CWavWriter&) = delete;

    // False with a message when the target cannot be written. `waitForReader`:
    // as CReplaceFile::Options.
    bool Open(const std::filesystem::path& target, int sampleRate, bool floatSamples,
              bool waitForReader = false);
    // Whether the samples go straight into a device or a FIFO.
    bool IsStream() const { return m_stream; }
    // The file that is written (a link resolved).
    const std::filesystem::path& GetTarget() const { return m_file.GetTarget(); }
    // The number of frames that will be written, when known before the first
    // Write: a stream's header then carries the exact sizes.
    void SetLength(uint64_t frames) { m_length = frames; }
    // Interleaved stereo frames, nominally within -1..1 (16-bit clips).
    bool Write(const float* interleaved, std::size_t frames);
    // Of the samples written so far: the largest magnitude (1 = full scale),
    // and how many were beyond full scale — clipped in 16-bit; kept in float,
    // where they clip when played or converted.
    float GetPeak() const { return m_peak; }
    uint64_t GetOverFullScale() const { return m_over; }
    // Fixes the header, flushes to disk and renames over the target.
    bool Commit();
    // Forgets what was written (a stream keeps what it was given).
    void Discard();

    const std::string& GetError() const { return m_error; }
    uint64_t GetFrames() const { return m_frames; }

private:
    bool Fail(std::string what);
    bool WriteAll(const void* data, std::size_t size);
    bool WriteHeader();

    CReplaceFile m_file;
    bool m_stream = false;
    bool m_headerWritten = false;
    uint64_t m_length = UINT64_MAX; // unknown
    int m_rate = 44100;
    bool m_float = false;
    uint64_t m_frames = 0;
    float m_peak = 0;
    uint64_t m_over = 0;
    std::string m_error;
};
