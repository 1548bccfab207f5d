#pragma once

#include "util/TextEncoding.h"

#include <QString>

// What the dialogs call each text encoding.
namespace EncodingNames {

QString Label(TextEncoding encoding);

} // namespace EncodingNames
