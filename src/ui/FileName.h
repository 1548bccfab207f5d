#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

#include <filesystem>

// File names between Qt and the core. The core keeps a name as the system's
// bytes (std::filesystem::path); Qt decodes bytes that are not valid UTF-8
// into U+FFFD and cannot give them back, so a name is carried as a path and
// turned into a QString only for display. Names that Qt made (file dialogs,
// dropped URLs) go the other way through the file-name codec.
namespace FileName {

inline std::filesystem::path FromQt(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

// A local file URL (drag and drop): its percent-encoded path keeps the bytes
// of a name that is not valid UTF-8.
inline std::filesystem::path FromLocalUrl(const QUrl& url) {
    return std::filesystem::path(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
}

// For display only: undecodable bytes show as U+FFFD.
inline QString ToDisplay(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// Absolute and without "." or "..", like QFileInfo::absoluteFilePath, but on
// the bytes.
inline std::filesystem::path Absolute(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(path, ec);
    return (ec ? path : abs).lexically_normal();
}

} // namespace FileName
