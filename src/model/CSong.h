#pragma once

#include "model/CDataPool.h"
#include "model/CTimeSigMap.h"
#include "model/CTrack.h"
#include "util/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

// The whole song a document owns: the tracks (track 0 is the conductor track),
// the data pool their events and names point into, the time signatures, the
// file format, ticks per quarter note, copyright, the encoding its texts are
// shown in and the private temporary directory in which the tracks keep their
// event files.
class CSong {
public:
    // Makes the temporary directory; throws std::runtime_error when it cannot.
    CSong();
    // Clears the song and removes the temporary directory.
    ~CSong();
    CSong(const CSong&) = delete;
    CSong& operator=(const CSong&) = delete;

    // Format 1, 480 ticks per quarter note, 17 tracks: track 0 and tracks 1..16
    // on channels 0..15.
    void New();
    // No tracks, empty pool, default map, format 0, no copyright, parameter flag
    // clear, CP932 texts. Ticks per quarter note stay.
    void Clear();

    std::size_t GetTrackCount() const { return m_tracks.size(); }
    CTrack* GetTrack(std::size_t index) const {
        return index < m_tracks.size() ? m_tracks[index].get() : nullptr;
    }
    int GetTrackIndex(const CTrack* track) const;
    // Inserts a new track before `index`; an index below 0 or at or past the
    // count appends. Returns the new track's index.
    int InsertTrack(int index);
    void DeleteTrack(int index);
    // Moves the track at `from` to just before the track now at `to` (`to` =
    // count: to the end); returns its new index.
    int MoveTrack(int from, int to);

    int32_t GetLastMeasure() const;
    // Track 0 rebuilds its marker list, every other track its measure summary.
    // False if a track could not be read.
    bool RebuildAllCaches();
    // Inserts `count` measures of numerator/2^power at `measure`. False (and
    // nothing changed) when the song would pass the last tick, or when a track
    // could not be read or written.
    // `shiftOut` gets the ticks by which the events from the measure on moved.
    bool InsertMeasures(int32_t measure, int32_t count, uint8_t numerator, uint8_t power,
                        uint32_t* shiftOut = nullptr);
    // Deletes measures first..last (both included). True if a track changed.
    // `ioFailed` is set when a track could not be read or written.
    bool DeleteMeasures(int32_t first, int32_t last, bool* ioFailed = nullptr);

    uint16_t GetFormat() const { return m_format; }
    void SetFormat(uint16_t format) { m_format = format; }
    uint16_t GetTicksPerQuarter() const { return m_timeSigs.GetTicksPerQuarter(); }
    void SetTicksPerQuarter(uint16_t ticks) { m_timeSigs.SetTicksPerQuarter(ticks); }
    uint32_t GetCopyrightIndex() const { return m_copyright; }
    void SetCopyrightIndex(uint32_t index) { m_copyright = index; }
    bool GetParameterFlag() const { return m_parameterFlag; }
    void SetParameterFlag(bool flag) { m_parameterFlag = flag; }
    // How the texts' bytes are shown and typed text is stored; the bytes
    // themselves never change with it, and no file records it.
    TextEncoding GetTextEncoding() const { return m_textEncoding; }
    void SetTextEncoding(TextEncoding encoding) { m_textEncoding = encoding; }

    CDataPool& GetPool() { return m_pool; }
    const CDataPool& GetPool() const { return m_pool; }
    CTimeSigMap& GetTimeSigMap() { return m_timeSigs; }
    const CTimeSigMap& GetTimeSigMap() const { return m_timeSigs; }
    const std::filesystem::path& GetTempDir() const { return m_tempDir; }

private:
    std::vector<std::unique_ptr<CTrack>> m_tracks;
    uint16_t m_format = 0;
    uint32_t m_copyright = 0;
    bool m_parameterFlag = false;
    TextEncoding m_textEncoding = TextEncoding::kCp932;
    CDataPool m_pool{4096, 256};
    CTimeSigMap m_timeSigs;
    std::filesystem::path m_tempDir;
};
