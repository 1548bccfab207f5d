/*
 * Keeps an INI file in memory as lines, so lines it does not understand survive a rewrite, and
 * writes the whole text back after each change. Parse splits text into a preamble and sections of
 * Lines, each either a key with its value or a raw line, and ToText joins them again. Sections are
 * found through m_sectionIndex and keys through a per-section index built on first lookup. Both
 * map names, without regard to case, to vector positions, so each insert or erase must keep them
 * current. Writes end in Changed, which flushes at once or, inside a Batch, only marks the profile
 * dirty.
 */
#include "util/CIniProfile.h"

#include "util/CReplaceFile.h"
#include "util/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>

namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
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

// A missing file or folder leaves the load error empty, so the first write creates the file; any
// other failure is recorded and stops Flush from writing over that file.
void CIniProfile::Attach(std::filesystem::path file) {
    m_file = std::move(file);
    m_loadError.clear();
    std::string text;
    std::string error;
    int err = 0;
    if (RegularFile::ReadAtMost(m_file, kMaxFileSize, text, error, &err)) {
        Parse(text);
        return;
    }
    Parse({});
    if (err != ENOENT && err != ENOTDIR)
        m_loadError = error;
}

void CIniProfile::Parse(std::string_view text) {
    m_preamble.clear();
    m_sections.clear();
    m_sectionIndex.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    Section* section = nullptr; // none: the preamble
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        const std::string_view t = Trim(raw);
        // The name lies between '[' and the first ']', trimmed, and the rest of the line is
        // dropped: "[ Main ] ;x" gives "Main".
        if (t.size() >= 2 && t.front() == '[' && t.find(']') != std::string_view::npos) {
            const std::string_view name = Trim(t.substr(1, t.find(']') - 1));
            // A repeated section continues the first.
            section = FindSection(name);
            if (!section)
                section = &AddSection(name);
            continue;
        }
        Line line;
        const std::size_t eq = t.find('=');
        // The key ends at the first '=', and the value loses one pair of surrounding quotes: a =
        // "x y" gives key a and value x y.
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
        // Comments, blank lines and lines like "=v" are kept untrimmed, less a trailing '\r'.
        if (line.key.empty())
            line.raw = std::string(raw);
        (section ? section->lines : m_preamble).push_back(std::move(line));
    }
}

