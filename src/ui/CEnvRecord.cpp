/*
 * Holds the 516-byte environment record as typed fields and converts it to and from its fixed
 * little-endian byte image. Writer and Reader walk one image at a running position, so ToBytes and
 * FromBytes must list the fields in the same order, which is the layout order. Load reads up to
 * one byte past the record, lays what it got over the current fields, then checks them; a short,
 * long or out-of-range file falls back to SetDefaults. The getters return 0 or a substitute for
 * indexes and values out of range.
 */
#include "ui/CEnvRecord.h"

#include "util/CReplaceFile.h"
#include "util/Cp932.h"
#include "util/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// "ＭＳ ゴシック" and "標準" in CP932.
constexpr char kDefaultFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
constexpr char kDefaultStyle[] = "\x95\x57\x8f\x80";

// Twelve (time, duration) pairs for the first twelve function keys; SetDefaultFunctionKeys leaves
// the other twelve at zero.
constexpr int32_t kDefaultSteps[12][2] = {
    {1920, 1900}, {1440, 1420}, {960, 940}, {720, 700}, {480, 460},   {360, 340},
    {240, 220},   {180, 160},   {120, 100}, {60, 50},   {3840, 3820}, {2880, 2860},
};
// One row per key table, indexed by modifierValue / 4, with thirteen positions each; every code
// lies in the ranges IsValid accepts (0..18 and 21..23).
constexpr int32_t kDefaultKeys[4][13] = {
    {9, 10, 17, 18, 7, 8, 13, 14, 15, 16, 11, 12, 21},
    {0, 0, 0, 0, 3, 4, 5, 6, 0, 0, 22, 0, 23},
    {0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// The function-key count of the keyboards here.
constexpr int32_t kPlatformFunctionKeys = 12;

// Writes fields at a running position; I32 stores the lowest byte first, so 0x01020304 becomes 04
// 03 02 01.
class Writer {
public:
    explicit Writer(std::array<uint8_t, CEnvRecord::kSize>& out) : m_out(out) {}
    void I32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            m_out[m_pos++] = static_cast<uint8_t>(u >> (8 * i));
    }
    void U8(uint8_t v) { m_out[m_pos++] = v; }
    void Bytes(const void* p, std::size_t n) {
        std::memcpy(m_out.data() + m_pos, p, n);
        m_pos += n;
    }
    std::size_t Pos() const { return m_pos; }

private:
    std::array<uint8_t, CEnvRecord::kSize>& m_out;
    std::size_t m_pos = 0;
};

// Reads fields in the same order and from a running position as Writer writes them, building each
// int32 from four bytes, lowest first.
class Reader {
public:
    explicit Reader(const std::array<uint8_t, CEnvRecord::kSize>& in) : m_in(in) {}
    int32_t I32() {
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(m_in[m_pos++]) << (8 * i);
        return static_cast<int32_t>(u);
    }
    uint8_t U8() { return m_in[m_pos++]; }
    void Bytes(void* p, std::size_t n) {
        std::memcpy(p, m_in.data() + m_pos, n);
        m_pos += n;
    }

private:
    const std::array<uint8_t, CEnvRecord::kSize>& m_in;
    std::size_t m_pos = 0;
};

template <std::size_t N> std::string FieldText(const std::array<char, N>& field) {
    const auto end = std::find(field.begin(), field.end(), '\0');
    // A field without a terminator is cut to one byte less than its size, so
    // that the text written back always has one.
    const std::size_t n = std::min<std::size_t>(end - field.begin(), N - 1);
    return std::string(field.data(), n);
}

} // namespace

CEnvRecord::CEnvRecord() = default;

void CEnvRecord::SetDefaults() {
    *this = CEnvRecord();
    m_font.height = 12;
    m_font.charSet = 128;
    m_font.pitchAndFamily = 1;
    // sizeof counts the terminating NUL, and the rest of the field is already zero from the reset.
    std::memcpy(m_font.faceName.data(), kDefaultFace, sizeof kDefaultFace);
    std::memcpy(m_styleName.data(), kDefaultStyle, sizeof kDefaultStyle);
    m_value88 = 0xFFFF;
    SetDefaultFunctionKeys();
    SetDefaultKeys();
}

void CEnvRecord::SetDefaultKeys() {
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < kKeyTableSize; ++k)
            m_keyTables[t][k] = kDefaultKeys[t][k];
}

void CEnvRecord::SetDefaultFunctionKeys() {
    // Clearing first leaves keys 12..23 at (0, 0).
    m_steps = {};
    for (int i = 0; i < 12; ++i)
        m_steps[i] = {kDefaultSteps[i][0], kDefaultSteps[i][1]};
    // min(12, 24) gives 12.
    m_functionKeyCount = std::min(kPlatformFunctionKeys, kFunctionKeys);
}

