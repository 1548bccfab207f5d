/*
 * Moves the program's clipboard data in and out through Qt's QMimeData. Put stores the payload
 * bytes and the ticks per quarter note under two custom MIME types, and adds a readable text form
 * when the payload parses. Get reads both back. HasData only checks that the payload type is
 * present.
 */
#include "doc/ZavClipboard.h"

#include "smf/CClipPayload.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ZavClipboard {

bool Put(const std::vector<uint8_t>& payload, uint16_t ticksPerQuarter, TextEncoding encoding) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    // setMimeData below hands this object to the clipboard, which takes ownership, so it is not
    // deleted here.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(CClipPayload::kMimeType),
                  QByteArray(reinterpret_cast<const char*>(payload.data()),
                             static_cast<qsizetype>(payload.size())));
    data->setData(QString::fromLatin1(CClipPayload::kTicksMimeType),
                  QByteArray::number(ticksPerQuarter));
    CClipPayload parsed;
    // A payload that fails to parse is still put on the clipboard, only without the text/plain
    // form.
    if (parsed.Parse(payload))
        data->setText(QString::fromStdString(FormatClipPayloadText(parsed, encoding)));
    clipboard->setMimeData(data);
    return true;
}

bool Get(std::vector<uint8_t>& payload, uint16_t& ticksPerQuarter) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    const QString type = QString::fromLatin1(CClipPayload::kMimeType);
    if (!data || !data->hasFormat(type))
        return false;
    const QByteArray bytes = data->data(type);
    payload.assign(bytes.begin(), bytes.end());
    bool ok = false;
    const uint ticks = data->data(QString::fromLatin1(CClipPayload::kTicksMimeType)).toUInt(&ok);
    // A missing or non-numeric ticks entry, or one above 65535, gives 0 rather than failing; only
    // the payload type decides the result.
    ticksPerQuarter = ok && ticks <= 0xFFFF ? static_cast<uint16_t>(ticks) : 0;
    return true;
}

bool HasData() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasFormat(QString::fromLatin1(CClipPayload::kMimeType));
}

} // namespace ZavClipboard
