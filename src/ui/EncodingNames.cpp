/*
 * Labels each text encoding for the dialogs; only the Latin-1 label is translated.
 */
#include "ui/EncodingNames.h"

#include <QCoreApplication>

namespace EncodingNames {

QString Label(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::kUtf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::kLatin1:
        return QCoreApplication::translate("EncodingNames", "Latin-1 (西欧)");
    case TextEncoding::kCp932:
        // kCp932, and any value the switch does not name, gets the Shift_JIS label below.
        break;
    }
    return QStringLiteral("Shift_JIS (CP932)");
}

} // namespace EncodingNames
