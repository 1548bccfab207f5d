/*
 * Presents one track's events as the lines of an editable list. An event filter chooses which
 * events get a line, and m_lines maps each line to its event index in ascending order; the end
 * line after them stands for the track end. Each line's event kind picks a Slots array of field
 * ids, and kFieldTable gives each field's column, width and accepted characters, so cursor
 * positions and typed text resolve to one field. Commit, Step and the entry methods build the new
 * events, send every change through ITrackEdits, then rebuild or partly reindex m_lines and return
 * the line to show next.
 */
#include "edit/CMTrkList.h"

#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/ITrackEdits.h"
#include "text/ListHelpers.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

namespace {

// Largest tick a time or duration may take; parsing and stepping refuse results above it rather
// than let them wrap.
constexpr uint32_t kLastTick = 0xFFFFFFFFu;
constexpr const char* kDigits = "0123456789";
constexpr const char* kSignedDigits = "0123456789-";

// Fields that share a column (note name, controller, program, bend value and key sharps all start
// at 21) never occur together in one Slots array, so a column names one field per line.
constexpr CMTrkList::FieldInfo kFieldTable[CMTrkList::kFieldCount] = {
    {0, 12, "0123456789/ "},               // time
    {13, 2, kDigits},                      // channel
    {21, 4, "0123456789-#ABCDEFGabcdefg"}, // note name
    {25, 3, kDigits},                      // number
    {29, 3, kDigits},                      // first byte
    {33, 8, "0123456789/ "},               // duration
    {21, 3, kDigits},                      // controller
    {33, 3, kDigits},                      // value
    {21, 3, kDigits},                      // program
    {21, 5, kSignedDigits},                // bend value
    {28, 4, kSignedDigits},                // bend percent
    {29, 3, kDigits},                      // second byte
    {23, 3, kDigits},                      // tempo
    {21, 2, kSignedDigits},                // key sharps/flats
    {29, 1, kSignedDigits},                // key mode
    {23, 3, kDigits},                      // port
};

using F = CMTrkList::Field;
// Each Slots array lists the cursor stops left to right. A field repeated in neighbouring slots is
// a single stop to NextSlot and PrevSlot, so a program line has three stops: time, channel and
// program.
constexpr CMTrkList::Slots kNoteSlots{F::kTime,   F::kChannel,    F::kNoteName,
                                      F::kNumber, F::kSecondByte, F::kDuration};
constexpr CMTrkList::Slots kKeyPressureSlots{F::kTime,   F::kChannel,    F::kNumber,
                                             F::kNumber, F::kSecondByte, F::kSecondByte};
constexpr CMTrkList::Slots kCtrlSlots{F::kTime,       F::kChannel, F::kController,
                                      F::kController, F::kValue,   F::kValue};
constexpr CMTrkList::Slots kProgramSlots{F::kTime,    F::kChannel, F::kProgram,
                                         F::kProgram, F::kProgram, F::kProgram};
constexpr CMTrkList::Slots kChPressureSlots{F::kTime,      F::kChannel,   F::kFirstByte,
                                            F::kFirstByte, F::kFirstByte, F::kFirstByte};
constexpr CMTrkList::Slots kBendSlots{F::kTime,      F::kChannel,     F::kBendValue,
                                      F::kBendValue, F::kBendPercent, F::kBendPercent};
// Port, tempo and key lines carry no channel, so their second slot repeats the time field.
constexpr CMTrkList::Slots kPortSlots{F::kTime, F::kTime, F::kPort, F::kPort, F::kPort, F::kPort};
constexpr CMTrkList::Slots kTempoSlots{F::kTime,  F::kTime,  F::kTempo,
                                       F::kTempo, F::kTempo, F::kTempo};
constexpr CMTrkList::Slots kKeySlots{F::kTime,    F::kTime,    F::kKeySharps,
                                     F::kKeyMode, F::kKeyMode, F::kKeyMode};
// Value-initialised, so every slot holds field number 0, the first row of kFieldTable (time).
constexpr CMTrkList::Slots kTimeOnly{};

bool IsNote(const CMidiEvent& e) {
    return e.IsChannelMessage() && (e.status & 0xF0) == 0x90;
}

// Data bytes are 7-bit. Clamping in 64 bits lets a typed or stepped value of any int size land at
// 0 or 127 without overflow.
uint8_t ClampByte(int64_t v) {
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 127));
}

} // namespace

