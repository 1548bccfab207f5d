#pragma once

#include "util/Tr.h"

#include <span>

// The English texts of translations/zav_en.ts, for SetTrTable.
std::span<const TrEntry> GetEnglishTrTable();
