#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

class CDataPool;
class CSong;
class CTrack;

// One event of a song, whatever its kind. Notes are single events whose `value`
// is the duration; note-offs are made from it by the merger.
// The 12-byte image (see ToBytes) is what track files and the clipboard carry.
struct CMidiEvent {
    uint32_t time = 0;  // absolute, in ticks
    uint8_t status = 0; // 80..EF channel message, F0/F7 system exclusive, FF meta
    uint8_t data1 = 0;
    uint8_t data2 = 0; // F0/F7/FF: 0 no data, 1..4 inline count, 255 pooled
    uint8_t flags = 0;
    uint32_t value = 0; // note-on: duration in ticks; F0/F7/FF: inline bytes or pool index

    static constexpr uint8_t kInlineData = 0x40;
    static constexpr uint8_t kOwnChannel = 0x80;
    static constexpr uint8_t kPooled = 255;
    static constexpr std::size_t kImageSize = 12;

    // Kind at detail level 0..3 (see GetKind in the .cpp).
    int GetKind(int level = 0) const;

    bool IsChannelMessage() const { return status >= 0x80 && status < 0xF0; }
    bool IsMeta() const { return status == 0xFF; }
    bool IsMeta(uint8_t type) const { return status == 0xFF && data1 == type; }
    bool HasInlineData() const { return (flags & kInlineData) != 0; }
    bool HasOwnChannel() const { return (flags & kOwnChannel) != 0; }
    // True when the data bytes live in a pool entry that this event owns.
    bool HasPoolData() const { return GetKind(0) == 0xF0 && !HasInlineData() && value != 0; }
    uint8_t GetChannel() const { return status & 0x0F; }

    // Resets the event to the defaults of a kind; `time` becomes 0.
    void Init(int kind, const CSong& song);
    void Init(int kind, uint16_t ticksPerQuarter);

    // Data bytes of an F0/F7/FF event. GetData is false for other kinds.
    bool GetData(std::vector<uint8_t>& out, const CDataPool& pool) const;
    bool GetData(std::vector<uint8_t>& out, const CSong& song) const;
    std::size_t GetDataLength(const CDataPool& pool) const;
    // Byte `pos` of the data, or `def` when there is no such byte.
    uint8_t GetDataByte(std::size_t pos, const CDataPool& pool, uint8_t def = 0) const;
    // Replaces the data bytes. False (event unchanged) for other kinds, for a
    // fixed-length meta type given another length, or when the pool is full.
    bool SetData(std::span<const uint8_t> bytes, CDataPool& pool);
    bool SetData(std::span<const uint8_t> bytes, CSong& song);

    int GetBend() const { return data1 + 128 * data2; }
    int GetBendPercent() const;
    void SetBendPercent(int percent);
    // Tempo meta only: microseconds per quarter, or beats per minute (truncated;
    // 0 for a tempo of 0 microseconds).
    uint32_t GetTempo(bool bpm) const;

    const char* GetKindName() const;
    const char* GetControllerName() const; // nullptr when not in the table
    const char* GetProgramName() const;    // 15 characters
    const char* GetMetaName() const;       // nullptr when unknown
    int GetMetaLength() const;
    // The 11-character note text; the track's key shift moves the name only.
    std::string FormatNote(const CTrack* track = nullptr) const;

    void ToBytes(uint8_t* out) const;
    static CMidiEvent FromBytes(const uint8_t* in);
};

static_assert(sizeof(CMidiEvent) == CMidiEvent::kImageSize);
static_assert(std::is_standard_layout_v<CMidiEvent>);
static_assert(std::is_trivially_copyable_v<CMidiEvent>);

// Bend conversions shared with the bend tools.
int BendValueToPercent(int value);
int BendPercentToValue(int percent); // callers pass -100..+100
inline int BendSignedToValue(int signedBend) {
    return signedBend + 8192;
}
inline int BendValueToSigned(int value) {
    return value - 8192;
}