// --- Filter ------------------------------------------------------------------------

int32_t EventFilter::BitOf(const CMidiEvent& e) const {
    // Meta and SysEx are told apart by status before the channel kind is looked at.
    if (e.status == 0xFF)
        return kMeta;
    if (e.status == 0xF0 || e.status == 0xF7)
        return kSysEx;
    switch (e.GetKind(0)) {
    case 0xA0:
        return kKeyPressure;
    case 0xB0:
        // Only the filter's chosen controller number gets its own bit; every other control change
        // falls under kCtrlOther.
        return e.data1 == controller ? kCtrlNumber : kCtrlOther;
    case 0xC0:
        return kProgram;
    case 0xD0:
        return kChPressure;
    case 0xE0:
        return kBend;
    // 0x90 and any kind not matched above count as a note.
    default:
        return kNote;
    }
}

// --- Lines ------------------------------------------------------------------------

CMTrkList::CMTrkList(CSong& song, CTrack& track, ITrackEdits& edits)
    : m_song(song), m_track(track), m_edits(edits) {
    // Builds m_lines at once, so the list can be used before any SetFilter call.
    RebuildLineIndex();
}

void CMTrkList::SetFilter(const EventFilter& filter) {
    m_filter = filter;
    RebuildLineIndex();
}

void CMTrkList::RebuildLineIndex() {
    // Line numbers are int, so at most INT_MAX - 1 events get a line, which leaves room for the
    // end line after them.
    const std::size_t count = std::min<std::size_t>(m_track.GetCount(), INT_MAX - 1);
    m_lines.resize(count);
    const CMidiEvent* events = count ? &m_track.GetEvent(0) : nullptr;
    std::size_t n = 0;
    // With every kind shown, the index is the identity and the per-event filter test is skipped.
    if ((m_filter.mask & EventFilter::kAll) == EventFilter::kAll) {
        for (; n < count; ++n)
            m_lines[n] = static_cast<uint32_t>(n);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            if (m_filter.Shows(events[i]))
                m_lines[n++] = static_cast<uint32_t>(i);
    }
    // Shrinks to the lines actually filled. m_lines stays sorted ascending, which LineOfEvent and
    // ReindexRange rely on.
    m_lines.resize(n);
}

std::size_t CMTrkList::GetEventIndex(int line) const {
    if (line < 0)
        line = 0;
    return IsEndLine(line) ? m_track.GetCount() : m_lines[static_cast<std::size_t>(line)];
}

const CMidiEvent& CMTrkList::GetEvent(int line) const {
    // The end line shows the track's end event, not an entry of the event array.
    return IsEndLine(line) ? m_track.GetEnd() : m_track.GetEvent(GetEventIndex(line));
}

// Binary search over the sorted index. It gives the line of the event, or of the next shown event
// when this one is hidden, or m_lines.size() when none follows.
int CMTrkList::LineOfEvent(std::size_t index) const {
    const auto it = std::lower_bound(m_lines.begin(), m_lines.end(), index);
    return static_cast<int>(it - m_lines.begin());
}

int32_t CMTrkList::GetMeasure(int line) const {
    return m_song.GetTimeSigMap().TickToMeasure(GetEvent(line).time).measure;
}

int CMTrkList::FindMeasureLine(int32_t measure) const {
    // Each line's measure, found from its event's tick through the song's time signature map, is
    // the group key handed to ListHelpers::FindGroupStart.
    const auto group = [this](int line) { return static_cast<int64_t>(GetMeasure(line)); };
    return ListHelpers::FindGroupStart(measure, GetLineCount(), group);
}

// After one event moved within [first, last], only the lines of that span change: the shown events
// there are written back in index order, starting at the first line at or after first. This relies
// on the move leaving the number of shown events the same, as a time-only move does; the loop also
// stops at the end of m_lines.
void CMTrkList::ReindexRange(std::size_t first, std::size_t last) {
    auto line = std::lower_bound(m_lines.begin(), m_lines.end(), first);
    for (std::size_t i = first; i <= last && line != m_lines.end(); ++i)
        if (m_filter.Shows(m_track.GetEvent(i)))
            *line++ = static_cast<uint32_t>(i);
}

// --- Fields -----------------------------------------------------------------------

