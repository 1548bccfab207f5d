#pragma once

#include <cstdint>
#include <string>

// One problem that the SMF reader met. The codes are the reader's own
// (hexadecimal, as the scratch error file writes them): 1xxx codes are fatal
// and stop the read, 2xxx codes are warnings and never stop it.
struct SmfProblem {
    enum Code : uint16_t {
        // Fatal.
        kTruncated = 0x1002,     // a segment runs past the end; the file cannot be read
        kChunkMismatch = 0x1003, // a chunk's length and its events disagree; track file unwritable
        kNoRunningStatus = 0x1004,    // a data byte where no running status applies
        kVarLenTooLong = 0x1005,      // a variable-length quantity of more than four bytes
        kTimeOverflow = 0x1006,       // the running time would pass 2^32 - 1 ticks
        kZeroDivision = 0x1007,       // a division word of 0
        kOutOfMemory = 0x1008,        // the song cannot hold more data
        kCancelled = 0x1009,          // the caller stopped the read
        kWorkFileUnwritable = 0x100A, // a track's work file cannot be written (disk full…)
        kCannotOpen = 0x100B,         // the file cannot be opened (missing, a folder, no access)
        // Warnings.
        kNoHeaderTag = 0x2001,   // the file does not start with "MThd"
        kMalformed = 0x2002,     // odd header or malformed meta event
        kUnknownChunk = 0x2003,  // a chunk that is not "MTrk" was skipped
        kTrailingBytes = 0x2004, // bytes after the last chunk were ignored
        kZeroNumerator = 0x2005, // a time signature of no beats was dropped
        kSmpteDivision = 0x2006, // a time-code division was taken as ticks per quarter note
        kUnknownFormat = 0x2007, // a format other than 0, 1, 2 was read as format 1
    };

    uint16_t code = 0;
    uint64_t offset = 0; // file position of the next byte when it was found
    int track = -1;      // track chunk number from 0; -1 for the header or between chunks
    std::string detail;  // what exactly, in Japanese (UTF-8); may be empty

    bool IsFatal() const { return IsFatalCode(code); }
    static bool IsFatalCode(uint16_t code) { return code < 0x2000; }

    // The code's meaning in Japanese (UTF-8), e.g. for a message box.
    static const char* GetMeaning(uint16_t code);
    const char* GetMeaning() const { return GetMeaning(code); }

    // One line for people: severity, code, meaning, position and detail, e.g.
    // "エラー 1003: …。 (ファイル位置 120, トラック 2) End of Track がありません。"
    std::string Format() const;
};
