/*
 * Tests CEnvironment's colour and font handling. Colour texts are parsed into 24-bit values, and
 * colours are read from a CIniProfile set with SetProfile and written straight back to it. The
 * font is built from the record's LogFont, together with the width and height of one text cell.
 * Tests change GetRecord() first and then call GetFont, GetCharWidth or GetCharHeight. After
 * SetFontFromQFont stores a font into the record, IsFontCreated reads false and the next metric
 * call gives the new font's size.
 */
#include "ui/CEnvironment.h"
#include "util/CIniProfile.h"
#include "util/Cp932.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>

#include <climits>

namespace {

// Parsing stops at the first character that is not a hex digit: "12zz" gives 0x12, while "zz" and
// " 12" give 0 rather than the default. Only the empty text keeps the default passed in.
TEST(EnvironmentTest, ColourTextsAreReadAsLeadingHexDigits) {
    struct Case {
        const char* text;
        uint32_t want;
    } cases[] = {
        {"00ff00", 0x00ff00}, {"0000FF", 0x0000ff},
        {"", 0x008000}, // empty keeps the default
        {"12zz", 0x12},       {"zz", 0},
        {" 12", 0},           {"ffffff", 0xffffff},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CEnvironment::ParseColor(c.text, 0x008000), c.want) << c.text;
}

TEST(EnvironmentTest, ColoursComeFromTheProfileAndAreWrittenAtOnce) {
    CIniProfile profile;
    // Load fails on a path that does not exist, yet the colours still come from the profile. An
    // empty PlayMute keeps its default, and TimeBar's text has no leading hex digit, so it reads
    // as 0.
    profile.Parse("[Color]\nPlaySolo=00ff00\nPlayMute=\nTimeBar=garbage\n");
    CEnvironment env;
    env.SetProfile(&profile);
    env.SetPath("/nonexistent/zav.env");
    EXPECT_FALSE(env.Load());
    EXPECT_EQ(env.GetColor(CEnvironment::kPlaySolo), QColor(0, 255, 0)); // bright green
    EXPECT_EQ(env.GetColor(CEnvironment::kPlayMute), QColor(255, 0, 0)); // default red
    EXPECT_EQ(env.GetColor(CEnvironment::kPlayOk), QColor(0, 0, 0));
    EXPECT_EQ(env.GetColorRef(CEnvironment::kTimeBar), 0u); // no leading digits

    // SetColor writes to the profile at once. RefFromColor(1, 2, 3) is stored as the text
    // "030201", blue first, so the byte order is the reverse of red, green, blue.
    EXPECT_TRUE(env.SetColor(CEnvironment::kPlayOk, CEnvironment::RefFromColor(QColor(1, 2, 3))));
    EXPECT_EQ(profile.GetString("Color", "PlayOk"), "030201");
}

TEST(EnvironmentTest, DefaultFontFallsBackToAnInstalledFixedPitchJapaneseFont) {
    CEnvironment env;
    env.GetRecord().SetDefaults();
    const QFont& font = env.GetFont();
    EXPECT_TRUE(QFontDatabase::families().contains(font.family())) << font.family().toStdString();
    // The default record asks for 12-pixel text. A cell is as wide as 'M' and as high as the
    // font's line height.
    EXPECT_EQ(font.pixelSize(), 12);
    const QFontMetrics fm(font);
    const int w = env.GetCharWidth();
    EXPECT_EQ(w, fm.horizontalAdvance(QLatin1Char('M')));
    EXPECT_EQ(env.GetCharHeight(), fm.height());
    // The two-cell check only runs when the chosen family is a CJK one.
    if (font.family().contains(QStringLiteral("CJK"))) {
        // A full-width character takes two cells.
        EXPECT_EQ(fm.horizontalAdvance(QStringLiteral("あ")), 2 * w);
    }
}

TEST(EnvironmentTest, HostileFontRecordsStillGiveAUsableFont) {
    // Heights of zero, negative, extreme and very large values, an overflowing weight and a face
    // name with no terminator must still give a pixel size between 4 and 144 and positive cell
    // sizes.
    for (const int32_t height : {0, -12, INT_MIN, INT_MAX, 100000}) {
        CEnvironment env;
        CEnvRecord::LogFont& lf = env.GetRecord().GetLogFont();
        lf.height = height;
        lf.weight = INT_MAX;
        lf.faceName.fill('\xff'); // no terminator, not CP932
        const QFont& font = env.GetFont();
        EXPECT_GE(font.pixelSize(), 4) << height;
        EXPECT_LE(font.pixelSize(), 144) << height;
        EXPECT_GT(env.GetCharWidth(), 0) << height;
        EXPECT_GT(env.GetCharHeight(), 0) << height;
    }
}

TEST(EnvironmentTest, AChosenFontGoesIntoTheRecordAndIsMadeAgain) {
    CEnvironment env;
    env.GetRecord().SetDefaults();
    const int before = env.GetCharHeight();
    QFont font(CEnvironment::ResolveFamily(QString()));
    font.setPixelSize(24);
    ASSERT_TRUE(env.SetFontFromQFont(font, QStringLiteral("Regular")));
    EXPECT_FALSE(env.IsFontCreated());
    EXPECT_EQ(env.GetRecord().GetLogFont().height, 24);
    EXPECT_EQ(QString::fromStdString(Cp932::ToUtf8(env.GetRecord().GetFaceName())), font.family());
    EXPECT_GT(env.GetCharHeight(), before);

    // This family name does not fit the record's face name field, so SetFontFromQFont fails and
    // leaves the stored height at 24.
    QFont unstorable(QStringLiteral("A family name far too long to fit the record field"));
    EXPECT_FALSE(env.SetFontFromQFont(unstorable, QString()));
    EXPECT_EQ(env.GetRecord().GetLogFont().height, 24);
}

} // namespace
