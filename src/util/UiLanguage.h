#pragma once

class CIniProfile;

// The language of the interface: Japanese, the language the texts are
// written in, or English for everyone else.
enum class UiLanguage { kJapanese, kEnglish };

// What the POSIX locale variables ask for, in their order of precedence
// (LC_ALL, then LC_MESSAGES, then LANG; the first one set counts): Japanese
// for a locale "ja…", English otherwise (C and POSIX included). Null or
// empty means not set.
UiLanguage LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);
// The same from this process's environment.
UiLanguage SystemLanguage();

// The editor's setting (表示 → Language / 言語), kept in the profile as
// [Settings] Language=Auto|Japanese|English; anything else reads as Auto.
enum class LanguageSetting { kAuto, kJapanese, kEnglish };
LanguageSetting LoadLanguageSetting(const CIniProfile& profile);
// False when the profile could not be written (see CIniProfile::GetLastError).
bool SaveLanguageSetting(CIniProfile& profile, LanguageSetting setting);
UiLanguage ResolveLanguage(LanguageSetting setting); // kAuto: SystemLanguage()
