#pragma once

#include "util/TextEncoding.h"

#include <string_view>

// Finds a song's text encoding from all its texts: UTF-8 when every text is
// well-formed UTF-8 and some byte is not ASCII; otherwise CP932 when every
// text is valid CP932; otherwise Latin-1 (which any bytes are). Only ASCII, or
// no text at all, gives CP932, the default.
class CTextEncodingDetector {
public:
    void Add(std::string_view text);
    TextEncoding GetResult() const;

private:
    bool m_utf8 = true;
    bool m_cp932 = true;
    bool m_nonAscii = false;
};
