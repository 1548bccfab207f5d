#pragma once

#include <QString>

// The clipboard's MIME type of the song payload ("ZAV Data (Ver 0.00)"):
// what the copy commands put there and what paste and mix look for.
inline QString ZavClipboardFormat() {
    return QStringLiteral("application/x-zav-data");
}
