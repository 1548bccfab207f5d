/*
 * Chooses the interface language from the profile setting or, for Auto, from the POSIX locale
 * variables. The setting is stored as a word in the profile's Settings section.
 */
#include "util/UiLanguage.h"

#include "util/CIniProfile.h"

#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view kSection = "Settings";
constexpr std::string_view kKey = "Language";

bool IsSet(const char* value) {
    return value && *value;
}

} // namespace

UiLanguage LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    // Only the first set variable is looked at: LC_ALL=C together with LANG=ja_JP.UTF-8 gives
    // English.
    const char* locale = IsSet(lcAll) ? lcAll : IsSet(lcMessages) ? lcMessages : lang;
    return IsSet(locale) && std::string_view(locale).starts_with("ja") ? UiLanguage::kJapanese
                                                                       : UiLanguage::kEnglish;
}

UiLanguage SystemLanguage() {
    return LanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                              std::getenv("LANG"));
}

LanguageSetting LoadLanguageSetting(const CIniProfile& profile) {
    // A missing key reads as "Auto"; the match is exact, so "japanese" also reads as Auto.
    const std::string value = profile.GetString(kSection, kKey, "Auto");
    if (value == "Japanese")
        return LanguageSetting::kJapanese;
    if (value == "English")
        return LanguageSetting::kEnglish;
    return LanguageSetting::kAuto;
}

bool SaveLanguageSetting(CIniProfile& profile, LanguageSetting setting) {
    // Any value other than the two languages is written as "Auto".
    return profile.WriteString(kSection, kKey,
                               setting == LanguageSetting::kJapanese  ? "Japanese"
                               : setting == LanguageSetting::kEnglish ? "English"
                                                                      : "Auto");
}

UiLanguage ResolveLanguage(LanguageSetting setting) {
    switch (setting) {
    case LanguageSetting::kJapanese:
        return UiLanguage::kJapanese;
    case LanguageSetting::kEnglish:
        return UiLanguage::kEnglish;
    case LanguageSetting::kAuto:
        break;
    }
    // kAuto, and any value outside the enumerators, follows the environment.
    return SystemLanguage();
}
