#include "ui/EncodingNames.h"

namespace EncodingNames {

QString Label(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::kUtf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::kLatin1:
        return QStringLiteral("Latin-1 (西欧)");
    case TextEncoding::kCp932:
        break;
    }
    return QStringLiteral("Shift_JIS (CP932)");
}

} // namespace EncodingNames
