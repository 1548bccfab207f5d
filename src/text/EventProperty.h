#pragma once

#include "model/CMidiEvent.h"

#include <string>

class CSong;

// The multi-line property text of one event (lines end with CR LF), as the
// event property box shows it. Texts from the file are decoded to UTF-8.
std::string FormatEventProperty(const CSong& song, const CMidiEvent& event);
