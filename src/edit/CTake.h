#pragma once

#include "model/CMidiEvent.h"
#include "model/CTrackEdit.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

class CTrack;

// A performance as it is recorded: messages placed at song ticks (the caller
// converts each arrival stamp), notes paired into notes with durations at
// their note-off, real-time and system common messages left out, an optional
// channel filter. What is finished waits in a bounded buffer that goes to a
// scratch file in chunks, so a take of any length holds only a chunk and the
// held notes in memory.
//
// Single-threaded: the owner feeds it on one thread (the UI thread, or the
// recording loop of zavtool).
class CTake {
public:
    static constexpr std::size_t kDefaultChunkEvents = 1 << 16;

    // `scratchDir`: where the chunk file goes (the song's work folder);
    // `channel`: 0..15 to take that channel's messages only, -1 for all.
    explicit CTake(std::filesystem::path scratchDir, int channel = -1,
                   std::size_t chunkEvents = kDefaultChunkEvents);
    ~CTake(); // removes the chunk file
    CTake(const CTake&) = delete;
    CTake& operator=(const CTake&) = delete;

    // A short message packed as CMidiOutDev::ShortMsg (status in the low byte).
    void AddShort(uint32_t message, uint32_t tick);
    // A system exclusive message from F0 to F7 (other long messages are dropped).
    void AddLong(std::span<const uint8_t> bytes, uint32_t tick);
    // Ends the notes still held at `tick`; messages after it are ignored.
    void Finish(uint32_t tick);
    bool IsFinished() const { return m_finished; }

    // Events taken so far (a note counts when it has ended).
    uint64_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0 && m_heldCount == 0; }
    int GetHeldCount() const { return m_heldCount; }
    // The earliest and latest tick of a taken event (of a note's start and end).
    uint32_t GetFirstTick() const { return m_firstTick; }
    uint32_t GetLastTick() const { return m_lastTick; }
    // Chunks written to the scratch file; when the file could not be
    // written, chunks stay in memory (nothing is lost) and this says why.
    std::size_t GetSpilledChunks() const { return m_spilled; }
    const std::string& GetSpillError() const { return m_spillError; }

    // Every taken event in time order (equal ticks: in order of arrival, a
    // note by its note-on), with the data of system exclusive events listed
    // as new data. False with the reason when the scratch file cannot be read.
    bool Collect(std::vector<CMidiEvent>& events, std::vector<CTrackEdit::NewData>& newData,
                 std::vector<uint8_t>& dataBytes, std::string& error) const;

private:
    struct Held {
        uint32_t tick = 0;
        uint64_t order = 0;
        uint8_t velocity = 0;
        bool on = false;
    };
    struct Chunk {
        std::vector<CMidiEvent> events; // a long event's `value`: offset into `bytes`
        std::vector<uint64_t> order;
        std::vector<uint32_t> lengths; // per event: its data length (long events), else 0
        std::vector<uint8_t> bytes;
    };
    void Push(const CMidiEvent& e, uint64_t order, std::span<const uint8_t> data = {});
    void Spill();
    void EndNote(uint8_t channel, uint8_t note, uint32_t tick);

    std::filesystem::path m_dir;
    std::filesystem::path m_file;
    std::FILE* m_spill = nullptr;
    int m_channel = -1;
    std::size_t m_chunkEvents;
    Chunk m_chunk;
    std::vector<Chunk> m_unspilled; // kept in memory after a failed write
    std::size_t m_spilled = 0;
    std::string m_spillError;
    std::array<std::array<Held, 128>, 16> m_held{};
    int m_heldCount = 0;
    uint64_t m_order = 0;
    uint64_t m_count = 0;
    uint32_t m_firstTick = UINT32_MAX;
    uint32_t m_lastTick = 0;
    bool m_finished = false;
};

// How a take goes into its track.
enum class TakeMode {
    kMerge,   // "追加": beside what is there
    kReplace, // "置換": channel and system exclusive events of the recorded span go first
};

// The edit that puts `take` into `track`: the take's events among the track's
// (at equal ticks after those already there); with kReplace the track's
// channel and system exclusive events in [from, to) (the recorded span) are
// removed first, meta events (tempo, time signatures, texts) stay. The end
// grows to the last note's end when needed. False when the take is empty (no
// edit) or cannot be read (`error` says why).
bool MakeTakeEdit(const CTrack& track, const CTake& take, TakeMode mode, uint32_t from, uint32_t to,
                  CTrackEdit& edit, std::string& error);
