/*
 * Implements event defaults, data access for F0/F7/FF events, bend and tempo conversions, names,
 * and the 12-byte image. The data of F0/F7/FF events is either inline in value (at most four
 * bytes, with kInlineData set) or in a pool entry whose index is in value. data2 holds the byte
 * count or kPooled. Each data accessor first checks for that kind through GetKind(0).
 */
#include "model/CMidiEvent.h"

#include "model/CDataPool.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/EventNames.h"

#include <cstdio>

int CMidiEvent::GetKind(int level) const {
    // A status below 80 hex is returned as is, and channel messages drop their channel. System
    // events get finer with the level: 0 gives F0 for all, 1 separates meta, 2 gives the status,
    // and higher levels give the meta type. For example, FF 51 gives F0, FF, FF and 51.
    if (status < 0x80)
        return status;
    if (status < 0xF0)
        return status & 0xF0;
    switch (level) {
    case 0:
        return 0xF0;
    case 1:
        return status == 0xFF ? 0xFF : 0xF0;
    case 2:
        return status;
    default:
        return status == 0xFF ? data1 : status;
    }
}

void CMidiEvent::Init(int kind, const CSong& song) {
    Init(kind, song.GetTicksPerQuarter());
}

void CMidiEvent::Init(int kind, uint16_t ticksPerQuarter) {
    *this = CMidiEvent{};
    // Kinds below 80 hex name a meta type.
    if (kind < 0x80) {
        status = 0xFF;
        data1 = static_cast<uint8_t>(kind);
        switch (kind) {
        case 0x00:
        case 0x59:
            data2 = 2;
            flags = kInlineData;
            break;
        case 0x20:
        case 0x21:
            data2 = 1;
            flags = kInlineData;
            break;
        case 0x51:
            data2 = 3;
            flags = kInlineData;
            // The bytes are stored in file order, high byte first, in value's low bytes. GetTempo
            // reads them back as 07A120 hex.
            value = 0x07u | (0xA1u << 8) | (0x20u << 16); // 500000 us, 120 BPM
            break;
        default:
            break;
        }
        return;
    }
    status = static_cast<uint8_t>(kind);
    switch (kind & 0xF0) {
    case 0x90:
        data1 = 60;
        data2 = 64;
        // A new note lasts one quarter note.
        value = ticksPerQuarter;
        break;
    case 0xA0:
        data1 = 60;
        data2 = 64;
        break;
    case 0xD0:
        data1 = 64;
        break;
    case 0xE0:
        data2 = 64;
        break;
    default:
        break;
    }
}

std::size_t CMidiEvent::GetDataLength(const CDataPool& pool) const {
    if (GetKind(0) != 0xF0 || data2 == 0)
        return 0;
    if (HasInlineData())
        return data2 > 4 ? 4 : data2;
    // A pooled event with index 0 has no entry and counts as empty.
    return value ? pool.GetLength(value) : 0;
}

bool CMidiEvent::GetData(std::vector<uint8_t>& out, const CDataPool& pool) const {
    out.clear();
    if (GetKind(0) != 0xF0)
        return false;
    if (data2 == 0)
        return true;
    if (HasInlineData()) {
        const int n = data2 > 4 ? 4 : data2;
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    } else if (value != 0) {
        const auto v = pool.View(value);
        out.assign(v.begin(), v.end());
    }
    return true;
}

bool CMidiEvent::GetData(std::vector<uint8_t>& out, const CSong& song) const {
    return GetData(out, song.GetPool());
}

uint8_t CMidiEvent::GetDataByte(std::size_t pos, const CDataPool& pool, uint8_t def) const {
    if (GetKind(0) != 0xF0 || data2 == 0)
        return def;
    if (HasInlineData()) {
        const std::size_t n = data2 > 4 ? 4 : data2;
        return pos < n ? static_cast<uint8_t>(value >> (8 * pos)) : def;
    }
    // A position that does not fit the pool's 32-bit offset gives def.
    if (value == 0 || pos > 0xFFFFFFFFu)
        return def;
    return pool.GetByte(value, static_cast<uint32_t>(pos), def);
}

bool CMidiEvent::SetData(std::span<const uint8_t> bytes, CDataPool& pool) {
    if (GetKind(0) != 0xF0)
        return false;
    const int fixed = GetMetaLength();
    // A meta type with a known fixed length accepts only that length. A negative result, meaning
    // not a meta event or an unknown type, accepts any length.
    if (status == 0xFF && fixed >= 0 && bytes.size() != static_cast<std::size_t>(fixed))
        return false;
    // More than four bytes, or any data for meta type 06, go to the pool.
    const bool pooled = bytes.size() > 4 || IsMeta(0x06);
    uint32_t newIndex = 0;
    // The new entry is added before the old one is removed, so a full pool leaves the event
    // unchanged.
    if (pooled && !bytes.empty()) {
        newIndex = pool.Add(bytes);
        if (newIndex == 0)
            return false;
    }
    // Releases the old storage. Inline data needs only the flag cleared, and a pool entry is
    // removed.
    if (HasInlineData())
        flags &= static_cast<uint8_t>(~kInlineData);
    else if (value != 0)
        pool.Remove(value);
    value = 0;
    if (bytes.empty()) {
        data2 = 0;
    } else if (pooled) {
        data2 = kPooled;
        value = newIndex;
    } else {
        data2 = static_cast<uint8_t>(bytes.size());
        flags |= kInlineData;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    }
    return true;
}

