/*
 * Checks that a recovery record survives Format then Parse with every field intact, and that Parse
 * refuses malformed or foreign text with a specific reason in its why argument.
 */
#include "recovery/RecoveryRecord.h"

#include <gtest/gtest.h>

namespace {

TEST(RecoveryRecord, KeepsAnyBytesOfPathAndTitleAcrossFormatAndParse) {
    RecoveryRecord record;
    // A newline, '=', '%', a byte that is not UTF-8: all must come back.
    record.original = std::string("/home/u/曲 %1=a\nb\xff.mid");
    record.title = "タイトル=100%";
    record.time = 1797142000;
    record.pid = 4321;
    record.uid = 1000;
    record.version = "0.1.0";
    RecoveryRecord back;
    std::string why;
    ASSERT_TRUE(RecoveryRecord::Parse(record.Format(), back, why)) << why;
    EXPECT_EQ(back.original, record.original);
    EXPECT_EQ(back.title, record.title);
    EXPECT_EQ(back.time, record.time);
    EXPECT_EQ(back.pid, record.pid);
    EXPECT_EQ(back.uid, record.uid);
    EXPECT_EQ(back.version, record.version);
    // record.format is never set here, yet the parsed copy carries kFormat.
    EXPECT_EQ(back.format, RecoveryRecord::kFormat);
}

// Format numbers on either side of the current one are refused with different reasons that name
// the number; a missing time and a non-numeric time both name the time field.
TEST(RecoveryRecord, RefusesWhatIsNotARecordOfThisFormatSayingWhy) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "ZAV の復元ファイルの記録ではありません"},
        {"MThd\nfoo=1\n", "ZAV の復元ファイルの記録ではありません"},
        {"ZAV-Recovery 0\ntime=1\n", "古い ZAV の復元ファイルです (形式 0)"},
        {"ZAV-Recovery 2\ntime=1\n", "新しい ZAV の復元ファイルです (形式 2)"},
        {"ZAV-Recovery 1\npid=1\n", "復元ファイルの記録が壊れています (time)"},
        {"ZAV-Recovery 1\ntime=12x\n", "復元ファイルの記録が壊れています (time)"},
        {"ZAV-Recovery 1\ntime=1\noriginal=%4\n", "復元ファイルの記録が壊れています (original)"},
        {"ZAV-Recovery 1\ntime=1\ntitle=%zz\n", "復元ファイルの記録が壊れています (title)"},
    };
    for (const auto& c : cases) {
        RecoveryRecord out;
        std::string why;
        EXPECT_FALSE(RecoveryRecord::Parse(c.text, out, why)) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
}

} // namespace