const CMTrkList::FieldInfo& CMTrkList::GetFieldInfo(int field) {
    // Out-of-range field numbers are clamped to the first or last table row instead of reading
    // past the table.
    return kFieldTable[std::clamp(field, 0, kFieldCount - 1)];
}

CMTrkList::Slots CMTrkList::GetSlots(int line) const {
    // The end line edits only its time, which is the track end.
    if (IsEndLine(line))
        return kTimeOnly;
    const CMidiEvent& e = GetEvent(line);
    if (e.IsMeta()) {
        // Meta type 0x21 is the port, 0x51 the tempo and 0x59 the key signature; any other meta
        // has only its time editable.
        switch (e.data1) {
        case 0x21:
            return kPortSlots;
        case 0x51:
            return kTempoSlots;
        case 0x59:
            return kKeySlots;
        default:
            return kTimeOnly;
        }
    }
    if (!e.IsChannelMessage())
        return kTimeOnly;
    switch (e.status & 0xF0) {
    case 0x90:
        return kNoteSlots;
    case 0xA0:
        return kKeyPressureSlots;
    case 0xB0:
        return kCtrlSlots;
    case 0xC0:
        return kProgramSlots;
    case 0xD0:
        return kChPressureSlots;
    case 0xE0:
        return kBendSlots;
    default:
        return kTimeOnly;
    }
}

int CMTrkList::GetField(int line, int slot) const {
    // The slot is clamped into 0..kSlots-1, so callers may pass a slot just past either end.
    return GetSlots(line)[static_cast<std::size_t>(std::clamp(slot, 0, kSlots - 1))];
}

int CMTrkList::SlotForColumn(int line, int column) const {
    const Slots slots = GetSlots(line);
    // Picks the rightmost slot whose field starts at or left of the column. For example, on a note
    // line column 30 gives slot 4 (second byte, at 29). A column left of slot 1's field gives slot
    // 0.
    for (int s = kSlots - 1; s >= 1; --s)
        if (kFieldTable[slots[static_cast<std::size_t>(s)]].column <= column)
            return s;
    return 0;
}

// Moves to the first later slot that holds a different field, skipping repeats; kSlots means past
// the last field. On a program line, from slot 2 every later slot is program, so kSlots comes
// back.
int CMTrkList::NextSlot(int line, int slot) const {
    const Slots slots = GetSlots(line);
    const int current = slots[static_cast<std::size_t>(std::clamp(slot, 0, kSlots - 1))];
    for (int s = slot + 1; s < kSlots; ++s)
        if (slots[static_cast<std::size_t>(s)] != current)
            return s;
    return kSlots;
}

// Mirror of NextSlot; -1 means before the first field.
int CMTrkList::PrevSlot(int line, int slot) const {
    const Slots slots = GetSlots(line);
    const int current = slots[static_cast<std::size_t>(std::clamp(slot, 0, kSlots - 1))];
    for (int s = slot - 1; s >= 0; --s)
        if (slots[static_cast<std::size_t>(s)] != current)
            return s;
    return -1;
}

// --- Parsing ------------------------------------------------------------------------

bool CMTrkList::ParseNoteName(std::string_view text, int current, int keyShift, int& note) {
    // Starts from the note as shown (stored number plus the track's key shift), so any part the
    // text leaves out keeps its current value. Digits replace the octave, and a letter (plus one
    // for #) replaces the pitch class. Shown note 60 is octave 4, class 0, so with no shift "E"
    // gives 4*12+4+12 = 64.
    const int shown = current + keyShift;
    // Floor division: a shown number below 0 still names octave and class.
    int octave = (shown >= 0 ? shown / 12 : (shown - 11) / 12) - 1;
    // For example, shown -1 gives octave (-12)/12-1 = -2 and pitch -1+12 = 11.
    int pitch = shown - (octave + 1) * 12;
    bool minus = false;
    bool digits = false;
    bool sharp = false;
    int letter = -1;
    int number = 0;
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        // A minus anywhere makes the octave negative, but only when digits are present; a minus
        // alone changes nothing.
        if (c == '-') {
            minus = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            // Capping at 1000 keeps number*10 from overflowing on long digit runs; the final clamp
            // to 0..127 handles the rest.
            number = std::min(number * 10 + (c - '0'), 1000);
        } else if (c == '#') {
            sharp = true;
        } else if (c == ' ') {
            continue;
        } else {
            static constexpr char kLetters[] = "CDEFGAB";
            static constexpr int kClasses[] = {0, 2, 4, 5, 7, 9, 11};
            const char* at = std::find(kLetters, kLetters + 7, c);
            // Any other character rejects the whole text. Among letters the last one wins, and a #
            // anywhere raises it.
            if (at == kLetters + 7)
                return false;
            letter = kClasses[at - kLetters];
        }
    }
    if (digits)
        octave = minus ? -number : number;
    if (letter >= 0)
        pitch = letter + (sharp ? 1 : 0);
    // The key shift is taken off again, so the stored number is the shown note minus the shift.
    note = std::clamp(octave * 12 + pitch + 12 - keyShift, 0, 127);
    return true;
}

