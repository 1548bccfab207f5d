#include "midi/synth/CWavWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Put16(uint8_t*& p, uint32_t v) {
    *p++ = static_cast<uint8_t>(v);
    *p++ = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t*& p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p, v >> 16);
}

constexpr std::size_t kHeaderSize = 44;

} // namespace

CWavWriter::~CWavWriter() {
    Discard();
}

bool CWavWriter::Fail(std::string what) {
    m_error = std::move(what);
    return false;
}

bool CWavWriter::Open(const fs::path& target, int sampleRate, bool floatSamples) {
    Discard();
    m_target = target;
    m_rate = sampleRate;
    m_float = floatSamples;
    m_frames = 0;
    m_peak = 0;
    m_over = 0;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Fail("出力先がフォルダです: " + target.string());
    fs::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    // A short name: the target's own name may already be at the length limit.
    std::string pattern = (dir / ".zav-wav.XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_fd = ::mkstemp(name.data());
    if (m_fd < 0)
        return Fail("一時ファイルを作れません: " + dir.string() + ": " + std::strerror(errno));
    m_temp = name.data();
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(m_fd, 0666 & ~mask);
    return WriteHeader();
}

bool CWavWriter::WriteAll(const void* data, std::size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail("ファイルに書き込めません: " + m_target.string() + ": " +
                        std::strerror(errno));
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CWavWriter::WriteHeader() {
    const uint32_t bytesPerSample = m_float ? 4 : 2;
    const uint64_t data = m_frames * 2 * bytesPerSample;
    if (data > 0xFFFFFFFFull - kHeaderSize)
        return Fail("WAV ファイルの上限 (4 GiB) を超えます: " + m_target.string());
    uint8_t header[kHeaderSize];
    uint8_t* p = header;
    std::memcpy(p, "RIFF", 4);
    p += 4;
    Put32(p, static_cast<uint32_t>(data + kHeaderSize - 8));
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
    Put32(p, static_cast<uint32_t>(data));
    if (::lseek(m_fd, 0, SEEK_SET) != 0)
        return Fail("ファイルに書き込めません: " + m_target.string() + ": " + std::strerror(errno));
    if (!WriteAll(header, sizeof header))
        return false;
    return ::lseek(m_fd, 0, SEEK_END) >= 0;
}

bool CWavWriter::Write(const float* interleaved, std::size_t frames) {
    if (m_fd < 0)
        return Fail("ファイルが開いていません");
    if ((m_frames + frames) * 2 * (m_float ? 4 : 2) > 0xFFFFFFFFull - kHeaderSize)
        return Fail("WAV ファイルの上限 (4 GiB) を超えます: " + m_target.string());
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
    if (m_fd < 0)
        return Fail("ファイルが開いていません");
    if (!WriteHeader())
        return false;
    if (::fsync(m_fd) != 0)
        return Fail("ファイルに書き込めません: " + m_target.string() + ": " + std::strerror(errno));
    ::close(m_fd);
    m_fd = -1;
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        const int err = errno;
        Discard();
        return Fail("ファイルを置き換えられません: " + m_target.string() + ": " +
                    std::strerror(err));
    }
    m_temp.clear();
    return true;
}

void CWavWriter::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}
