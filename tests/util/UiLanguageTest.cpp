/*
 * Tests how the interface language is chosen and how texts are translated. LanguageFromLocale
 * picks from LC_ALL, LC_MESSAGES and LANG. The Load and Save language settings go through a
 * CIniProfile, and ResolveLanguage turns a fixed setting into a language. Tr looks texts up in the
 * table given to SetTrTable, and TrArgs fills in numbered arguments. The table is global state, so
 * each Tr test ends with SetTrTable({}) to leave no table for the tests after it.
 */
#include "util/UiLanguage.h"
#include "util/CIniProfile.h"
#include "util/Tr.h"

#include "TrTableEn.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// As the cases show, a value beginning with "ja" gives Japanese. Any other value, or none set at
// all, gives English.
TEST(UiLanguage, FirstLocaleVariableSetDecides) {
    const struct {
        const char *lcAll, *lcMessages, *lang;
        UiLanguage expected;
    } cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", UiLanguage::kJapanese},
        {nullptr, nullptr, "ja", UiLanguage::kJapanese},
        {nullptr, nullptr, "en_US.UTF-8", UiLanguage::kEnglish},
        {nullptr, nullptr, "de_DE.UTF-8", UiLanguage::kEnglish},
        {nullptr, nullptr, "C.UTF-8", UiLanguage::kEnglish},
        {nullptr, nullptr, nullptr, UiLanguage::kEnglish},
        {"", "", "", UiLanguage::kEnglish},
        // LC_ALL over LC_MESSAGES over LANG; an empty one does not count.
        {"en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", UiLanguage::kEnglish},
        {"ja_JP.UTF-8", "en_US.UTF-8", "en_US.UTF-8", UiLanguage::kJapanese},
        {nullptr, "ja_JP.eucJP", "en_US.UTF-8", UiLanguage::kJapanese},
        {"", "", "ja_JP.UTF-8", UiLanguage::kJapanese},
        {"", "C", "ja_JP.UTF-8", UiLanguage::kEnglish},
    };
    // Unset variables print as "-" so the failing case can be told apart from one with empty
    // values.
    for (const auto& c : cases)
        EXPECT_EQ(LanguageFromLocale(c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
}

TEST(UiLanguage, SettingRoundTripsThroughTheProfileAndOverridesTheLocale) {
    CIniProfile profile;
    // A fresh profile holds no setting and reads as kAuto.
    EXPECT_EQ(LoadLanguageSetting(profile), LanguageSetting::kAuto);
    // kAuto comes last, so the loop leaves the profile on automatic.
    for (const LanguageSetting s :
         {LanguageSetting::kEnglish, LanguageSetting::kJapanese, LanguageSetting::kAuto}) {
        SaveLanguageSetting(profile, s);
        EXPECT_EQ(LoadLanguageSetting(profile), s);
    }
    EXPECT_EQ(ResolveLanguage(LanguageSetting::kEnglish), UiLanguage::kEnglish);
    EXPECT_EQ(ResolveLanguage(LanguageSetting::kJapanese), UiLanguage::kJapanese);
    // Settings/Language is the key that is read; an unknown value falls back to kAuto rather than
    // failing.
    profile.WriteString("Settings", "Language", "Klingon");
    EXPECT_EQ(LoadLanguageSetting(profile), LanguageSetting::kAuto);
}

TEST(Tr, LooksUpByContextAndSourceAndFallsBackToTheSource) {
    // Sorted by (context, source) as bytes, as the build makes it.
    static const std::array<TrEntry, 4> table = {{
        {"A", "\xe6\x9c\x89", "a-yes"},
        {"B", "\xe3\x81\x82", "b-a"},
        {"B", "\xe6\x9c\x89", "b-yes"},
        {"B", "\xe7\x84\xa1", ""}, // an empty translation shows the source
    }};
    SetTrTable(table);
    EXPECT_STREQ(Tr("A", "\xe6\x9c\x89"), "a-yes");
    EXPECT_STREQ(Tr("B", "\xe6\x9c\x89"), "b-yes");
    EXPECT_STREQ(Tr("B", "\xe3\x81\x82"), "b-a");
    // An empty translation gives back the source text.
    EXPECT_STREQ(Tr("B", "\xe7\x84\xa1"), "\xe7\x84\xa1");
    // An unknown context gives the source, just as an unknown source does below.
    EXPECT_STREQ(Tr("C", "\xe6\x9c\x89"), "\xe6\x9c\x89");
    EXPECT_STREQ(Tr("A", "missing"), "missing");
    // An empty table turns every lookup back into its source.
    SetTrTable({});
    EXPECT_STREQ(Tr("A", "\xe6\x9c\x89"), "\xe6\x9c\x89");
}

} // namespace

namespace {

TEST(Tr, ArgsFollowTheirNumbersNotTheirPlaces) {
    // Each %N takes the N-th argument whatever its place. Inserted argument text is not scanned
    // again, so the "%2" inside "x%2" stays as written.
    EXPECT_EQ(TrArgs("%2 of %1", {"a", "b"}), "b of a");
    // A number without an argument, and a lone % at the end, stay as written.
    EXPECT_EQ(TrArgs("%1 %3 100%", {"x%2", "y"}), "x%2 %3 100%");
}

TEST(Tr, FindsEveryTextOfTheEnglishTable) {
    // The table zav_ts generates from the English .ts file; an empty one would make the loop below
    // prove nothing.
    const std::span<const TrEntry> english = GetEnglishTrTable();
    ASSERT_FALSE(english.empty());
    SetTrTable(english);
    // Each entry must be found by its own context and source, so an entry hidden by another with
    // the same key fails here.
    for (const TrEntry& e : english)
        EXPECT_STREQ(Tr(e.context, e.source), e.translation) << e.context << " " << e.source;
    // One known text checks that a UTF-8 source literal in the code matches the key in the
    // generated table.
    EXPECT_STREQ(Tr("RegularFile", "通常のファイルではありません"), "not a regular file");
    SetTrTable({});
}

} // namespace