// Reads "quarters/ticks" right to left: the rightmost field is the tick remainder, and the field
// before a '/' or '|' counts whole quarter notes. A field left out keeps its part of current. At
// 480 ticks per quarter with current 1000 (2/40), "/100" gives 2*480+100 = 1060 and "3/" gives
// 3*480+40 = 1480.
bool CMTrkList::ParseDuration(std::string_view text, uint32_t current, uint16_t ticksPerQuarter,
                              uint32_t& duration) {
    // Zero ticks per quarter is read as 1, so the division and modulo below cannot divide by zero.
    const uint64_t quarter = ticksPerQuarter ? ticksPerQuarter : 1;
    uint64_t values[2] = {current % quarter, current / quarter};
    bool present[2] = {false, false};
    uint64_t parsed[2] = {0, 0};
    int field = 0;
    uint64_t place = 1;
    for (std::size_t i = text.size(); i-- > 0;) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // Zeros add nothing, so leading zeros only advance place, which stops growing past
            // kLastTick; a nonzero digit at such a place is too large and fails.
            if (c != '0') {
                if (place > kLastTick)
                    return false;
                parsed[field] += static_cast<uint64_t>(c - '0') * place;
                if (parsed[field] > kLastTick)
                    return false;
            }
            present[field] = true;
            if (place <= kLastTick)
                place *= 10;
        } else if (c == ' ') {
            continue;
        } else if (c == '/' || c == '|') {
            // A second separator is a third field and fails.
            if (++field > 1)
                return false;
            place = 1;
        } else {
            return false;
        }
    }
    for (int f = 0; f < 2; ++f)
        if (present[f])
            values[f] = parsed[f];
    // The product is at most about 2^32 × 2^16, well inside 64 bits, so the range check that
    // follows is exact.
    const uint64_t result = values[1] * quarter + values[0];
    if (result > kLastTick)
        return false;
    duration = static_cast<uint32_t>(result);
    return true;
}

// --- Editing ------------------------------------------------------------------------

void CMTrkList::ChangeAt(int line, const CMidiEvent& event) {
    // Replaces the event behind the line through ITrackEdits; on the end line the index is the
    // event count.
    m_edits.ChangeEvent(m_track, GetEventIndex(line), event);
}

CMTrkList::Outcome CMTrkList::Commit(int line, int slot, std::string_view text) {
    // Dispatches typed text by the field under the slot: time goes through the time signature map,
    // note name and duration through the parsers above, and anything else as a signed decimal to
    // SetValue. Unparsable text leaves the event as it was.
    const int field = GetField(line, slot);
    const CMidiEvent& e = GetEvent(line);
    switch (field) {
    case kTime: {
        uint32_t time = e.time;
        if (!m_song.GetTimeSigMap().ParseTime(text, time))
            return Unchanged(line);
        return MoveToTime(line, time);
    }
    case kNoteName: {
        int note = 0;
        if (!ParseNoteName(text, e.data1, m_track.GetKeyShift(), note))
            return Unchanged(line);
        // The parsed note goes in as an absolute note number, not a step.
        return SetValue(line, kNumber, note, false);
    }
    case kDuration: {
        uint32_t duration = 0;
        if (!ParseDuration(text, e.value, m_song.GetTicksPerQuarter(), duration))
            return Unchanged(line);
        // An unchanged duration records no edit.
        if (duration == e.value)
            return Unchanged(line);
        CMidiEvent changed = e;
        changed.value = duration;
        ChangeAt(line, changed);
        return Changed(line);
    }
    default: {
        int value = 0;
        if (!ListHelpers::ParseSignedDecimal(text, value))
            return Unchanged(line);
        return SetValue(line, field, value, false);
    }
    }
}

