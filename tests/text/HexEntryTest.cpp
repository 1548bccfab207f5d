/*
 * Checks HexEntry, which keeps typed or pasted text as upper-case hex byte pairs, each complete
 * pair followed by a dot, and moves the caret along with the changes. Parse and Format convert
 * between that text and bytes. Also checks CSysExTemplates, which loads and saves the SysEx
 * template list in the "SysEx List" section of an INI profile, using Count, CommentN and SysExN
 * keys. Each template test works in its own temporary directory.
 */
#include "FileNodes.h"

#include "text/CSysExTemplates.h"
#include "text/HexEntry.h"
#include "util/CIniProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Types the characters one by one at the caret, as the control applies them.
HexEntry::State Type(HexEntry::State s, std::string_view keys) {
    // Erase returns the whole new state, so a backspace skips the Normalize call. Any other
    // character is inserted at the caret and the result is normalized.
    for (const char c : keys) {
        if (c == '\b') {
            s = HexEntry::Erase(s);
            continue;
        } else {
            s.text.insert(s.caret, 1, c);
            ++s.caret;
        }
        s = HexEntry::Normalize(s.text, s.caret);
    }
    return s;
}

TEST(HexEntry, TypingPutsADotAfterEveryByte) {
    // "f04" becomes "F0.4": upper case, with a dot after the complete pair F0. The caret ends
    // after the lone 4.
    HexEntry::State s = Type({}, "f04");
    EXPECT_EQ(s.text, "F0.4");
    EXPECT_EQ(s.caret, 4u);
    s = Type(s, "1");
    EXPECT_EQ(s.text, "F0.41.");
    EXPECT_EQ(s.caret, 6u);
    // Anything but a hex digit is dropped; backspace over a digit re-dots.
    s = Type(s, "xZ-1");
    EXPECT_EQ(s.text, "F0.41.1");
    s = Type(s, "\b");
    EXPECT_EQ(s.text, "F0.41.");
    // Backspace behind a dot takes the digit before it.
    s = Type(s, "\b");
    EXPECT_EQ(s.text, "F0.4");
    EXPECT_EQ(s.caret, 4u);
}

TEST(HexEntry, PastedTextKeepsOnlyItsHexDigits) {
    // Pasted separators and junk are dropped, never read as zeros.
    const HexEntry::State s = HexEntry::Normalize("f0 41,10 zz 42", 14);
    EXPECT_EQ(s.text, "F0.41.10.42.");
    EXPECT_EQ(s.caret, s.text.size());
    // A lone trailing digit is not a byte, so Parse drops it. Format puts no dot after the last
    // pair.
    EXPECT_EQ(HexEntry::Parse("F0.41.1"), (std::vector<uint8_t>{0xF0, 0x41}));
    EXPECT_EQ(HexEntry::Format({0xF0, 0x41, 0x0A}), "F0.41.0A");
    EXPECT_TRUE(HexEntry::Parse("").empty());
}

class SysExTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X's and creates the directory, so the template has to be a writable
        // array.
        char dir[] = "/tmp/zavsysexXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path File() const { return m_dir / "zav.ini"; }
    std::filesystem::path m_dir;
};

// A profile with no section gets the six defaults on Load, and they are written to the file. A
// second CIniProfile reads them back from disk.
TEST_F(SysExTemplatesTest, AFreshProfileGetsTheSixDefaultsWritten) {
    CIniProfile profile(File());
    CSysExTemplates t;
    t.Load(profile);
    ASSERT_EQ(t.GetList().size(), 6u);
    EXPECT_EQ(t.GetList()[3].comment, "GS Reset");
    EXPECT_EQ(t.GetList()[3].sysEx, "41.10.42.12.40.00.7F.00.41.F7");
    CIniProfile reread(File());
    EXPECT_EQ(reread.GetInt("SysEx List", "Count", -1), 6);
    EXPECT_EQ(reread.GetString("SysEx List", "Comment5"), "XG System On");
    EXPECT_EQ(reread.GetString("SysEx List", "SysEx0"), "7E.7F.09.01.F7");
}

