/*
 * Writes stereo WAV data through a CReplaceFile. Open resets the counters and opens the target.
 * Write checks the size limit, tracks the peak and the samples beyond full scale, then converts
 * the frames and appends them. Commit fixes the header and commits the file. The 44-byte header
 * goes out before the first samples; for a regular file Commit rewrites it in place with pwrite
 * once the frame count is known, while a stream's header must be right from the start.
 */
#include "midi/synth/CWavWriter.h"
#include "util/Tr.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Little-endian, low byte first, as RIFF stores its numbers.
void Put16(uint8_t*& p, uint32_t v) {
    *p++ = static_cast<uint8_t>(v);
    *p++ = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t*& p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p, v >> 16);
}

constexpr std::size_t kHeaderSize = 44;
// The RIFF size is data + 36, so capping data here keeps both 32-bit size fields from overflowing.
constexpr uint64_t kMaxData = 0xFFFFFFFFull - kHeaderSize;
constexpr uint32_t kUnknownSize = 0xFFFFFFFF;

} // namespace

CWavWriter::~CWavWriter() {
    Discard();
}

bool CWavWriter::Fail(std::string what) {
    m_error = std::move(what);
    return false;
}

bool CWavWriter::Open(const fs::path& target, int sampleRate, bool floatSamples,
                      bool waitForReader) {
    // A writer that is opened again abandons the file it had open first.
    Discard();
    m_error.clear();
    m_rate = sampleRate;
    m_float = floatSamples;
    m_frames = 0;
    m_peak = 0;
    m_over = 0;
    m_length = UINT64_MAX;
    m_headerWritten = false;
    m_stream = false;
    CReplaceFile::Options options;
    options.waitForReader = waitForReader;
    if (!m_file.Open(target, options))
        return Fail(m_file.GetError());
    // Whether the target takes the samples straight decides how the header is written, and whether
    // Commit may rewrite it.
    m_stream = m_file.IsDirect();
    return true;
}

bool CWavWriter::WriteAll(const void* data, std::size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked; the loop goes on from where it stopped and
        // retries a call cut short by a signal.
        const ssize_t n = ::write(m_file.GetFd(), p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(Tr("CWavWriter", "ファイルに書き込めません: ") + GetTarget().string() +
                        ": " + std::strerror(errno));
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CWavWriter::WriteHeader() {
    const uint32_t bytesPerSample = m_float ? 4 : 2;
    uint32_t riffSize = kUnknownSize;
    uint32_t dataSize = kUnknownSize;
    // A stream's header is written before any samples, so only a length from SetLength can go into
    // it. A regular file uses the frames written so far. Example: 44100 frames of 16-bit give data
    // 44100 * 2 * 2 = 176400 and a RIFF size of 176436.
    const uint64_t frames = m_stream ? m_length : m_frames;
    if (frames != UINT64_MAX) {
        const uint64_t data = frames * 2 * bytesPerSample;
        if (data > kMaxData)
            return Fail(Tr("CWavWriter", "WAV ファイルの上限 (4 GiB) を超えます: ") +
                        GetTarget().string());
        dataSize = static_cast<uint32_t>(data);
        riffSize = static_cast<uint32_t>(data + kHeaderSize - 8);
    }
    uint8_t header[kHeaderSize];
    uint8_t* p = header;
    std::memcpy(p, "RIFF", 4);
    p += 4;
    Put32(p, riffSize);
    std::memcpy(p, "WAVEfmt ", 8);
    p += 8;
    Put32(p, 16);
    Put16(p, m_float ? 3 : 1); // IEEE float or PCM
    Put16(p, 2);
    Put32(p, static_cast<uint32_t>(m_rate));
    Put32(p, static_cast<uint32_t>(m_rate) * 2 * bytesPerSample);
    Put16(p, static_cast<uint16_t>(2 * bytesPerSample));
    Put16(p, static_cast<uint16_t>(8 * bytesPerSample));
    std::memcpy(p, "data", 4);
    p += 4;
    Put32(p, dataSize);
    // The first call appends at the start of the file; later calls overwrite offset 0.
    if (!m_headerWritten) {
        m_headerWritten = true;
        return WriteAll(header, sizeof header);
    }
    // The file's provisional header gets the sizes now known.
    if (::pwrite(m_file.GetFd(), header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
        return Fail(Tr("CWavWriter", "ファイルに書き込めません: ") + GetTarget().string() + ": " +
                    std::strerror(errno));
    return true;
}

bool CWavWriter::Write(const float* interleaved, std::size_t frames) {
    if (m_file.GetFd() < 0)
        return Fail(Tr("CWavWriter", "ファイルが開いていません"));
    // The whole batch is refused before anything is written, so the file never passes the limit.
    if ((m_frames + frames) * 2 * (m_float ? 4 : 2) > kMaxData)
        return Fail(Tr("CWavWriter", "WAV ファイルの上限 (4 GiB) を超えます: ") +
                    GetTarget().string());
    // The header is written on the first Write, so a SetLength made after Open still reaches a
    // stream's header.
    if (!m_headerWritten && !WriteHeader())
        return false;
    // The statistics are stored only when the write succeeds, so a failed batch leaves them as
    // they were.
    float peak = m_peak;
    uint64_t over = 0;
    for (std::size_t i = 0; i < frames * 2; ++i) {
        const float a = std::fabs(interleaved[i]);
        peak = std::max(peak, a);
        over += a > 1.0f;
    }
    bool ok;
    if (m_float) {
        // The machine is little-endian like the format (x86-64, arm64 Linux).
        ok = WriteAll(interleaved, frames * 2 * sizeof(float));
    } else {
        std::vector<uint8_t> bytes(frames * 4);
        for (std::size_t i = 0; i < frames * 2; ++i) {
            // Scaling by 32767 maps -1 to -32767, never to -32768; 0.5 becomes lrint(16383.5) =
            // 16384.
            const float v = std::clamp(interleaved[i], -1.0f, 1.0f);
            const auto s = static_cast<int16_t>(std::lrint(v * 32767.0f));
            bytes[2 * i] = static_cast<uint8_t>(s);
            bytes[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8);
        }
        ok = WriteAll(bytes.data(), bytes.size());
    }
    if (ok) {
        m_frames += frames;
        m_peak = peak;
        m_over += over;
    }
    return ok;
}

bool CWavWriter::Commit() {
    if (m_file.GetFd() < 0)
        return Fail(Tr("CWavWriter", "ファイルが開いていません"));
    // A stream cannot seek back to correct its header, so it must get exactly the length that
    // header promised.
    if (m_stream && m_length != UINT64_MAX && m_length != m_frames)
        return Fail(Tr("CWavWriter", "WAV ヘッダの長さと書き込んだ長さが違います: ") +
                    GetTarget().string());
    // A stream whose header already went out is left alone; a regular file always gets its final
    // sizes here.
    if ((!m_stream || !m_headerWritten) && !WriteHeader())
        return false;
    if (!m_file.Commit())
        return Fail(m_file.GetError());
    return true;
}

void CWavWriter::Discard() {
    m_file.Abandon();
}