CMTrkList::Outcome CMTrkList::Step(int line, int slot, int delta) {
    // Time and duration are checked against 0..kLastTick here and refused when out of range. Other
    // fields go to SetValue in step mode, which clamps instead. Stepping a note name steps the
    // note number.
    const int field = GetField(line, slot);
    const CMidiEvent& e = GetEvent(line);
    if (field == kTime) {
        const int64_t time = static_cast<int64_t>(e.time) + delta;
        if (time < 0 || time > kLastTick)
            return Unchanged(line);
        return MoveToTime(line, static_cast<uint32_t>(time));
    }
    if (field == kDuration) {
        const int64_t duration = static_cast<int64_t>(e.value) + delta;
        if (duration < 0 || duration > kLastTick)
            return Unchanged(line);
        CMidiEvent changed = e;
        changed.value = static_cast<uint32_t>(duration);
        ChangeAt(line, changed);
        return Changed(line);
    }
    return SetValue(line, field == kNoteName ? kNumber : field, delta, true);
}

CMTrkList::Outcome CMTrkList::SetValue(int line, int field, int value, bool step) {
    // Builds the changed event on a copy. value is absolute, or a delta from the current value
    // when step is true, and each field clamps to its own range.
    if (IsEndLine(line))
        return Unchanged(line);
    const CMidiEvent& old = GetEvent(line);
    CMidiEvent e = old;
    const int64_t v = value;
    auto setData = [&](std::initializer_list<uint8_t> bytes) {
        return e.SetData(std::span<const uint8_t>(bytes.begin(), bytes.size()), m_song.GetPool());
    };
    switch (field) {
    case kChannel: {
        // Channel 0 means the event has no own channel; 1..16 go into the status low nibble as
        // 0..15. Stepping adds the delta to GetChannel() + 1 when the event has its own channel,
        // else to 0. Clearing the flag leaves the nibble as it was.
        const int64_t base = step ? (e.HasOwnChannel() ? e.GetChannel() + 1 : 0) : 0;
        const int64_t channel = std::clamp<int64_t>(base + v, 0, 16);
        if (channel == 0) {
            e.flags &= static_cast<uint8_t>(~CMidiEvent::kOwnChannel);
        } else {
            e.flags |= CMidiEvent::kOwnChannel;
            e.status = static_cast<uint8_t>((e.status & 0xF0) | (channel - 1));
        }
        break;
    }
    case kNumber:
    case kFirstByte:
    case kController:
    case kProgram:
        e.data1 = ClampByte(step ? e.data1 + v : v);
        break;
    case kValue:
    case kSecondByte:
        e.data2 = ClampByte(step ? e.data2 + v : v);
        break;
    case kPort: {
        // The port is the single data byte of the meta event, held in the song's pool.
        const uint8_t port = ClampByte(step ? e.GetDataByte(0, m_song.GetPool()) + v : v);
        if (!setData({port}))
            return Unchanged(line);
        break;
    }
    case kBendValue: {
        // Typed bend values are centred on 0 and stored offset by 8192 as two 7-bit bytes, low
        // first. Typed 100 stores 8292, as data1 0x64 and data2 0x40. A step adds to GetBend()
        // instead.
        const int64_t bend = std::clamp<int64_t>(step ? e.GetBend() + v : v + 8192, 0, 16383);
        e.data1 = static_cast<uint8_t>(bend & 0x7F);
        e.data2 = static_cast<uint8_t>(bend >> 7);
        break;
    }
    case kBendPercent:
        e.SetBendPercent(
            static_cast<int>(std::clamp<int64_t>(step ? e.GetBendPercent() + v : v, -100, 100)));
        break;
    case kTempo: {
        // Tempo is edited in BPM, 5..999, and stored as microseconds per quarter in three
        // big-endian bytes. 120 gives 500000, stored as 0x07, 0xA1, 0x20.
        const int64_t bpm =
            std::clamp<int64_t>(step ? static_cast<int64_t>(e.GetTempo(true)) + v : v, 5, 999);
        const uint32_t us = 60000000u / static_cast<uint32_t>(bpm);
        if (!setData({static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8),
                      static_cast<uint8_t>(us)}))
            return Unchanged(line);
        break;
    }
    case kKeySharps: {
        const int stored = e.GetDataByte(0, m_song.GetPool());
        // The sharps/flats count is signed but stored as a byte, so stored values above 10 are
        // read as negative; 253 reads -3. The mode byte is written back unchanged.
        const int current = stored > 10 ? stored - 256 : stored;
        const int64_t sf = std::clamp<int64_t>(step ? current + v : v, -7, 7);
        if (!setData({static_cast<uint8_t>(sf), e.GetDataByte(1, m_song.GetPool())}))
            return Unchanged(line);
        break;
    }
    case kKeyMode: {
        // Mode is clamped to 0 or 1; the sharps/flats byte is kept.
        const int64_t mode =
            std::clamp<int64_t>(step ? e.GetDataByte(1, m_song.GetPool()) + v : v, 0, 1);
        if (!setData({e.GetDataByte(0, m_song.GetPool()), static_cast<uint8_t>(mode)}))
            return Unchanged(line);
        break;
    }
    default:
        return Unchanged(line);
    }
    // A byte-wise compare of the whole event, so an edit that clamps back to the old value records
    // nothing.
    if (std::memcmp(&e, &old, sizeof e) == 0)
        return Unchanged(line);
    const uint8_t oldController = old.data1;
    ChangeAt(line, e);
    // When the filter shows only one controller number, moving a controller into or out of that
    // number shows or hides the line. The index is then rebuilt, and the returned line is kept
    // within the new end line.
    if (field == kController && !m_filter.ShowsAllControllers() &&
        (oldController == m_filter.controller || e.data1 == m_filter.controller)) {
        RebuildLineIndex();
        return Changed(std::min(line, GetEndLine()), true);
    }
    return Changed(line);
}

