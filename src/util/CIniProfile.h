#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A small INI profile with the semantics the settings code relies on: string
// and integer values by section and key, keys and sections matched without
// regard to ASCII case but written literally and kept in file order, sections
// deleted whole. UTF-8 text. Lines it does not understand (comments and the
// like) are kept as they are. Sections and keys are indexed, so a lookup
// costs the same in a file of four megabytes as in an empty one.
//
// With a file attached, every write goes through to it at once (replacing it
// atomically), so nothing set is lost when the program ends abruptly; a Batch
// gathers many writes into one.
class CIniProfile {
public:
    CIniProfile() = default;
    // Attaches a file and reads it. A missing file is an empty profile; an
    // unreadable or oversized one is read as far as sensible and never fails.
    explicit CIniProfile(std::filesystem::path file);

    void Attach(std::filesystem::path file);
    const std::filesystem::path& GetFile() const { return m_file; }
    // Why the attached file exists but could not be read (a FIFO, a device, no
    // access): the profile is empty then, and is never written over that file.
    // Empty when it was read or does not exist.
    const std::string& GetLoadError() const { return m_loadError; }
    void Parse(std::string_view text);
    std::string ToText() const;

    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view def = {}) const;
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // A value that is not a whole decimal number gives `def`.
    int GetInt(std::string_view section, std::string_view key, int def) const;

    // Each returns false when the file could not be written (the value is kept
    // in memory all the same); see GetLastError. Inside a Batch they return
    // true and the batch tells.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInt(std::string_view section, std::string_view key, int value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    std::vector<std::string> GetSections() const;
    std::vector<std::string> GetKeys(std::string_view section) const;

    // Writes the whole profile to its file now.
    bool Flush();
    const std::string& GetLastError() const { return m_lastError; }

    // Holds the profile's writes back until Commit (or the end of the batch),
    // which writes the file once. Batches may nest; the outermost writes.
    class Batch {
    public:
        explicit Batch(CIniProfile& profile);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends the batch; false when the file could not be written.
        bool Commit();

    private:
        CIniProfile* m_profile;
    };

    // Files larger than this are read only up to it.
    static constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;

private:
    // Names compared without regard to ASCII case, looked up by string_view.
    struct NoCaseHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct NoCaseEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using NameIndex = std::unordered_map<std::string, std::size_t, NoCaseHash, NoCaseEqual>;

    struct Line {
        std::string key; // empty: a line kept verbatim
        std::string value;
        std::string raw; // of a line kept verbatim
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
        // Key -> its first line; made when the section is first looked into,
        // so a big section that nobody reads costs nothing more.
        mutable NameIndex index;
        mutable bool indexed = false;
        const NameIndex& Index() const;
    };
    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;
    Section& AddSection(std::string_view name);
    void ReindexSections();
    bool Changed();
    bool EndBatch();

    std::filesystem::path m_file;
    std::vector<Line> m_preamble; // lines before the first section
    std::vector<Section> m_sections;
    NameIndex m_sectionIndex; // section name -> its place in m_sections
    std::string m_loadError;
    std::string m_lastError;
    int m_batchDepth = 0;
    bool m_dirty = false;
};
