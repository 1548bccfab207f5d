#include "util/CTextEncodingDetector.h"

#include "util/Cp932.h"
#include "util/Utf8.h"

#include <algorithm>

void CTextEncodingDetector::Add(std::string_view text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii)
        return;
    m_nonAscii = true;
    if (m_utf8 && !Utf8::IsValid(text))
        m_utf8 = false;
    // Needed only once UTF-8 is out, but a later text may put it out.
    if (m_cp932 && !Cp932::IsValid(text))
        m_cp932 = false;
}

TextEncoding CTextEncodingDetector::GetResult() const {
    if (m_nonAscii && m_utf8)
        return TextEncoding::kUtf8;
    if (m_cp932)
        return TextEncoding::kCp932;
    return TextEncoding::kLatin1;
}
