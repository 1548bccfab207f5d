#pragma once

#include "smf/CFileByteSink.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CByteSink;
class CSong;
class CTrack;
struct CMidiEvent;

// Writes a song as a Standard MIDI File into a byte sink.
//
//   CMemoryByteSink out;            // or a CFileByteSink; see SmfFile::Save
//   CSmfWriter writer(out, song);   //   for saving a file safely
//   if (!writer.Write()) show(writer.GetError());
//
// Format 0 merges all tracks into one chunk; any other format writes one
// chunk per track, the time signatures in the first (a song of a format that
// SMF does not define is written as format 1). Notes become note-on and
// note-on with velocity 0; port, name, copyright and (format 1 with the
// song's parameter flag) play mode and key shift become meta events at the
// start of the chunks, so that CSmfReader restores them. Running status is
// used between channel messages.
//
// Format 0 is written so that the reader splits it into the same tracks again
// (track 0 included) as far as standard events can say it; see "Format 0
// round trips" in docs/ARCHITECTURE.md.
//
// A file holds one sounding note per key: a note struck again while it still
// sounds (same channel and note in a chunk; in format 0 also the same port)
// ends at the re-strike, as every reader pairs the messages. Such a note is
// written shorter than it is in the song; GetShortenedNotes counts them so
// that the caller can tell the user.
//
// A chunk body goes to memory and, past 1 MiB, to a scratch file "ZAV…" in
// the song's temporary directory (removed by the destructor), so memory stays
// bounded for any song. The song and the sink must outlive the writer; the
// writer only reads the song (tracks are opened and closed through guards).
// UI thread only.
class CSmfWriter {
public:
    // Called about every 64 Ki events with the work done and the total, in
    // units of their own (done / total is the fraction); returning false
    // abandons the write.
    using Progress = std::function<bool(uint64_t done, uint64_t total)>;

    CSmfWriter(CByteSink& output, CSong& song);
    ~CSmfWriter();
    CSmfWriter(const CSmfWriter&) = delete;
    CSmfWriter& operator=(const CSmfWriter&) = delete;

    void SetProgress(Progress progress) { m_progress = std::move(progress); }

    // Writes the header and all chunks. False when anything failed; the
    // output then holds what was written before the failure.
    bool Write();
    // What failed and the system's reason, in Japanese; empty after success.
    const std::string& GetError() const { return m_error; }
    // Notes that the last Write ended early because their key was struck
    // again while they sounded.
    uint64_t GetShortenedNotes() const { return m_shortened; }
    // Notes of velocity 0 written: they read back as nothing (the caller
    // tells the user).
    uint64_t GetSilentNotes() const { return m_silent; }

private:
    bool WriteChunk(std::span<CTrack* const> tracks, bool timeSigs, CTrack* chunkTrack,
                    bool firstChunk);
    // Format 0: whether any event goes to a port (a track's own port or a
    // Port Change inside a track).
    bool UsesPorts();
    // Format 0: the names of tracks 1 … n, each after its port and channel.
    bool WriteTrackNames();
    bool FinishChunk();
    bool Output(std::span<const uint8_t> bytes);
    bool Spill();
    bool Fail(std::string what);

    void PutByte(uint8_t b) { m_body.push_back(b); }
    void PutVarLen(uint32_t v);
    bool PutDelta(uint32_t time);
    bool PutMeta(uint32_t time, uint8_t type, std::span<const uint8_t> data);
    bool PutEvent(const CMidiEvent& e);
    bool PortChangeRule(uint8_t port, uint32_t time);
    bool ChannelPrefixRule(const CMidiEvent& e, CTrack* track);

    CByteSink& m_output;
    CSong& m_song;
    uint16_t m_format = 1;    // the format written
    bool m_usesPorts = false; // format 0: some event goes to a port
    std::string m_error;
    uint64_t m_shortened = 0;
    uint64_t m_silent = 0;
    Progress m_progress;
    uint64_t m_done = 0;
    uint64_t m_total = 0;

    // The current chunk.
    std::vector<uint8_t> m_body;
    uint64_t m_spilled = 0; // body bytes already in the scratch file
    uint32_t m_lastTime = 0;
    uint8_t m_lastStatus = 0;
    int m_lastPort = -1;    // -1: no Port Change written yet
    int m_lastChannel = -1; // -1: no Channel Prefix written yet
    std::vector<uint8_t> m_data;

    std::filesystem::path m_scratchPath;
    std::unique_ptr<CFileByteSink> m_scratch;
};
