#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A small INI profile with the semantics the settings code relies on: string
// and integer values by section and key, keys and sections matched without
// regard to ASCII case but written literally and kept in file order, sections
// deleted whole. UTF-8 text. Lines it does not understand (comments and the
// like) are kept as they are.
//
// With a file attached, every write goes through to it at once (replacing it
// atomically), so nothing set is lost when the program ends abruptly.
class CIniProfile {
public:
    CIniProfile() = default;
    // Attaches a file and reads it. A missing file is an empty profile; an
    // unreadable or oversized one is read as far as sensible and never fails.
    explicit CIniProfile(std::filesystem::path file);

    void Attach(std::filesystem::path file);
    const std::filesystem::path& GetFile() const { return m_file; }
    void Parse(std::string_view text);
    std::string ToText() const;

    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view def = {}) const;
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // A value that is not a whole decimal number gives `def`.
    int GetInt(std::string_view section, std::string_view key, int def) const;

    // Each returns false when the file could not be written (the value is kept
    // in memory all the same); see GetLastError.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInt(std::string_view section, std::string_view key, int value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    std::vector<std::string> GetSections() const;
    std::vector<std::string> GetKeys(std::string_view section) const;

    // Writes the whole profile to its file now.
    bool Flush();
    const std::string& GetLastError() const { return m_lastError; }

    // Files larger than this are read only up to it.
    static constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;

private:
    struct Line {
        std::string key; // empty: a line kept verbatim
        std::string value;
        std::string raw;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };
    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;
    bool Changed();

    std::filesystem::path m_file;
    std::vector<Line> m_preamble; // lines before the first section
    std::vector<Section> m_sections;
    std::string m_lastError;
};
