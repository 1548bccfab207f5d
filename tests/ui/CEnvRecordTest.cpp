/*
 * Checks CEnvRecord, a fixed 516-byte settings record, against its byte layout: font from 0 with
 * the face name at 28, style name at 60, ruler at 80, function key count at 112 followed by 24
 * eight-byte pairs from 116, and four 13-entry key tables from 308. Tests build records with
 * SetDefaults and the setters, compare ToBytes images, and load files written into a private
 * temporary folder. A file that cannot be a record yields the defaults, reported through Load's
 * optional flag.
 */
#include "ui/CEnvRecord.h"
#include "util/Cp932.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace {

namespace fs = std::filesystem;

// Reads a little-endian signed 32-bit value at offset at, so tests check the stored layout rather
// than the getters.
int32_t I32At(const std::array<uint8_t, CEnvRecord::kSize>& b, std::size_t at) {
    return static_cast<int32_t>(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 |
                                uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

// Makes a unique folder under the system temp directory with mkdtemp and removes it with its
// contents when the test ends; the error_code overload keeps the destructor from throwing.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "zavenvXXXXXX").string();
        m_path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Replaces the whole file content, so one path can be reused for every case.
void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The key tables at 308, 360, 412 and 464 hold 13 ints each, for no modifier, Shift, Ctrl and
// Ctrl+Shift; function key n has its pair at 116 + (n - 1) × 8.
TEST(CEnvRecordTest, DefaultsHaveTheStoredLayout) {
    CEnvRecord rec;
    rec.SetDefaults();
    const auto b = rec.ToBytes();
    EXPECT_EQ(I32At(b, 0), 12); // font height
    EXPECT_EQ(b[23], 128);      // character set
    EXPECT_EQ(b[27], 1);        // fixed pitch
    EXPECT_EQ(Cp932::ToUtf8(rec.GetFaceName()), "ＭＳ ゴシック");
    EXPECT_EQ(b[28], 0x82); // face name starts at 28
    EXPECT_EQ(Cp932::ToUtf8(rec.GetStyleName()), "標準");
    EXPECT_EQ(b[60], 0x95);     // style name starts at 60
    EXPECT_EQ(I32At(b, 80), 4); // ruler interval
    EXPECT_EQ(I32At(b, 84), 1); // ruler offset
    EXPECT_EQ(I32At(b, 88), 0xFFFF);
    EXPECT_EQ(I32At(b, 92), 0);
    EXPECT_EQ(I32At(b, 112), 12); // function keys
    EXPECT_EQ(I32At(b, 116), 1920);
    EXPECT_EQ(I32At(b, 120), 1900);
    EXPECT_EQ(I32At(b, 116 + 11 * 8), 2880);
    EXPECT_EQ(I32At(b, 116 + 12 * 8), 0);  // keys 13 to 24 are (0, 0)
    EXPECT_EQ(I32At(b, 308), 9);           // no modifier: Home
    EXPECT_EQ(I32At(b, 308 + 12 * 4), 21); // no modifier: Tab
    EXPECT_EQ(I32At(b, 360 + 10 * 4), 22); // Shift: Enter
    EXPECT_EQ(I32At(b, 412 + 4 * 4), 1);   // Ctrl: Up
    EXPECT_EQ(I32At(b, 464 + 4 * 4), 0);   // Ctrl+Shift: all 0
    EXPECT_EQ(rec.GetKeyFunction(4, 12), 23);
    EXPECT_EQ(rec.GetKeyFunction(8, 5), 2);
}

TEST(CEnvRecordTest, SaveWritesExactly516BytesThatReadBackTheSame) {
    TempDir dir;
    CEnvRecord rec;
    rec.SetDefaults();
    rec.SetRuler(8, 3);
    rec.SetStep(23, 77, 66);
    rec.SetKeyFunction(12, 0, 5);
    ASSERT_TRUE(rec.Save(dir.Path() / "zav.env"));
    EXPECT_EQ(fs::file_size(dir.Path() / "zav.env"), 516u);
    EXPECT_FALSE(fs::exists(dir.Path() / "zav.env.tmp"));

    CEnvRecord back;
    ASSERT_TRUE(back.Load(dir.Path() / "zav.env"));
    EXPECT_EQ(back.ToBytes(), rec.ToBytes());
}

// A missing file makes Load return false yet leaves the record equal to a defaulted one.
TEST(CEnvRecordTest, MissingFileGivesTheDefaults) {
    TempDir dir;
    CEnvRecord rec;
    EXPECT_FALSE(rec.Load(dir.Path() / "none.env"));
    CEnvRecord defaults;
    defaults.SetDefaults();
    EXPECT_EQ(rec.ToBytes(), defaults.ToBytes());
}

// A file of only the 60 font bytes is accepted: the font comes from the file while the style name,
// keys and steps read as empty or zero.
TEST(CEnvRecordTest, SixtyByteFileReplacesOnlyTheFont) {
    TempDir dir;
    CEnvRecord font;
    font.SetDefaults();
    font.GetLogFont().height = 20;
    const auto image = font.ToBytes();
    WriteBytes(dir.Path() / "zav.env", std::vector<uint8_t>(image.begin(), image.begin() + 60));

    CEnvRecord rec;
    ASSERT_TRUE(rec.Load(dir.Path() / "zav.env"));
    EXPECT_EQ(rec.GetLogFont().height, 20);
    EXPECT_EQ(Cp932::ToUtf8(rec.GetFaceName()), "ＭＳ ゴシック");
    EXPECT_EQ(rec.GetStyleName(), "");
    EXPECT_EQ(rec.GetRulerInterval(), 4);
    EXPECT_EQ(rec.GetRulerOffset(), 1);
    EXPECT_EQ(rec.GetFunctionKeyCount(), 0);
    EXPECT_EQ(rec.GetStepTime(0), 0);
    EXPECT_EQ(rec.GetKeyFunction(0, 0), 0);
}

// Seeded random bytes with the high bit set, so no name finds a terminator, at sizes from empty to
// oversized; every load succeeds and yields values inside their ranges.
TEST(CEnvRecordTest, HostileFilesGiveUsableValues) {
    TempDir dir;
    std::mt19937 rng(7);
    for (const std::size_t size : {0u, 1u, 59u, 515u, 516u, 4096u}) {
        std::vector<uint8_t> bytes(size);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(rng() | 0x80); // no terminators anywhere
        WriteBytes(dir.Path() / "zav.env", bytes);
        CEnvRecord rec;
        ASSERT_TRUE(rec.Load(dir.Path() / "zav.env")) << size;
        EXPECT_GT(rec.GetRulerInterval(), 0) << size;
        EXPECT_GE(rec.GetFunctionKeyCount(), 0) << size;
        EXPECT_LE(rec.GetFunctionKeyCount(), 24) << size;
        EXPECT_LT(rec.GetFaceName().size(), CEnvRecord::kFaceNameSize) << size;
        EXPECT_LT(rec.GetStyleName().size(), CEnvRecord::kStyleNameSize) << size;
        EXPECT_EQ(rec.GetKeyFunction(3, 0), 0) << size;
        EXPECT_EQ(rec.GetStepTime(24), 0) << size;
    }
}

// A file that is not a record must not leave every key doing nothing or the
// sheet font at an absurd size: the defaults are taken and the caller told.
TEST(CEnvRecordTest, RecordsOutOfRangeGiveTheDefaultsAndSaySo) {
    TempDir dir;
    CEnvRecord good;
    good.SetDefaults();
    const auto image = good.ToBytes();
    // Stores v little-endian at offset at, the inverse of I32At.
    const auto put32 = [](std::vector<uint8_t>& b, std::size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    // Each case spoils a copy of the default image; 116 + 8 × 23 + 4 is the second value of the
    // last step pair and 308 + 4 × 50 an entry in the last key table.
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
        bool invalid;
    } cases[] = {
        {"defaults", [](auto&) {}, false},
        {"sixty bytes", [](auto& b) { b.resize(60); }, false},
        {"empty", [](auto& b) { b.clear(); }, true},
        {"too short for the font", [](auto& b) { b.resize(59); }, true},
        {"too long", [](auto& b) { b.push_back(0); }, true},
        {"huge font", [&](auto& b) { put32(b, 0, 0x7F7F7F7F); }, true},
        {"face without terminator", [](auto& b) { std::fill_n(b.begin() + 28, 32, 'A'); }, true},
        {"ruler interval", [&](auto& b) { put32(b, 80, -1); }, true},
        {"no function keys", [&](auto& b) { put32(b, 112, 0); }, true},
        {"step time", [&](auto& b) { put32(b, 116 + 8 * 23 + 4, 10000); }, true},
        {"key code 19", [&](auto& b) { put32(b, 308 + 4 * 50, 19); }, true},
        {"key code garbage", [&](auto& b) { put32(b, 308, 0x41414141); }, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(image.begin(), image.end());
        bytes[0] = 20; // not the default height, to see whether the file was taken
        c.spoil(bytes);
        WriteBytes(dir.Path() / "zav.env", bytes);
        CEnvRecord rec;
        // Starts as the opposite of the expected answer, so the check fails unless Load writes the
        // flag.
        bool invalid = !c.invalid;
        ASSERT_TRUE(rec.Load(dir.Path() / "zav.env", &invalid)) << c.name;
        EXPECT_EQ(invalid, c.invalid) << c.name;
        // A flagged file gives the defaults wholesale, dropping the height 20; an accepted one
        // keeps it.
        if (c.invalid)
            EXPECT_EQ(rec.ToBytes(), image) << c.name;
        else
            EXPECT_EQ(rec.GetLogFont().height, 20) << c.name;
    }
}

TEST(CEnvRecordTest, RulerIntervalOfZeroOrLessReadsAsFour) {
    CEnvRecord rec;
    for (const int interval : {0, -3}) {
        rec.SetRuler(interval, 1);
        EXPECT_EQ(rec.GetRulerInterval(), 4);
        EXPECT_EQ(rec.GetRawRulerInterval(), interval);
    }
}

// The face field holds 32 bytes with its terminator, so 32 characters are refused and keep the old
// name while 31 fit; style names are cut instead, never inside a two-byte character.
TEST(CEnvRecordTest, LongNamesAreRefusedOrCutAtACharacterBoundary) {
    CEnvRecord rec;
    rec.SetDefaults();
    EXPECT_FALSE(rec.SetFaceName(std::string(32, 'a')));
    EXPECT_EQ(Cp932::ToUtf8(rec.GetFaceName()), "ＭＳ ゴシック");
    EXPECT_TRUE(rec.SetFaceName(std::string(31, 'a')));

    // Ten full-width characters are 20 bytes: only nine fit with the terminator.
    rec.SetStyleName(*Cp932::FromUtf8("あいうえおかきくけこ"));
    EXPECT_EQ(Cp932::ToUtf8(rec.GetStyleName()), "あいうえおかきくけ");
    // With a leading a the 21 bytes are cut to 19, a plus nine two-byte characters, which with the
    // terminator fills the 20-byte field.
    rec.SetStyleName("a" + *Cp932::FromUtf8("あいうえおかきくけこ"));
    EXPECT_EQ(Cp932::ToUtf8(rec.GetStyleName()), "aあいうえおかきくけ");
}

TEST(CEnvRecordTest, SaveIntoAMissingFolderFailsWithAReason) {
    TempDir dir;
    CEnvRecord rec;
    std::string error;
    EXPECT_FALSE(rec.Save(dir.Path() / "no" / "zav.env", &error));
    EXPECT_NE(error.find("zav.env"), std::string::npos);
}

} // namespace
