#pragma once

#include "ui/CEnvRecord.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class CIniProfile;

// The display settings of the whole run: the environment record with the sheet
// font made from it, and the display colours of the profile's "Color"
// section. The application holds the one instance.
//
// Every window that draws text calls GetFont() (which creates the font on
// first use) and lays itself out in units of GetCharWidth() (W, the advance of
// a half-width character; a full-width character takes 2W) and
// GetCharHeight() (H, the font's line height), all in device-independent
// pixels. UI thread only.
class CEnvironment {
public:
    // The piano roll's notes (drawn lighter for softer notes), its selected
    // notes and the bars and points of its lanes come last.
    enum ColorKey {
        kPlayOk,
        kPlaySolo,
        kPlayMute,
        kTimeBar,
        kRollNote,
        kRollSelected,
        kRollLane,
        kColorCount
    };

    CEnvironment();

    void SetPath(std::filesystem::path file) { m_path = std::move(file); }
    const std::filesystem::path& GetPath() const { return m_path; }
    // The profile the colours are read from and written to (not owned).
    void SetProfile(CIniProfile* profile) { m_profile = profile; }

    // Reads the environment file (the defaults when it does not open or holds
    // no valid record), then the colours. False when the file did not open.
    bool Load();
    // The last Load found a file that is no valid record and took the defaults.
    bool WasRecordInvalid() const { return m_recordInvalid; }
    // Why the last Load could not read the file that is there (a FIFO, a
    // device, no access); empty when it read it or there was none.
    const std::string& GetLoadError() const { return m_loadError; }
    // Writes the environment file, then the colours. False, with the
    // reason in `error`, when the file cannot be written (the colours are then
    // not written either).
    bool Save(std::string* error = nullptr);

    CEnvRecord& GetRecord() { return m_record; }
    const CEnvRecord& GetRecord() const { return m_record; }

    // The sheet font and its metrics; created from the record on first use.
    void EnsureFont();
    bool IsFontCreated() const { return m_fontCreated; }
    // The next use re-creates the font from the record.
    void InvalidateFont() { m_fontCreated = false; }
    const QFont& GetFont();
    int GetCharWidth();
    int GetMaxCharWidth();
    int GetCharHeight();

    // A colour as the profile stores it (0x00BBGGRR) and as Qt draws it.
    uint32_t GetColorRef(ColorKey key) const { return m_colors[key]; }
    QColor GetColor(ColorKey key) const { return ColorFromRef(m_colors[key]); }
    // Stores the colour and writes its key at once; false when the profile
    // could not be written (the colour is kept all the same).
    bool SetColor(ColorKey key, uint32_t ref);

    static const char* GetColorKeyName(ColorKey key);
    static uint32_t GetDefaultColor(ColorKey key);
    // The colour of a profile text: its leading hexadecimal digits, `def` for
    // an empty text.
    static uint32_t ParseColor(std::string_view text, uint32_t def);
    static QColor ColorFromRef(uint32_t ref);
    static uint32_t RefFromColor(const QColor& color);

    // The font a logical-font record gives here: its face when installed,
    // otherwise an installed fixed-pitch font that can show Japanese.
    static QFont MakeFont(const CEnvRecord::LogFont& logFont, std::string_view faceCp932);
    static QString ResolveFamily(const QString& face);
    // Takes a font chosen by the user into the record. False (record unchanged)
    // when its family name has no CP932 form that fits the record.
    bool SetFontFromQFont(const QFont& font, const QString& styleName);
    QString GetStyleName() const;

private:
    CEnvRecord m_record;
    std::filesystem::path m_path;
    CIniProfile* m_profile = nullptr;
    std::array<uint32_t, kColorCount> m_colors{};

    bool m_fontCreated = false;
    bool m_recordInvalid = false;
    std::string m_loadError;
    QFont m_font;
    int m_charWidth = 0;
    int m_maxCharWidth = 0;
    int m_charHeight = 0;
};
