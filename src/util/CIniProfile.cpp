#include "util/CIniProfile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

CIniProfile::CIniProfile(std::filesystem::path file) {
    Attach(std::move(file));
}

void CIniProfile::Attach(std::filesystem::path file) {
    m_file = std::move(file);
    m_preamble.clear();
    m_sections.clear();
    std::ifstream in(m_file, std::ios::binary);
    if (!in)
        return;
    std::string text(kMaxFileSize, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    Parse(text);
}

void CIniProfile::Parse(std::string_view text) {
    m_preamble.clear();
    m_sections.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<Line>* lines = &m_preamble;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        const std::string_view t = Trim(raw);
        if (t.size() >= 2 && t.front() == '[' && t.find(']') != std::string_view::npos) {
            const std::string_view name = Trim(t.substr(1, t.find(']') - 1));
            if (Section* existing = FindSection(name)) {
                lines = &existing->lines; // a repeated section continues the first
            } else {
                m_sections.push_back({std::string(name), {}});
                lines = &m_sections.back().lines;
            }
            continue;
        }
        Line line;
        line.raw = std::string(raw);
        const std::size_t eq = t.find('=');
        if (eq != std::string_view::npos && t.front() != ';' && t.front() != '#') {
            const std::string_view key = Trim(t.substr(0, eq));
            std::string_view value = Trim(t.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            if (!key.empty()) {
                line.key = std::string(key);
                line.value = std::string(value);
            }
        }
        lines->push_back(std::move(line));
    }
}

std::string CIniProfile::ToText() const {
    std::string out;
    auto put = [&out](const std::vector<Line>& lines) {
        for (const auto& l : lines) {
            out += l.key.empty() ? l.raw : l.key + "=" + l.value;
            out += '\n';
        }
    };
    put(m_preamble);
    for (const auto& s : m_sections) {
        out += "[" + s.name + "]\n";
        put(s.lines);
    }
    return out;
}

CIniProfile::Section* CIniProfile::FindSection(std::string_view name) {
    for (auto& s : m_sections)
        if (EqualNoCase(s.name, name))
            return &s;
    return nullptr;
}

const CIniProfile::Section* CIniProfile::FindSection(std::string_view name) const {
    return const_cast<CIniProfile*>(this)->FindSection(name);
}

std::optional<std::string> CIniProfile::Find(std::string_view section, std::string_view key) const {
    if (const Section* s = FindSection(section))
        for (const auto& l : s->lines)
            if (!l.key.empty() && EqualNoCase(l.key, key))
                return l.value;
    return std::nullopt;
}

std::string CIniProfile::GetString(std::string_view section, std::string_view key,
                                   std::string_view def) const {
    auto v = Find(section, key);
    return v ? *v : std::string(def);
}

int CIniProfile::GetInt(std::string_view section, std::string_view key, int def) const {
    const auto v = Find(section, key);
    if (!v)
        return def;
    const std::string_view s = Trim(*v);
    int result = 0;
    const char* first = s.data();
    if (!s.empty() && s.front() == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, s.data() + s.size(), result);
    if (ec != std::errc() || end != s.data() + s.size() || first == s.data() + s.size())
        return def;
    return result;
}

bool CIniProfile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    Section* s = FindSection(section);
    if (!s) {
        m_sections.push_back({std::string(section), {}});
        s = &m_sections.back();
    }
    // Keep values on one line.
    std::string v(value);
    std::replace(v.begin(), v.end(), '\n', ' ');
    std::replace(v.begin(), v.end(), '\r', ' ');
    for (auto& l : s->lines) {
        if (!l.key.empty() && EqualNoCase(l.key, key)) {
            l.value = std::move(v);
            return Changed();
        }
    }
    // New keys go after the last key of the section, before trailing blank lines.
    auto at = s->lines.end();
    while (at != s->lines.begin() && (at - 1)->key.empty() && Trim((at - 1)->raw).empty())
        --at;
    s->lines.insert(at, Line{std::string(key), std::move(v), {}});
    return Changed();
}

bool CIniProfile::WriteInt(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool CIniProfile::DeleteKey(std::string_view section, std::string_view key) {
    Section* s = FindSection(section);
    if (!s)
        return true;
    std::erase_if(s->lines,
                  [&](const Line& l) { return !l.key.empty() && EqualNoCase(l.key, key); });
    return Changed();
}

bool CIniProfile::DeleteSection(std::string_view section) {
    const auto n =
        std::erase_if(m_sections, [&](const Section& s) { return EqualNoCase(s.name, section); });
    return n == 0 ? true : Changed();
}

std::vector<std::string> CIniProfile::GetSections() const {
    std::vector<std::string> out;
    for (const auto& s : m_sections)
        out.push_back(s.name);
    return out;
}

std::vector<std::string> CIniProfile::GetKeys(std::string_view section) const {
    std::vector<std::string> out;
    if (const Section* s = FindSection(section))
        for (const auto& l : s->lines)
            if (!l.key.empty())
                out.push_back(l.key);
    return out;
}

bool CIniProfile::Changed() {
    return m_file.empty() ? true : Flush();
}

bool CIniProfile::Flush() {
    if (m_file.empty())
        return true;
    // Write beside the file and rename over it, so a failed write never leaves
    // a half profile behind.
    const std::filesystem::path tmp = m_file.string() + ".tmp";
    const std::string text = ToText();
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            m_lastError = m_file.string() + ": " + std::strerror(errno);
            return false;
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            m_lastError = m_file.string() + ": " + std::strerror(errno);
            out.close();
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, m_file, ec);
    if (ec) {
        m_lastError = m_file.string() + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    m_lastError.clear();
    return true;
}