std::string CIniProfile::ToText() const {
    std::string out;
    auto put = [&out](const std::vector<Line>& lines) {
        for (const auto& l : lines) {
            // Keys come back as key=value without spaces or quotes, and every line ends in '\n',
            // CRLF files included.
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

// Lowercases the same way NoCaseEqual compares, so names that differ only in case share a bucket
// and a lookup by any spelling finds them.
std::size_t CIniProfile::NoCaseHash::operator()(std::string_view name) const {
    std::size_t h = 14695981039346656037ull; // FNV-1a
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(Lower(c))) * 1099511628211ull;
    return h;
}

bool CIniProfile::NoCaseEqual::operator()(std::string_view a, std::string_view b) const {
    return EqualNoCase(a, b);
}

// try_emplace keeps the first of repeated keys, so reads and overwrites reach the first line with
// that key.
const CIniProfile::NameIndex& CIniProfile::Section::Index() const {
    if (!indexed) {
        index.clear();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!lines[i].key.empty())
                index.try_emplace(lines[i].key, i);
        indexed = true;
    }
    return index;
}

// Erasing a section shifts the places of those after it, so the map is rebuilt whole.
void CIniProfile::ReindexSections() {
    m_sectionIndex.clear();
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        m_sectionIndex.try_emplace(m_sections[i].name, i);
}

CIniProfile::Section* CIniProfile::FindSection(std::string_view name) {
    const auto it = m_sectionIndex.find(name);
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

const CIniProfile::Section* CIniProfile::FindSection(std::string_view name) const {
    return const_cast<CIniProfile*>(this)->FindSection(name);
}

// The entry gets the place the push_back is about to fill; a Section reference lasts only until
// m_sections next grows or shrinks.
CIniProfile::Section& CIniProfile::AddSection(std::string_view name) {
    m_sectionIndex.try_emplace(std::string(name), m_sections.size());
    m_sections.push_back({std::string(name), {}, {}, false});
    return m_sections.back();
}

std::optional<std::string> CIniProfile::Find(std::string_view section, std::string_view key) const {
    if (const Section* s = FindSection(section)) {
        const NameIndex& index = s->Index();
        if (const auto it = index.find(key); it != index.end())
            return s->lines[it->second].value;
    }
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
    // from_chars takes no '+', so one is skipped; trailing text, no digits or a value outside int
    // give def: "+12" gives 12, while "12px" and "3000000000" give def.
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
    if (!s)
        s = &AddSection(section);
    // Keep values on one line.
    std::string v(value);
    std::replace(v.begin(), v.end(), '\n', ' ');
    std::replace(v.begin(), v.end(), '\r', ' ');
    s->Index();
    if (const auto it = s->index.find(key); it != s->index.end()) {
        s->lines[it->second].value = std::move(v);
        return Changed();
    }
    // New keys go after the last key of the section, before trailing blank
    // lines (which hold no key, so no indexed line moves).
    auto at = s->lines.end();
    // With lines "a=1", "", "" the loop stops at place 1, so the new key follows "a=1"; a trailing
    // comment is not blank and stays before it.
    while (at != s->lines.begin() && (at - 1)->key.empty() && Trim((at - 1)->raw).empty())
        --at;
    const std::size_t place = static_cast<std::size_t>(at - s->lines.begin());
    s->lines.insert(at, Line{std::string(key), std::move(v), {}});
    s->index.try_emplace(std::string(key), place);
    return Changed();
}

bool CIniProfile::WriteInt(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool CIniProfile::DeleteKey(std::string_view section, std::string_view key) {
    Section* s = FindSection(section);
    if (!s)
        return true;
    // Removes repeats too; the file is written even when no line matched, but not when the section
    // is absent.
    std::erase_if(s->lines,
                  [&](const Line& l) { return !l.key.empty() && EqualNoCase(l.key, key); });
    s->indexed = false;
    return Changed();
}

bool CIniProfile::DeleteSection(std::string_view section) {
    // Parse merges repeated headers and AddSection is called only for unknown names, so at most
    // one section matches.
    const auto n =
        std::erase_if(m_sections, [&](const Section& s) { return EqualNoCase(s.name, section); });
    if (n == 0)
        return true;
    ReindexSections();
    return Changed();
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

// Without a file the profile lives only in memory and every change succeeds.
bool CIniProfile::Changed() {
    if (m_file.empty())
        return true;
    if (m_batchDepth > 0) {
        m_dirty = true;
        return true;
    }
    return Flush();
}

bool CIniProfile::Flush() {
    // Cleared before writing, so after a failed write a batch end writes again only if another
    // change follows.
    m_dirty = false;
    if (m_file.empty())
        return true;
    // What could not be read is never written over: it may be a FIFO, or a
    // file whose settings the user would lose.
    if (!m_loadError.empty()) {
        m_lastError = m_file.string() + ": " + m_loadError;
        return false;
    }
    if (!CReplaceFile::Replace(m_file, ToText(), m_lastError))
        return false;
    m_lastError.clear();
    return true;
}

bool CIniProfile::EndBatch() {
    // Only the outermost batch writes, and only if any nested batch saw a change.
    if (--m_batchDepth > 0 || !m_dirty)
        return true;
    return Flush();
}

CIniProfile::Batch::Batch(CIniProfile& profile) : m_profile(&profile) {
    ++profile.m_batchDepth;
}

CIniProfile::Batch::~Batch() {
    Commit();
}

bool CIniProfile::Batch::Commit() {
    // The exchange ends the batch once: after Commit the destructor does nothing, and since the
    // destructor drops the result, callers who need the error call Commit.
    CIniProfile* profile = std::exchange(m_profile, nullptr);
    return profile ? profile->EndBatch() : true;
}
