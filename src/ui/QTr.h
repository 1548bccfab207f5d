#pragma once

#include <QCoreApplication>
#include <QString>

// A text of the windows, written in Japanese and translated by the editor's
// translator (zav_en.qm) when the interface is English. `context` groups
// the texts of one class or file.
inline QString QTr(const char* context, const char* source) {
    return QCoreApplication::translate(context, source);
}
