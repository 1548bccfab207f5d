#pragma once

#include "util/TextEncoding.h"

#include <optional>

class CIniProfile;

// The user's choice of text encoding for the songs read from files, in the
// profile: section "Text", key "Encoding" = "auto" (or no key: each song's
// encoding is found from its texts), or "cp932", "utf-8", "latin-1" (every
// song read, and every new song, takes that one). The editor and zavtool
// share it.
namespace TextEncodingSetting {

inline constexpr const char* kSection = "Text";
inline constexpr const char* kKey = "Encoding";
inline constexpr const char* kAuto = "auto";

// The forced encoding; nothing for "auto" and for a value it does not know.
std::optional<TextEncoding> Load(const CIniProfile& profile);
// False when the profile could not be written.
bool Save(CIniProfile& profile, std::optional<TextEncoding> forced);

} // namespace TextEncodingSetting