std::array<uint8_t, CEnvRecord::kSize> CEnvRecord::ToBytes() const {
    std::array<uint8_t, kSize> out{};
    // Field order here is the file layout. The font ends at 5×4 + 8 + 32 = 60 bytes, the steps
    // take 24×8 = 192 bytes from 116, and the key tables take 4×13×4 = 208 bytes from 308, ending
    // at 516.
    Writer w(out);
    w.I32(m_font.height);
    w.I32(m_font.width);
    w.I32(m_font.escapement);
    w.I32(m_font.orientation);
    w.I32(m_font.weight);
    w.U8(m_font.italic);
    w.U8(m_font.underline);
    w.U8(m_font.strikeOut);
    w.U8(m_font.charSet);
    w.U8(m_font.outPrecision);
    w.U8(m_font.clipPrecision);
    w.U8(m_font.quality);
    w.U8(m_font.pitchAndFamily);
    w.Bytes(m_font.faceName.data(), kFaceNameSize);
    w.Bytes(m_styleName.data(), kStyleNameSize);
    w.I32(m_rulerInterval);
    w.I32(m_rulerOffset);
    w.I32(m_value88);
    w.I32(m_value92);
    // The reserved bytes are written back as they were read.
    w.Bytes(m_reserved.data(), m_reserved.size());
    w.I32(m_functionKeyCount);
    for (const auto& step : m_steps) {
        w.I32(step[0]);
        w.I32(step[1]);
    }
    for (const auto& table : m_keyTables)
        for (int32_t f : table)
            w.I32(f);
    return out;
}

void CEnvRecord::FromBytes(std::span<const uint8_t> bytes) {
    // Starting from the current image means that bytes past the end of a short input keep the
    // record's present values, which the Reader then reads back unchanged.
    std::array<uint8_t, kSize> image = ToBytes();
    std::copy_n(bytes.begin(), std::min(bytes.size(), kSize), image.begin());
    Reader r(image);
    m_font.height = r.I32();
    m_font.width = r.I32();
    m_font.escapement = r.I32();
    m_font.orientation = r.I32();
    m_font.weight = r.I32();
    m_font.italic = r.U8();
    m_font.underline = r.U8();
    m_font.strikeOut = r.U8();
    m_font.charSet = r.U8();
    m_font.outPrecision = r.U8();
    m_font.clipPrecision = r.U8();
    m_font.quality = r.U8();
    m_font.pitchAndFamily = r.U8();
    r.Bytes(m_font.faceName.data(), kFaceNameSize);
    r.Bytes(m_styleName.data(), kStyleNameSize);
    m_rulerInterval = r.I32();
    m_rulerOffset = r.I32();
    m_value88 = r.I32();
    m_value92 = r.I32();
    r.Bytes(m_reserved.data(), m_reserved.size());
    m_functionKeyCount = r.I32();
    for (auto& step : m_steps) {
        step[0] = r.I32();
        step[1] = r.I32();
    }
    for (auto& table : m_keyTables)
        for (int32_t& f : table)
            f = r.I32();
}

bool CEnvRecord::Load(const std::filesystem::path& file, bool* invalid, std::string* error) {
    if (invalid)
        *invalid = false;
    if (error)
        error->clear();
    // One byte more than a record, to see a file that is longer.
    std::string bytes;
    std::string why;
    int err = 0;
    // Asks for 517 bytes, so a file longer than a record shows up as size 517.
    if (!RegularFile::ReadAtMost(file, kSize + 1, bytes, why, &err)) {
        SetDefaults();
        // A missing file, or a path that passes through a non-directory, leaves `error` empty;
        // other failures report the reason.
        if (error && err != ENOENT && err != ENOTDIR)
            *error = why;
        return false;
    }
    const std::size_t size = bytes.size();
    // The fields are filled before the check, because IsValid inspects the members and not the
    // bytes.
    FromBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       std::min(size, kSize)));
    // Exactly 516 bytes passes the size test, while 517 (a longer file) or under 60 fails. Load
    // still returns true in these cases, with `invalid` set.
    if (size < kMinFileSize || size > kSize || !IsValid(size)) {
        SetDefaults();
        if (invalid)
            *invalid = true;
    }
    return true;
}