// Count=0 is kept as an empty list. Unlike a fresh profile, it does not bring the defaults back.
TEST_F(SysExTemplatesTest, AnEmptiedListStaysEmpty) {
    CIniProfile profile(File());
    CSysExTemplates t;
    t.Load(profile);
    t.GetList().clear();
    ASSERT_TRUE(t.Save(profile));
    CIniProfile reread(File());
    EXPECT_EQ(reread.GetInt("SysEx List", "Count", -1), 0);
    CSysExTemplates again;
    again.Load(reread);
    EXPECT_TRUE(again.GetList().empty());
}

// Index 0 has no keys and loads as two empty strings. Save rewrites the whole section, so the
// unknown Stale9 key goes away and the new entry becomes index 2.
TEST_F(SysExTemplatesTest, MissingKeysReadAsEmptyAndSavingReplacesTheSection) {
    CIniProfile profile(File());
    profile.WriteInt("SysEx List", "Count", 2);
    profile.WriteString("SysEx List", "Comment1", "mine");
    profile.WriteString("SysEx List", "Stale9", "x");
    CSysExTemplates t;
    t.Load(profile);
    ASSERT_EQ(t.GetList().size(), 2u);
    EXPECT_EQ(t.GetList()[0], (CSysExTemplates::Template{"", ""}));
    EXPECT_EQ(t.GetList()[1].comment, "mine");
    t.GetList().push_back({"新規", "7E.F7"});
    ASSERT_TRUE(t.Save(profile));
    CIniProfile reread(File());
    EXPECT_FALSE(reread.Find("SysEx List", "Stale9"));
    EXPECT_EQ(reread.GetString("SysEx List", "Comment2"), "新規");
    EXPECT_EQ(reread.GetInt("SysEx List", "Count", -1), 3);
}

TEST_F(SysExTemplatesTest, ACountPastTheKeysReadsOnlyTheTemplatesThere) {
    CIniProfile profile(File());
    // With a Count far past the keys, loading stops at index 2, the highest one that has a key.
    // Index 1 in between comes back empty. The key "sysex2" is found although it is written in
    // lower case.
    profile.Parse("[SysEx List]\nCount=2147483647\nComment0=a\nsysex2=7E.F7\n");
    CSysExTemplates t;
    t.Load(profile);
    EXPECT_EQ(t.GetList(),
              (std::vector<CSysExTemplates::Template>{{"a", ""}, {"", ""}, {"", "7E.F7"}}));
}

// A list of four megabytes opens and saves in moments (every lookup once
// scanned the whole section, and every key written wrote the whole file).
TEST_F(SysExTemplatesTest, AHugeListOpensAndSavesWithoutStalling) {
    // The file holds 75000 entries. Load keeps the first 10000 and Save writes Count=10000. The
    // child returns 0 on success, 1 if the loaded list is wrong, and 2 if the save or the reread
    // fails.
    std::string text = "[SysEx List]\nCount=75000\n";
    for (int i = 0; i < 75000; ++i)
        text += "Comment" + std::to_string(i) + "=Template " + std::to_string(i) + "\nSysEx" +
                std::to_string(i) + "=7E.7F.09.01.F7\n";
    ASSERT_LE(text.size(), CIniProfile::kMaxFileSize);
    std::ofstream(File(), std::ios::binary) << text;
    const int status = testutil::RunInChild([&] {
        CIniProfile profile(File());
        CSysExTemplates t;
        t.Load(profile);
        if (t.GetList().size() != 10000 || t.GetList().back().comment != "Template 9999")
            return 1;
        return t.Save(profile) && CIniProfile(File()).GetInt("SysEx List", "Count", 0) == 10000 ? 0
                                                                                                : 2;
    });
    EXPECT_EQ(status, 0);
}

} // namespace