CMTrkList::Outcome CMTrkList::MoveToTime(int line, uint32_t time) {
    // On the end line the time is the track end. It is never set before the last event, and it
    // changes through an empty ReplaceRange at the event count.
    if (IsEndLine(line)) {
        const std::size_t count = m_track.GetCount();
        if (count > 0)
            time = std::max(time, m_track.GetEvent(count - 1).time);
        if (time == m_track.GetEndTime())
            return Unchanged(line);
        m_edits.ReplaceRange(m_track, count, 0, {}, time);
        return Changed(line);
    }
    const std::size_t from = GetEventIndex(line);
    const CMidiEvent& old = m_track.GetEvent(from);
    if (old.time == time)
        return Unchanged(line);
    CMidiEvent e = old;
    e.time = time;
    const CEventArray& events = m_track.GetEvents();
    std::size_t to = from;
    if (time > old.time)
        to = events.LowerBound(time) - 1; // first among the events of that time
    else
        to = events.UpperBound(time); // last among them
    m_edits.MoveEvent(m_track, from, to, e);
    // Only the span between the old and new index is reindexed, and the returned line follows the
    // event to its new place.
    if (to == from)
        return Changed(line);
    ReindexRange(std::min(from, to), std::max(from, to));
    return Changed(LineOfEvent(to), true);
}

CMTrkList::Outcome CMTrkList::Insert(int line) {
    // On the end line a default note is appended at the old end, and the end moves one quarter
    // note later, capped at kLastTick. Elsewhere a channel event is duplicated in front of itself;
    // other kinds are refused.
    if (IsEndLine(line)) {
        CMidiEvent note;
        note.Init(0x90, m_song);
        note.time = m_track.GetEndTime();
        const uint64_t end = static_cast<uint64_t>(note.time) + m_song.GetTicksPerQuarter();
        const CMidiEvent one[] = {note};
        m_edits.ReplaceRange(m_track, m_track.GetCount(), 0, one,
                             static_cast<uint32_t>(std::min<uint64_t>(end, kLastTick)));
        RebuildLineIndex();
        return Changed(line, true);
    }
    const CMidiEvent& e = GetEvent(line);
    if (!e.IsChannelMessage())
        return Unchanged(line);
    // Copied first, since the insert may move the storage that e refers to.
    const CMidiEvent copy = e;
    m_edits.InsertEvent(m_track, GetEventIndex(line), copy);
    RebuildLineIndex();
    return Changed(line, true);
}

CMTrkList::Outcome CMTrkList::Delete(int line) {
    if (IsEndLine(line))
        return Unchanged(line);
    m_edits.DeleteEvent(m_track, GetEventIndex(line));
    RebuildLineIndex();
    return Changed(std::min(line, GetEndLine()), true);
}