bool CMidiEvent::SetData(std::span<const uint8_t> bytes, CSong& song) {
    return SetData(bytes, song.GetPool());
}

int BendValueToPercent(int value) {
    // Rounds value*200/16384 to the nearest integer and shifts it to the range -100..+100. So 0
    // gives -100, 8192 gives 0, and 16383 gives 100 (1999 + 5 = 2004, then /10 gives 200, then
    // -100).
    return ((value * 2000 / 16384) + 5) / 10 - 100;
}

int BendPercentToValue(int percent) {
    // +100 and above give the 14-bit maximum 16383 instead of 16384. 0 gives 81920 + 5 = 81925,
    // and /10 gives 8192.
    if (percent >= 100)
        return 16383;
    return ((((percent + 100) * 16384) / 20) + 5) / 10;
}

int CMidiEvent::GetBendPercent() const {
    return BendValueToPercent(GetBend());
}

void CMidiEvent::SetBendPercent(int percent) {
    // Only the lower bound is clamped here, because BendPercentToValue caps the top.
    if (percent < -100)
        percent = -100;
    const int v = BendPercentToValue(percent);
    // The 14-bit value splits into the low 7 bits in data1 and the high 7 bits in data2, the
    // inverse of GetBend.
    data1 = static_cast<uint8_t>(v & 0x7F);
    data2 = static_cast<uint8_t>((v >> 7) & 0x7F);
}

uint32_t CMidiEvent::GetTempo(bool bpm) const {
    if (!IsMeta(0x51) || !HasInlineData())
        return 0;
    // The three big-endian tempo bytes sit in value's low bytes, so this swaps bytes 0 and 2.
    const uint32_t us = ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
    if (!bpm)
        return us;
    // For example, 500000 microseconds gives 120.
    return us == 0 ? 0 : 60000000u / us;
}

const char* CMidiEvent::GetKindName() const {
    return EventNames::StatusName(status);
}

const char* CMidiEvent::GetControllerName() const {
    return EventNames::ControllerName(data1);
}

const char* CMidiEvent::GetProgramName() const {
    return EventNames::ProgramName(data1);
}

const char* CMidiEvent::GetMetaName() const {
    if (!IsMeta())
        return nullptr;
    const auto* m = EventNames::FindMeta(data1);
    return m ? m->name : nullptr;
}

int CMidiEvent::GetMetaLength() const {
    // Returns -3 for a non-meta event and -2 for an unknown meta type; otherwise the length from
    // the table.
    if (!IsMeta())
        return -3;
    const auto* m = EventNames::FindMeta(data1);
    return m ? m->length : -2;
}

std::string CMidiEvent::FormatNote(const CTrack* track) const {
    // The key shift changes the printed name and octave. The note number and velocity are printed
    // from the raw bytes.
    const int n = data1 + (track ? track->GetKeyShift() : 0);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%-2d%3d %3d", EventNames::NoteName(n + 36), n / 12 - 1, data1,
                  data2);
    return buf;
}

void CMidiEvent::ToBytes(uint8_t* out) const {
    // Little-endian, in field order, so the image does not depend on the host's layout.
    out[0] = static_cast<uint8_t>(time);
    out[1] = static_cast<uint8_t>(time >> 8);
    out[2] = static_cast<uint8_t>(time >> 16);
    out[3] = static_cast<uint8_t>(time >> 24);
    out[4] = status;
    out[5] = data1;
    out[6] = data2;
    out[7] = flags;
    out[8] = static_cast<uint8_t>(value);
    out[9] = static_cast<uint8_t>(value >> 8);
    out[10] = static_cast<uint8_t>(value >> 16);
    out[11] = static_cast<uint8_t>(value >> 24);
}

CMidiEvent CMidiEvent::FromBytes(const uint8_t* in) {
    CMidiEvent e;
    // in[3] is widened to uint32_t before the shift by 24, so its top bit cannot overflow int.
    e.time = in[0] | (in[1] << 8) | (in[2] << 16) | (static_cast<uint32_t>(in[3]) << 24);
    e.status = in[4];
    e.data1 = in[5];
    e.data2 = in[6];
    e.flags = in[7];
    e.value = in[8] | (in[9] << 8) | (in[10] << 16) | (static_cast<uint32_t>(in[11]) << 24);
    return e;
}
