#pragma once

#include "model/CMidiEvent.h"
#include "smf/CSmfByteReader.h"
#include "smf/CSmfLoadLog.h"
#include "smf/SmfProblem.h"
#include "util/CTextEncodingDetector.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CByteSink;
class CByteSource;
class CSong;
class CTrack;

// Reads a Standard MIDI File into a song. SmfFile::Read wraps this for a
// path or a buffer; use the class directly to keep the reader's state.
//
//   CFileByteSource src;  src.Open(path);      // or CMemoryByteSource
//   CSmfReader reader(src, song);
//   reader.OpenLog(logPath);                   // optional load log
//   if (!reader.Read()) show(reader.GetFatalProblem()->Format());
//
// The header sets the song's format and ticks per quarter note; each track
// chunk becomes one or more tracks (format 0 is split by port and channel);
// note-offs are folded into the durations of their notes; time signatures go
// into the song's map; names, ports, copyright and the program's own
// parameter texts become track and song settings. Text bytes are kept as
// they are; the song's text encoding is found from all of them
// (CTextEncodingDetector) unless one is given. Problems are collected as
// SmfProblem values (never shown or printed here); the first fatal one stops
// the read.
//
// The source and the song must outlive the reader; the reader changes the
// song only inside Read. Memory: one track chunk's events at a time (all of
// them for format 0), plus the song's data pool. UI thread only.
class CSmfReader {
public:
    // Called about every 64 KiB read with the bytes read so far and the file
    // size; returning false stops the read (fatal problem 1009).
    using Progress = std::function<bool(uint64_t done, uint64_t total)>;

    // At most this many problems are kept; later ones are only counted.
    static constexpr std::size_t kMaxKeptProblems = 1000;

    CSmfReader(CByteSource& source, CSong& song);
    // Closes the log and removes the scratch error file.
    ~CSmfReader();
    CSmfReader(const CSmfReader&) = delete;
    CSmfReader& operator=(const CSmfReader&) = delete;

    // Opens the load log (created or emptied, so never the file being read).
    // False, with the system's reason in `error`, when it cannot; the file
    // is read all the same.
    bool OpenLog(const std::filesystem::path& path, std::string* error = nullptr);
    // Logs into a sink the caller owns (e.g. standard output).
    void OpenLog(CByteSink& sink);
    bool IsLogOpen() const { return m_log.IsOpen(); }
    // Closes the log now. False when some of it could not be written
    // (GetLogError says why).
    bool CloseLog() { return m_log.Close(); }
    const std::string& GetLogError() const { return m_log.GetError(); }

    void SetProgress(Progress progress) { m_progress = std::move(progress); }
    // The song's text encoding, instead of finding it from the texts.
    void SetTextEncoding(std::optional<TextEncoding> encoding) { m_forcedEncoding = encoding; }

    // Clears the song and reads the file into it, with its text encoding.
    // False on a fatal problem; the song then holds what was read so far
    // (callers usually replace it by a new song).
    bool Read();

    const std::vector<SmfProblem>& GetProblems() const { return m_problems; }
    // All problems met, kept or not.
    std::size_t GetProblemCount() const { return m_problemCount; }
    // Code of the first problem: the first fatal one, otherwise the first
    // warning; 0 when there was none.
    uint16_t GetFirstProblemCode() const { return m_firstCode; }
    // The fatal problem that stopped the read; nullptr after a success.
    const SmfProblem* GetFatalProblem() const;

private:
    // The last note-on of a channel and note: its index + 1 (0 = none), and
    // whether it still waits for its end (a note of length 0 has ended too).
    struct NoteSlot {
        uint32_t index = 0;
        bool open = false;
    };
    // A track being filled, with the last note-on of each channel and note so
    // that note-offs find it in O(1).
    struct Target {
        CTrack* track = nullptr;
        bool conductor = false; // track 0 of the song
        std::vector<NoteSlot> lastNoteOn;
    };
    struct Key {
        int8_t port; // signed, so that "no port" (80 hex) sorts first
        uint8_t channel;
        auto operator<=>(const Key&) const = default;
    };

    bool Report(uint16_t code, std::string detail = {});
    bool Fail(CSmfByteReader::Status status, const char* what);
    bool U8(uint8_t& v, const char* what);
    bool U16(uint16_t& v, const char* what);
    bool U32(uint32_t& v, const char* what);
    bool VarLen(uint32_t& v, const char* what);
    bool Begin(uint64_t length, const char* what);

    bool ReadHeader();
    bool StartTrackChunk();
    bool EndTrackChunk(bool saveFailed);
    bool ReadEvent();
    bool StoreEvent(Target& target);
    bool StoreMeta(Target& target);
    bool PoolData(uint32_t& index);
    void ChooseChannel(CTrack* track);
    bool SaveAndClose(CTrack* track, bool markers);
    void CloseOpenTracks();
    bool ReadMultiChunk();
    bool ReadSingleChunk();
    bool RebuildSummaries();
    bool ReadChunkEvents(const std::function<Target&()>& targetFor);
    bool CheckProgress();

    CSmfByteReader m_in;
    CSong& m_song;
    uint16_t m_trackCount = 0;
    int m_chunk = -1; // number of the track chunk being read
    bool m_singleChunk = false;
    CMidiEvent m_event;          // running time and status carry over
    std::vector<uint8_t> m_data; // data bytes of the current F0..FF event
    bool m_endOfTrack = false;
    bool m_mapChangedLate = false; // a time signature came after earlier tracks were summed up
    int m_saveErrno = 0;           // why the last track file could not be written
    std::array<uint32_t, 16> m_channelCount{};
    uint64_t m_nextProgress = 0;
    Progress m_progress;

    std::vector<SmfProblem> m_problems;
    std::size_t m_problemCount = 0;
    uint16_t m_firstCode = 0;
    int m_fatalIndex = -1;

    std::optional<TextEncoding> m_forcedEncoding;
    CTextEncodingDetector m_detector;

    CSmfLoadLog m_log;
    std::filesystem::path m_errPath;
    std::FILE* m_errFile = nullptr;
};
