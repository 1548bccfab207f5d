/*
 * Reads and writes the forced text encoding in the profile. A missing key, "auto" and an unknown
 * name all load as no encoding, and saving no encoding writes "auto".
 */
#include "util/TextEncodingSetting.h"

#include "util/CIniProfile.h"
#include "util/TextCodec.h"

namespace TextEncodingSetting {

std::optional<TextEncoding> Load(const CIniProfile& profile) {
    const std::optional<std::string> value = profile.Find(kSection, kKey);
    return value ? TextCodec::FromId(*value) : std::nullopt;
}

bool Save(CIniProfile& profile, std::optional<TextEncoding> forced) {
    return profile.WriteString(kSection, kKey, forced ? TextCodec::GetId(*forced) : kAuto);
}

} // namespace TextEncodingSetting
