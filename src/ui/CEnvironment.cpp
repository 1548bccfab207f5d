/*
 * Holds the display settings: Load reads the environment record from m_path and then the colours
 * from the profile's "Color" section, and Save writes both back in that order. The sheet font is
 * built lazily, with MakeFont and ResolveFamily turning the record's logical font into a QFont.
 * The font and its W and H metrics stay cached until Load, SetFontFromQFont or InvalidateFont
 * clears m_fontCreated. Colours are kept as 0x00BBGGRR values and turned into QColor only when one
 * is asked for.
 */
#include "ui/CEnvironment.h"

#include "text/ListHelpers.h"
#include "util/CIniProfile.h"
#include "util/Cp932.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr const char* kColorSection = "Color";
constexpr int kDefaultPixelSize = 12;
constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 144;

// Families that stand in for a face that is not installed, best first: fixed
// pitch for half-width characters, with Japanese glyph forms.
constexpr const char* kFallbackFamilies[] = {
    "Noto Sans Mono CJK JP",
    "Source Han Mono",
    "VL Gothic",
    "IPAGothic",
    "TakaoGothic",
    "Noto Sans Mono CJK SC",
    "Noto Sans Mono CJK TC",
    "Noto Sans Mono CJK KR",
};

int PixelSize(int32_t height) {
    // Positive heights are cell heights, negative ones character heights; the
    // faces this record was made for have no internal leading, so both are
    // taken as the pixel size. 0 asks for the default size.
    if (height == 0)
        return kDefaultPixelSize;
    // Widening to 64 bits before negating keeps the most negative 32-bit height from overflowing;
    // for example -200 gives 200, which the clamp lowers to 144, and 2 is raised to 4.
    const int64_t h = height < 0 ? -static_cast<int64_t>(height) : height;
    return static_cast<int>(std::clamp<int64_t>(h, kMinPixelSize, kMaxPixelSize));
}

} // namespace

CEnvironment::CEnvironment() {
    // Each colour starts at its default, so GetColor gives usable values before Load runs or when
    // there is no profile.
    for (int k = 0; k < kColorCount; ++k)
        m_colors[k] = GetDefaultColor(static_cast<ColorKey>(k));
}

const char* CEnvironment::GetColorKeyName(ColorKey key) {
    // Both this table and the defaults below are indexed by key, so they follow the ColorKey order
    // and key must be below kColorCount; these names are the profile keys.
    static const char* const names[kColorCount] = {
        "PlayOk", "PlaySolo", "PlayMute", "TimeBar", "RollNote", "RollSelected", "RollLane"};
    return names[key];
}

uint32_t CEnvironment::GetDefaultColor(ColorKey key) {
    static const uint32_t defaults[kColorCount] = {0x000000, 0x008000, 0x0000ff, 0x0000ff,
                                                   0xc86e28, 0x1e5ae6, 0x50963c};
    return defaults[key];
}

uint32_t CEnvironment::ParseColor(std::string_view text, uint32_t def) {
    if (text.empty())
        return def;
    uint32_t value = 0;
    ListHelpers::ParseHex(text, value); // the leading digits count even when junk follows
    return value;
}

