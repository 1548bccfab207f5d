#include "smf/CSmfLoadLog.h"

#include "model/CMidiEvent.h"
#include "model/CTimeSigMap.h"

#include <cstdio>

CSmfLoadLog::~CSmfLoadLog() {
    Close();
}

bool CSmfLoadLog::Open(const std::filesystem::path& path, std::string* error) {
    Close();
    auto file = std::make_unique<CFileByteSink>();
    if (!file->Create(path)) {
        if (error)
            *error = file->GetError();
        return false;
    }
    m_file = std::move(file);
    m_sink = m_file.get();
    m_error.clear();
    return true;
}

void CSmfLoadLog::Open(CByteSink& sink) {
    Close();
    m_sink = &sink;
    m_error.clear();
}

bool CSmfLoadLog::Close() {
    if (!m_sink)
        return m_error.empty();
    if (!m_line.empty())
        EndLine();
    bool ok = m_sink->Flush();
    if (m_file)
        ok = m_file->Close() && ok;
    if (!ok && m_error.empty())
        m_error = m_sink->GetError();
    m_file.reset();
    m_sink = nullptr;
    return m_error.empty();
}

void CSmfLoadLog::Emit(std::string_view text) {
    if (m_sink && !m_sink->Write(text) && m_error.empty())
        m_error = m_sink->GetError();
}

void CSmfLoadLog::EndLine() {
    m_line += "\r\n";
    Emit(m_line);
    m_line.clear();
}

void CSmfLoadLog::AppendEvent(const CMidiEvent& e, std::span<const uint8_t> data,
                              const CTimeSigMap& map) {
    const MeasureTime mt = map.TickToMeasure(e.time);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%09lu %04d/%02d/%04u ", static_cast<unsigned long>(e.time),
                  mt.measure, mt.beat + 1, mt.tick);
    m_line += buf;
    if (e.status >= 0xF0) {
        m_line += "-- ";
    } else {
        std::snprintf(buf, sizeof buf, "%02d ", (e.status & 0x0F) + 1);
        m_line += buf;
    }
    switch (e.status < 0xF0 ? e.status & 0xF0 : 0xF0) {
    case 0x80:
        m_line += "Noff ";
        m_line += e.FormatNote();
        break;
    case 0x90: {
        m_line += "NOTE ";
        m_line += e.FormatNote();
        const uint32_t ppq = map.GetTicksPerQuarter();
        if (e.value != 0 && ppq != 0 && e.value >= ppq)
            std::snprintf(buf, sizeof buf, " %2lu/%4lu", static_cast<unsigned long>(e.value / ppq),
                          static_cast<unsigned long>(e.value % ppq));
        else if (e.value != 0)
            std::snprintf(buf, sizeof buf, "    %4lu", static_cast<unsigned long>(e.value));
        else
            buf[0] = '\0';
        m_line += buf;
        break;
    }
    case 0xA0:
        m_line += "KyPr ";
        m_line += e.FormatNote();
        break;
    case 0xB0:
        std::snprintf(buf, sizeof buf, "CNTL     %3d %3d", e.data1, e.data2);
        m_line += buf;
        break;
    case 0xC0:
        std::snprintf(buf, sizeof buf, "PROG     %3d", e.data1);
        m_line += buf;
        break;
    case 0xD0:
        std::snprintf(buf, sizeof buf, "ChPr         %3d", e.data1);
        m_line += buf;
        break;
    case 0xE0:
        std::snprintf(buf, sizeof buf, "BEND %5d <%4d>", e.GetBend() - 8192, e.GetBendPercent());
        m_line += buf;
        break;
    default:
        if (e.status == 0xFF)
            std::snprintf(buf, sizeof buf, "META %02x :", e.data1);
        else
            std::snprintf(buf, sizeof buf, "SYS. %02x :", e.status);
        m_line += buf;
        static constexpr char kHex[] = "0123456789abcdef";
        for (uint8_t b : data) {
            m_line += ' ';
            m_line += kHex[b >> 4];
            m_line += kHex[b & 0x0F];
        }
        break;
    }
}