bool CEnvRecord::IsValid(std::size_t size) const {
    // With size 100, covers(84, 4) holds (88 ≤ 100) but covers(112, 4) does not, so the
    // function-key count and everything after it go unchecked.
    const auto covers = [size](std::size_t offset, std::size_t length) {
        return offset + length <= size;
    };
    const auto terminated = [](const auto& field) {
        return std::find(field.begin(), field.end(), '\0') != field.end();
    };
    const auto within = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    // From Load this always holds, since sizes under 60 are rejected before IsValid runs.
    if (covers(0, 60)) {
        // The sizes the sheet can lay out (0: the default size).
        const int32_t h = m_font.height;
        // Height may be 0, or 4..144 in either sign; width 0..144, weight 0..1000, and the three
        // style flags only 0 or 1.
        if (!(h == 0 || within(h, 4, 144) || within(h, -144, -4)) ||
            !within(m_font.width, 0, 144) || !within(m_font.weight, 0, 1000) || m_font.italic > 1 ||
            m_font.underline > 1 || m_font.strikeOut > 1 || !terminated(m_font.faceName))
            return false;
    }
    if (covers(60, kStyleNameSize) && !terminated(m_styleName))
        return false;
    if (covers(80, 4) && !within(m_rulerInterval, 0, 9999))
        return false;
    if (covers(84, 4) && !within(m_rulerOffset, -9999, 9999))
        return false;
    if (covers(112, 4) && !within(m_functionKeyCount, 1, kFunctionKeys))
        return false;
    for (int k = 0; k < kFunctionKeys; ++k)
        for (int i = 0; i < 2; ++i)
            if (covers(116 + (2 * k + i) * 4, 4) && !within(m_steps[k][i], 0, 9999))
                return false;
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < kKeyTableSize; ++k) {
            const int32_t code = m_keyTables[t][k];
            // The codes the key customisation offers.
            if (covers(308 + (t * kKeyTableSize + k) * 4, 4) &&
                !(within(code, 0, 18) || within(code, 21, 23)))
                return false;
        }
    return true;
}

bool CEnvRecord::Save(const std::filesystem::path& file, std::string* error) const {
    // The full 516 bytes are always written, even when the record was loaded from a shorter file.
    const std::array<uint8_t, kSize> image = ToBytes();
    std::string why;
    if (CReplaceFile::Replace(
            file, std::string_view(reinterpret_cast<const char*>(image.data()), kSize), why))
        return true;
    if (error)
        *error = why;
    return false;
}

std::string CEnvRecord::GetFaceName() const {
    return FieldText(m_font.faceName);
}

bool CEnvRecord::SetFaceName(std::string_view cp932) {
    // A 31-byte name fits with its terminator; 32 bytes or more is refused.
    if (cp932.size() >= kFaceNameSize)
        return false;
    // Filling first clears the tail of a longer previous name.
    m_font.faceName.fill('\0');
    std::copy(cp932.begin(), cp932.end(), m_font.faceName.begin());
    return true;
}

std::string CEnvRecord::GetStyleName() const {
    return FieldText(m_styleName);
}

void CEnvRecord::SetStyleName(std::string_view cp932) {
    // The limit of kStyleNameSize - 1 = 19 leaves room for the terminator, which the fill
    // supplies.
    const std::size_t n = Cp932::FitCells(cp932, kStyleNameSize - 1);
    m_styleName.fill('\0');
    std::copy_n(cp932.begin(), n, m_styleName.begin());
}

int CEnvRecord::GetRulerInterval() const {
    // Callers that need the stored value, zero included, use GetRawRulerInterval.
    return m_rulerInterval > 0 ? m_rulerInterval : kDefaultRulerInterval;
}

void CEnvRecord::SetRuler(int32_t interval, int32_t offset) {
    m_rulerInterval = interval;
    m_rulerOffset = offset;
}

int CEnvRecord::GetFunctionKeyCount() const {
    // A stored count of 30 reads as 24, and -1 as 0.
    return std::clamp(m_functionKeyCount, 0, kFunctionKeys);
}

int32_t CEnvRecord::GetStepTime(int key) const {
    // Index 0 of a pair is the step time, and index 1 the duration.
    return key >= 0 && key < kFunctionKeys ? m_steps[key][0] : 0;
}

int32_t CEnvRecord::GetStepDuration(int key) const {
    return key >= 0 && key < kFunctionKeys ? m_steps[key][1] : 0;
}

void CEnvRecord::SetStep(int key, int32_t time, int32_t duration) {
    if (key >= 0 && key < kFunctionKeys)
        m_steps[key] = {time, duration};
}

int32_t CEnvRecord::GetKeyFunction(int modifierValue, int position) const {
    // Only 0, 4, 8 and 12 are valid: Shift alone (4) picks table 1 and Ctrl+Shift (12) table 3,
    // while a value such as 2 or 16 gives 0.
    if (modifierValue < 0 || modifierValue > 12 || modifierValue % 4 != 0 || position < 0 ||
        position >= kKeyTableSize)
        return 0;
    return m_keyTables[modifierValue / 4][position];
}

void CEnvRecord::SetKeyFunction(int modifierValue, int position, int32_t function) {
    // The same checks as GetKeyFunction; an out-of-range table or position is ignored.
    if (modifierValue < 0 || modifierValue > 12 || modifierValue % 4 != 0 || position < 0 ||
        position >= kKeyTableSize)
        return;
    m_keyTables[modifierValue / 4][position] = function;
}