CMTrkList::Outcome CMTrkList::InsertKind(int line, int kind, std::span<const uint8_t> data,
                                         bool withData) {
    CMidiEvent e = GetEvent(line);
    // The line's event keeps its fields only when it is a channel event of the same kind;
    // otherwise Init resets it, keeping just the line's time. The new event goes in front of the
    // line's event, or at the track end on the end line.
    const bool channelKind = kind >= 0x80 && kind < 0xF0;
    if (!channelKind || !e.IsChannelMessage() || (e.status & 0xF0) != (kind & 0xF0)) {
        const uint32_t time = e.time;
        e.Init(kind, m_song);
        e.time = time;
    }
    // When the data is refused, nothing is inserted.
    if (withData && !e.SetData(data, m_song.GetPool()))
        return Unchanged(line);
    const std::size_t at = GetEventIndex(line);
    m_edits.InsertEvent(m_track, at, e);
    RebuildLineIndex();
    return Changed(LineOfEvent(at), true);
}

bool CMTrkList::SetData(int line, std::span<const uint8_t> data) {
    if (IsEndLine(line))
        return false;
    CMidiEvent e = GetEvent(line);
    // Only events of kind 0xF0 take raw data here.
    if (e.GetKind(0) != 0xF0)
        return false;
    // The copy takes the new data and frees the old entry; the track gets it
    // at once, so no record names a freed entry for longer than this call.
    if (!e.SetData(data, m_song.GetPool()))
        return false;
    ChangeAt(line, e);
    return true;
}

CMTrkList::Outcome CMTrkList::StepEntry(int line, int number, uint32_t step, uint32_t duration) {
    // The key number only picks the modifier, from number / 24; keys outside 0..71 are refused,
    // and so is all entry while notes are filtered out.
    if ((m_filter.mask & EventFilter::kNote) == 0 || number < 0 || number >= 72)
        return Unchanged(line);
    const int modifier = number / 24; // 0 none, 1 Shift, 2 Ctrl
    const std::size_t count = m_track.GetCount();
    // Ctrl sets the duration of the note on the line and moves to the next line, without touching
    // times.
    if (modifier == 2) {
        if (IsEndLine(line) || !IsNote(GetEvent(line)))
            return Unchanged(line);
        CMidiEvent e = GetEvent(line);
        e.value = duration;
        ChangeAt(line, e);
        return Changed(std::min(line + 1, GetEndLine()));
    }
    // On the end line only plain entry works: a note with the duration is appended at the end, and
    // the end moves on by step.
    if (IsEndLine(line)) {
        if (modifier != 0)
            return Unchanged(line);
        CMidiEvent note;
        note.Init(0x90, m_song);
        note.time = m_track.GetEndTime();
        note.value = duration;
        const uint64_t end = static_cast<uint64_t>(note.time) + step;
        if (end > kLastTick)
            return Unchanged(line);
        const CMidiEvent one[] = {note};
        m_edits.ReplaceRange(m_track, count, 0, one, static_cast<uint32_t>(end));
        RebuildLineIndex();
        return Changed(GetEndLine(), true);
    }
    const std::size_t first = GetEventIndex(line);
    const uint32_t chordTime = m_track.GetEvent(first).time;
    std::vector<CMidiEvent> range;
    // The chord is every event at the line's time from the line onward. Plain entry sets each
    // note's duration, and Shift keeps it.
    std::size_t i = first;
    for (; i < count && m_track.GetEvent(i).time == chordTime; ++i) {
        CMidiEvent e = m_track.GetEvent(i);
        if (modifier == 0 && IsNote(e))
            e.value = duration;
        range.push_back(e);
    }
    const std::size_t next = i;
    // The groups after the chord move up to the new time; each following
    // group keeps its time once it already lies later than the one before.
    const uint64_t gap = std::min<uint64_t>(step, m_song.GetTicksPerQuarter());
    uint64_t prev = chordTime;
    uint64_t newTime = static_cast<uint64_t>(chordTime) + step;
    bool first_group = true;
    std::optional<uint32_t> endTime;
    while (true) {
        const bool atEnd = i >= count;
        const uint32_t groupTime = atEnd ? m_track.GetEndTime() : m_track.GetEvent(i).time;
        if (!first_group) {
            if (groupTime > prev)
                break;
            newTime = prev + gap;
        }
        // Any new time beyond kLastTick refuses the whole entry, and nothing is changed.
        if (newTime > kLastTick)
            return Unchanged(line);
        first_group = false;
        if (atEnd) {
            endTime = static_cast<uint32_t>(newTime);
            break;
        }
        for (; i < count && m_track.GetEvent(i).time == groupTime; ++i) {
            CMidiEvent e = m_track.GetEvent(i);
            e.time = static_cast<uint32_t>(newTime);
            range.push_back(e);
        }
        prev = newTime;
    }
    // The rewritten events replace the same number in place, and the filter does not depend on
    // time, so m_lines needs no rebuild. endTime stays empty unless the end was reached.
    m_edits.ReplaceRange(m_track, first, range.size(), range, endTime);
    return Changed(LineOfEvent(next), true);
}

