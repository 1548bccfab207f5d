#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// The environment record: the sheet font, the measure ruler, the function-key
// step times and the key-assignment tables, stored whole as the 516 bytes of
// the environment file (little-endian integers, texts in CP932 and
// zero-terminated inside their field).
//
//   0   60  font: height, width, escapement, orientation, weight (int32 each),
//           italic, underline, strike-out, character set, output precision,
//           clip precision, quality, pitch and family (byte each), face (32)
//   60  20  font style name
//   80   4  ruler interval        84  4  ruler offset
//   88   4  (kept, unread)        92  4  (kept, unread)      96  16  reserved
//   112  4  number of function keys
//   116 192 24 × (step time, duration), int32 each
//   308 208 4 key-assignment tables (none, Shift, Ctrl, Ctrl+Shift) × 13 int32
//
// Values are kept as the file has them; the getters that other code lays
// out or indexes with return usable values whatever the file held.
class CEnvRecord {
public:
    static constexpr std::size_t kSize = 516;
    static constexpr std::size_t kMinFileSize = 60; // the font alone
    static constexpr std::size_t kFaceNameSize = 32;
    static constexpr std::size_t kStyleNameSize = 20;
    static constexpr int kFunctionKeys = 24;
    static constexpr int kKeyTableSize = 13;
    static constexpr int kDefaultRulerInterval = 4;
    static constexpr int kDefaultRulerOffset = 1;

    struct LogFont {
        int32_t height = 0;
        int32_t width = 0;
        int32_t escapement = 0;
        int32_t orientation = 0;
        int32_t weight = 0;
        uint8_t italic = 0;
        uint8_t underline = 0;
        uint8_t strikeOut = 0;
        uint8_t charSet = 0;
        uint8_t outPrecision = 0;
        uint8_t clipPrecision = 0;
        uint8_t quality = 0;
        uint8_t pitchAndFamily = 0;
        std::array<char, kFaceNameSize> faceName{};
    };

    // The start values: everything zero but the ruler (interval 4, offset 1).
    CEnvRecord();

    // Every stored field to its default (font "ＭＳ ゴシック", 12 pixels, fixed
    // pitch; the step times and key tables of the key customisation).
    void SetDefaults();
    // The four key tables to their defaults (all cleared first).
    void SetDefaultKeys();
    // The 24 step pairs to their defaults (all cleared first) and the
    // function-key count to the keyboard's (12 here).
    void SetDefaultFunctionKeys();

    // Reads up to kSize bytes over the record; a shorter image replaces only
    // the beginning and leaves the rest as it was.
    void FromBytes(std::span<const uint8_t> bytes);
    std::array<uint8_t, kSize> ToBytes() const;

    // Reads the file over the record when it opens (false when it does not:
    // the record then holds the defaults). A file that is not a record (not
    // 60 to 516 bytes, or a field it holds out of its range: font size, names
    // without terminator, ruler, function-key count, step times, key codes)
    // also gives the defaults; `invalid` then says so. A path that names a
    // FIFO, a device or a file that cannot be read gives the defaults without
    // waiting on it, and the reason in `error`.
    bool Load(const std::filesystem::path& file, bool* invalid = nullptr,
              std::string* error = nullptr);
    // Whether the fields within the first `size` bytes of the record are in
    // their ranges (a shorter file leaves the rest at its start values).
    bool IsValid(std::size_t size = kSize) const;
    // Writes the 516 bytes as CReplaceFile does; false with the reason in
    // `error` when it cannot.
    bool Save(const std::filesystem::path& file, std::string* error = nullptr) const;

    LogFont& GetLogFont() { return m_font; }
    const LogFont& GetLogFont() const { return m_font; }
    // The face name's CP932 bytes up to its terminator (at most 31).
    std::string GetFaceName() const;
    // False (nothing changed) when the name does not fit the field.
    bool SetFaceName(std::string_view cp932);
    std::string GetStyleName() const;
    // Cut to the field at a character boundary.
    void SetStyleName(std::string_view cp932);

    int32_t GetRawRulerInterval() const { return m_rulerInterval; }
    // A usable divisor: an interval of 0 or less reads as 4.
    int GetRulerInterval() const;
    int GetRulerOffset() const { return m_rulerOffset; }
    void SetRuler(int32_t interval, int32_t offset);

    // 0..24.
    int GetFunctionKeyCount() const;
    void SetFunctionKeyCount(int32_t count) { m_functionKeyCount = count; }
    // Key 0..23; 0 for another index.
    int32_t GetStepTime(int key) const;
    int32_t GetStepDuration(int key) const;
    void SetStep(int key, int32_t time, int32_t duration);

    // The key-assignment table chosen by (Shift ? 4 : 0) + (Ctrl ? 8 : 0), at
    // one of the 13 key positions; 0 for anything out of range.
    int32_t GetKeyFunction(int modifierValue, int position) const;
    void SetKeyFunction(int modifierValue, int position, int32_t function);

private:
    LogFont m_font;
    std::array<char, kStyleNameSize> m_styleName{};
    int32_t m_rulerInterval = kDefaultRulerInterval;
    int32_t m_rulerOffset = kDefaultRulerOffset;
    int32_t m_value88 = 0;
    int32_t m_value92 = 0;
    std::array<uint8_t, 16> m_reserved{};
    int32_t m_functionKeyCount = 0;
    std::array<std::array<int32_t, 2>, kFunctionKeys> m_steps{};
    std::array<std::array<int32_t, kKeyTableSize>, 4> m_keyTables{};
};
