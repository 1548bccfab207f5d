/*
 * Checks the text load log that SMF reading can write. Each event line gives the absolute tick, a
 * measure/beat/tick position, the channel or "--", the event kind and its values or bytes. LogOf
 * runs SmfFile::Read with a CMemoryByteSink as the log target and returns what the sink gathered,
 * so the tests compare whole logs as strings. Other tests open the log through CSmfReader::OpenLog
 * to a real file. They also show that a log path that cannot be opened, or that names the file
 * being read, leaves the read itself working.
 */
#include "SmfBuilder.h"
#include "SmfTestUtil.h"

#include "smf/CMemoryByteSink.h"
#include "smf/CMemoryByteSource.h"
#include "smf/CSmfReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace smftest;

namespace {

// Reads bytes into a fresh song with the log sent to memory. The read's success goes to ok when a
// pointer is given, and the log is returned even when the read fails.
std::string LogOf(const Bytes& bytes, bool* ok = nullptr) {
    CSong song;
    CMemoryByteSink sink;
    SmfFile::ReadOptions options;
    options.logSink = &sink;
    const auto r = SmfFile::Read(bytes, song, options);
    if (ok)
        *ok = r.ok;
    const auto& b = sink.GetBytes();
    return std::string(b.begin(), b.end());
}

} // namespace

TEST(SmfLoadLog, ListsHeaderChunksAndEventsWithTheNoteThatEachOffClosed) {
    // Division 480 with no time signature gives 1920 ticks a measure and 480 a beat. Positions
    // count measures from 0 and beats from 1. So tick 480 shows as 0000/02/0000. The final End of
    // Track at 611 + 1440 = 2051 shows as 0001/01/0131, since 2051 - 1920 = 131.
    const std::string log = LogOf(
        Smf(1, 480,
            {Track().Meta(0, 0x51, Bytes{0x07, 0xA1, 0x20}).End(), Track()
                                                                       .Ev(0, {0x90, 60, 100})
                                                                       .Ev(480, {0x80, 60, 64})
                                                                       .Ev(0, {0x81, 62, 0})
                                                                       .Ev(1, {0xE1, 0x00, 0x60})
                                                                       .Ev(100, {0xB1, 7, 100})
                                                                       .Ev(0, {0xC1, 5})
                                                                       .Ev(0, {0xD1, 9})
                                                                       .Ev(0, {0xA1, 61, 20})
                                                                       .Ev(0, {0x91, 61, 90})
                                                                       .Ev(30, {0x91, 61, 0})
                                                                       .Sysex(0, 0xF0, {0x7E, 0xF7})
                                                                       .End(1440)}));
    // A matched off line ends with this separator and the line of the note-on it closed, with the
    // length appended: 480 ticks shows as "1/   0" and 30 ticks as plain 30. An off that closes
    // nothing gets a short mark after the separator instead.
    const std::string arrow = " \xE2\x86\x92 ";
    // The bend bytes 00 60 make 96 * 128 = 12288. Less the centre 8192 that gives 4096, half of
    // 8192, which the log also shows as 50 in angle brackets.
    EXPECT_EQ(log, "Format:1, Ntrks:2, Division:480\r\n"
                   "== Track:cond ==\r\n"
                   "000000000 0000/01/0000 -- META 51 : 07 a1 20\r\n"
                   "000000000 0000/01/0000 -- META 2f :\r\n"
                   "== Track:1 ==\r\n"
                   "000000000 0000/01/0000 01 NOTE C 4  60 100\r\n"
                   "000000480 0000/02/0000 01 Noff C 4  60  64" +
                       arrow +
                       "000000000 0000/01/0000 01 NOTE C 4  60 100  1/   0\r\n"
                       "000000480 0000/02/0000 02 Noff D 4  62   0" +
                       arrow +
                       "\xC3\x97\r\n"
                       "000000481 0000/02/0001 02 BEND  4096 <  50>\r\n"
                       "000000581 0000/02/0101 02 CNTL       7 100\r\n"
                       "000000581 0000/02/0101 02 PROG       5\r\n"
                       "000000581 0000/02/0101 02 ChPr           9\r\n"
                       "000000581 0000/02/0101 02 KyPr C#4  61  20\r\n"
                       "000000581 0000/02/0101 02 NOTE C#4  61  90\r\n"
                       "000000611 0000/02/0131 02 NOTE C#4  61   0" +
                       arrow +
                       "000000581 0000/02/0101 02 NOTE C#4  61  90      30\r\n"
                       "000000611 0000/02/0131 -- SYS. f0 : 7e f7\r\n"
                       "000002051 0001/01/0131 -- META 2f :\r\n");
}

TEST(SmfLoadLog, FormatZeroHasNoChunkLinesAndAFailedReadEndsWithTheLastEvent) {
    bool ok = true;
    // Format 0 logs no "== Track" lines. The 3/4 signature at division 96 makes a measure 288
    // ticks, so tick 300 shows as 0001/01/0012. The chunk has no End of Track, so Read fails, yet
    // the log still holds the header and every event read.
    const std::string log =
        LogOf(Smf(0, 96, {Track().Meta(0, 0x58, Bytes{3, 2, 24, 8}).Ev(300, {0x90, 1, 1})}), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(log, "Format:0, Ntrks:1, Division:96\r\n"
                   "000000000 0000/01/0000 -- META 58 : 03 02 18 08\r\n"
                   "000000300 0001/01/0012 01 NOTE C#-1  1   1\r\n");
}

TEST(SmfLoadLog, OpenLogWritesAFileAndReportsOneThatCannotBeMade) {
    CSong song;
    const Bytes bytes = Smf(1, 480, {Track().End()});
    const auto path = song.GetTempDir() / "load.log";
    {
        // The reader lives in its own scope so it is gone before the log file is read back below.
        CMemoryByteSource src(bytes);
        CSmfReader reader(src, song);
        ASSERT_TRUE(reader.OpenLog(path));
        ASSERT_TRUE(reader.Read());
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Format:1, Ntrks:1, Division:480\r\n== Track:cond ==\r\n"
                          "000000000 0000/01/0000 -- META 2f :\r\n");

    CMemoryByteSource src(bytes);
    CSmfReader reader(src, song);
    std::string why;
    // The parent directory does not exist, so OpenLog fails, why receives the system's text for
    // the error, and the reader still reads with no log open.
    EXPECT_FALSE(reader.OpenLog(song.GetTempDir() / "no" / "such.log", &why));
    EXPECT_EQ(why, "No such file or directory");
    EXPECT_FALSE(reader.IsLogOpen());
    EXPECT_TRUE(reader.Read());
}

TEST(SmfLoadLog, IsNeverWrittenOverTheFileBeingRead) {
    CSong song;
    const Bytes bytes = Smf(1, 480, {Track().End()});
    const auto path = song.GetTempDir() / "same.mid";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    SmfFile::ReadOptions options;
    // The log path names the very MIDI file being read. Read still succeeds but reports a
    // logError, and the unchanged size shows the source was not written over.
    options.logPath = path;
    const auto r = SmfFile::Read(path, song, options);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.logError.empty());
    EXPECT_EQ(std::filesystem::file_size(path), bytes.size());
}
