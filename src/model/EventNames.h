#pragma once

#include <cstdint>
#include <span>

// The fixed vocabulary of event texts: status, note, controller, meta, key and
// program names. Plain ASCII, independent of the UI language.
namespace EventNames {

struct MetaInfo {
    uint8_t type;
    int length; // required data length; -1 or -2 for any length
    const char* name;
    const char* tag; // tag of the list row; nullptr where the row shows "META %02x :"
};

const char* StatusName(uint8_t status);     // four characters
const char* NoteName(int pitchClass);       // two characters, pitch class 0..11
const char* ControllerName(int controller); // seven characters, nullptr if none
const char* ProgramName(int program);       // fifteen characters, program 0..127
const MetaInfo* FindMeta(uint8_t type);     // nullptr for a type not in the table
std::span<const MetaInfo> MetaTable();
// Two-character key name for a count of sharps (or flats) 0..7; nullptr outside.
const char* KeyName(int count, bool flats, bool minor);

} // namespace EventNames
