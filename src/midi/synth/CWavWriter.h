#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Writes a stereo WAV file (16-bit PCM or 32-bit float) atomically: the
// samples go to a hidden temporary file beside the target, which replaces the
// target only on Commit. A writer destroyed without Commit removes its
// temporary file, so a failed or cancelled render leaves nothing behind.
class CWavWriter {
public:
    CWavWriter() = default;
    ~CWavWriter();
    CWavWriter(const CWavWriter&) = delete;
    CWavWriter& operator=(const CWavWriter&) = delete;

    // False with a message when the temporary file cannot be made.
    bool Open(const std::filesystem::path& target, int sampleRate, bool floatSamples);
    // Interleaved stereo frames, nominally within -1..1 (16-bit clips).
    bool Write(const float* interleaved, std::size_t frames);
    // Of the samples written so far: the largest magnitude (1 = full scale),
    // and how many were beyond full scale — clipped in 16-bit; kept in float,
    // where they clip when played or converted.
    float GetPeak() const { return m_peak; }
    uint64_t GetOverFullScale() const { return m_over; }
    // Fixes the header, flushes to disk and renames over the target.
    bool Commit();
    // Removes the temporary file.
    void Discard();

    const std::string& GetError() const { return m_error; }
    uint64_t GetFrames() const { return m_frames; }

private:
    bool Fail(std::string what);
    bool WriteAll(const void* data, std::size_t size);
    bool WriteHeader();

    int m_fd = -1;
    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    int m_rate = 44100;
    bool m_float = false;
    uint64_t m_frames = 0;
    float m_peak = 0;
    uint64_t m_over = 0;
    std::string m_error;
};