CMTrkList::Outcome CMTrkList::ChordEntry(int line, std::span<const uint8_t> notes) {
    // Pressed keys are sorted, deduplicated and limited to 0..127. They overwrite the chord's
    // notes lowest first, with the key shift taken off. A chord with more notes than keys keeps
    // its extra notes unchanged.
    std::vector<uint8_t> pressed(notes.begin(), notes.end());
    std::sort(pressed.begin(), pressed.end());
    pressed.erase(std::unique(pressed.begin(), pressed.end()), pressed.end());
    std::erase_if(pressed, [](uint8_t n) { return n > 127; });
    if (pressed.empty())
        return Unchanged(line);
    const std::size_t count = m_track.GetCount();
    const std::size_t start = GetEventIndex(line);
    const uint32_t time = GetEvent(line).time;
    const int shift = m_track.GetKeyShift();
    std::vector<CMidiEvent> range;
    std::size_t i = start;
    std::size_t p = 0;
    const CMidiEvent* last = nullptr;
    CMidiEvent lastCopy;
    for (; p < pressed.size(); ++p) {
        while (i < count && m_track.GetEvent(i).time == time && !IsNote(m_track.GetEvent(i)))
            range.push_back(m_track.GetEvent(i++));
        if (i >= count || m_track.GetEvent(i).time != time)
            break;
        CMidiEvent e = m_track.GetEvent(i++);
        // Only the note number changes; duration, velocity and channel stay those of the
        // overwritten note.
        e.data1 = ClampByte(static_cast<int64_t>(pressed[p]) - shift);
        range.push_back(e);
        lastCopy = e;
        last = &lastCopy;
    }
    // The rest of the chord's events stay in front of the new notes.
    while (i < count && m_track.GetEvent(i).time == time)
        range.push_back(m_track.GetEvent(i++));
    const std::size_t replaced = i - start;
    std::optional<uint32_t> endTime;
    // Keys left over become new notes, copied from the last overwritten note, else from the
    // track's last note, else a default note.
    if (p < pressed.size()) {
        CMidiEvent model;
        if (last) {
            model = *last;
        } else {
            std::size_t k = count;
            while (k > 0 && !IsNote(m_track.GetEvent(k - 1)))
                --k;
            if (k > 0)
                model = m_track.GetEvent(k - 1);
            else
                model.Init(0x90, m_song);
        }
        model.time = time;
        for (; p < pressed.size(); ++p) {
            model.data1 = ClampByte(static_cast<int64_t>(pressed[p]) - shift);
            range.push_back(model);
        }
        // For example, with the last note before the end at 960 and the end at 1440, the end moves
        // by 480 to 1920. With no earlier note, it moves by one quarter note.
        if (i >= count && start >= count) {
            // Entered on the end line: the end moves on by the step that lay
            // before it.
            std::size_t k = count;
            while (k > 0 &&
                   !(IsNote(m_track.GetEvent(k - 1)) && m_track.GetEvent(k - 1).time < time))
                --k;
            const uint64_t stepBack = k > 0 ? m_track.GetEndTime() - m_track.GetEvent(k - 1).time
                                            : m_song.GetTicksPerQuarter();
            endTime = static_cast<uint32_t>(std::min<uint64_t>(
                static_cast<uint64_t>(m_track.GetEndTime()) + stepBack, kLastTick));
        }
    }
    // after is the index just past the replaced range in its new form, so the returned line is the
    // first one after the entered chord.
    const std::size_t after = start + range.size();
    m_edits.ReplaceRange(m_track, start, replaced, range, endTime);
    RebuildLineIndex();
    return Changed(LineOfEvent(after), true);
}