QColor CEnvironment::ColorFromRef(uint32_t ref) {
    // For example 0x123456 gives red 0x56, green 0x34 and blue 0x12; the top byte is ignored.
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

uint32_t CEnvironment::RefFromColor(const QColor& color) {
    const QColor c = color.toRgb();
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

bool CEnvironment::Load() {
    // The open result is only returned; the colours below are read even when the file did not
    // open, and each takes its default when there is no profile.
    const bool opened = m_record.Load(m_path, &m_recordInvalid, &m_loadError);
    for (int k = 0; k < kColorCount; ++k) {
        const auto key = static_cast<ColorKey>(k);
        const std::string text =
            m_profile ? m_profile->GetString(kColorSection, GetColorKeyName(key)) : std::string();
        m_colors[k] = ParseColor(text, GetDefaultColor(key));
    }
    // The record may have changed, so the cached font and metrics are rebuilt on their next use.
    m_fontCreated = false;
    return opened;
}

bool CEnvironment::Save(std::string* error) {
    if (!m_record.Save(m_path, error))
        return false;
    bool ok = true;
    {
        // The batch exists only when there is a profile, and its Commit result joins ok; the inner
        // braces end it before the profile's last error is read.
        std::optional<CIniProfile::Batch> batch;
        if (m_profile)
            batch.emplace(*m_profile);
        for (int k = 0; k < kColorCount; ++k)
            ok = SetColor(static_cast<ColorKey>(k), m_colors[k]) && ok;
        if (batch)
            ok = batch->Commit() && ok;
    }
    if (!ok && error && m_profile)
        *error = m_profile->GetLastError();
    return ok;
}

bool CEnvironment::SetColor(ColorKey key, uint32_t ref) {
    m_colors[key] = ref;
    if (!m_profile)
        return true;
    char text[16];
    // Writes six lower-case hex digits, the form ParseColor reads back, so 0x8000 becomes
    // "008000"; a value above 0xFFFFFF prints more digits, and the 16-byte buffer still holds
    // them.
    std::snprintf(text, sizeof text, "%06x", ref);
    return m_profile->WriteString(kColorSection, GetColorKeyName(key), text);
}

QString CEnvironment::ResolveFamily(const QString& face) {
    const QStringList families = QFontDatabase::families();
    if (!face.isEmpty()) {
        // A case-insensitive match returns the installed spelling, so the QFont gets the exact
        // family name; the fallbacks below need an exact match and are tried in their listed
        // order.
        for (const QString& f : families)
            if (f.compare(face, Qt::CaseInsensitive) == 0)
                return f;
    }
    for (const char* candidate : kFallbackFamilies) {
        const QString name = QString::fromLatin1(candidate);
        if (families.contains(name))
            return name;
    }
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QFont CEnvironment::MakeFont(const CEnvRecord::LogFont& lf, std::string_view faceCp932) {
    QFont font(ResolveFamily(QString::fromStdString(Cp932::ToUtf8(faceCp932))));
    font.setPixelSize(PixelSize(lf.height));
    // Zero or negative weights fall back to Normal; other weights are clamped into Qt's 1 to 1000
    // range.
    font.setWeight(lf.weight <= 0 ? QFont::Normal
                                  : static_cast<QFont::Weight>(std::clamp(lf.weight, 1, 1000)));
    font.setItalic(lf.italic != 0);
    font.setUnderline(lf.underline != 0);
    font.setStrikeOut(lf.strikeOut != 0);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setKerning(false);
    // Whole-pixel advances keep text on the W grid.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void CEnvironment::EnsureFont() {
    if (m_fontCreated)
        return;
    m_font = MakeFont(m_record.GetLogFont(), m_record.GetFaceName());
    const QFontMetrics fm(m_font);
    // W is the advance of '0' and is at least 1; the widest glyph is never reported below W, and H
    // is at least 1.
    m_charWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('0')));
    m_maxCharWidth = std::max(m_charWidth, fm.maxWidth());
    m_charHeight = std::max(1, fm.height());
    m_fontCreated = true;
}

const QFont& CEnvironment::GetFont() {
    EnsureFont();
    return m_font;
}

int CEnvironment::GetCharWidth() {
    EnsureFont();
    return m_charWidth;
}

int CEnvironment::GetMaxCharWidth() {
    EnsureFont();
    return m_maxCharWidth;
}

int CEnvironment::GetCharHeight() {
    EnsureFont();
    return m_charHeight;
}

bool CEnvironment::SetFontFromQFont(const QFont& font, const QString& styleName) {
    const std::optional<std::string> face = Cp932::FromUtf8(font.family().toStdString());
    // The face must convert to CP932 and be shorter than kFaceNameSize bytes; otherwise nothing in
    // the record is touched.
    if (!face || face->size() >= CEnvRecord::kFaceNameSize)
        return false;
    CEnvRecord::LogFont& lf = m_record.GetLogFont();
    // A font sized in points reports pixelSize() as -1, so the pixel size it resolves to comes
    // from QFontInfo; the clamp then keeps it within 4 to 144, the range PixelSize reads back.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    lf.height = std::clamp(pixels, kMinPixelSize, kMaxPixelSize);
    lf.width = 0;
    lf.weight = font.weight();
    lf.italic = font.italic() ? 1 : 0;
    lf.underline = font.underline() ? 1 : 0;
    lf.strikeOut = font.strikeOut() ? 1 : 0;
    lf.charSet = 128;
    lf.pitchAndFamily = 1;
    m_record.SetFaceName(*face);
    // A style name with no CP932 form is stored empty instead of failing the call.
    m_record.SetStyleName(Cp932::FromUtf8(styleName.toStdString()).value_or(std::string()));
    m_fontCreated = false;
    return true;
}

QString CEnvironment::GetStyleName() const {
    return QString::fromStdString(Cp932::ToUtf8(m_record.GetStyleName()));
}
