/*
 * Checks how the SMF reader picks a single text encoding for a song by weighing the text meta
 * events of all tracks, that a forced encoding in the read options wins over detection, and that
 * the load log decodes each text in the song's encoding. Test files are built in memory with the
 * Smf and Track builders, or read from the test data directory. The real files also get a round
 * trip: the bytes of each text must survive a save, and the encoding must not change what is
 * written.
 */
#include "SmfBuilder.h"
#include "SmfTestUtil.h"

#include "TestFiles.h"
#include "smf/CMemoryByteSink.h"
#include "text/SheetText.h"
#include "util/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

using namespace smftest;

namespace {

const std::string kFlat = "B\xE2\x99\xAD Clarinet"; // "B♭ Clarinet" in UTF-8

// The UTF-8 name in the first case sits in the third track, so detection has to look past the
// first track. A single Latin-1 text is enough to turn the whole file Latin-1, because the byte
// 0xE9 followed by a space is not valid UTF-8. SysEx bytes are not counted as text, and a file
// whose texts are all ASCII comes out as kCp932.
TEST(SmfTextEncoding, TheReaderFindsTheEncodingFromEveryTextOfTheFile) {
    struct Case {
        const char* what;
        Bytes file;
        std::optional<TextEncoding> forced;
        TextEncoding expected;
    };
    const Track ascii = Track().Meta(0, 0x03, "Piano").Ev(0, {0x90, 60, 100}).End(480);
    const Case cases[] = {
        {"a UTF-8 name among ASCII ones",
         Smf(1, 480,
             {Track().Meta(0, 0x03, "Song").End(), ascii, Track().Meta(0, 0x03, kFlat).End()}),
         std::nullopt, TextEncoding::kUtf8},
        {"a UTF-8 marker", Smf(1, 480, {Track().Meta(0, 0x06, "Fin\xC2\xA7").End()}), std::nullopt,
         TextEncoding::kUtf8},
        {"a Latin-1 lyric after UTF-8 names",
         Smf(1, 480,
             {Track().Meta(0, 0x03, kFlat).End(),
              Track().Meta(0, 0x05, "Caf\xE9 au lait").End(960)}),
         std::nullopt, TextEncoding::kLatin1},
        {"bytes of a SysEx are no text",
         Smf(1, 480, {Track().Sysex(0, 0xF0, {0x43, 0xE2, 0x99, 0xF7}).End(), ascii}), std::nullopt,
         TextEncoding::kCp932},
        {"format 0", Smf(0, 96, {Track().Meta(0, 0x03, kFlat).Ev(0, {0x90, 60, 1}).End(9)}),
         std::nullopt, TextEncoding::kUtf8},
        {"forced", Smf(1, 480, {Track().Meta(0, 0x03, kFlat).End()}), TextEncoding::kLatin1,
         TextEncoding::kLatin1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSong song;
        SmfFile::ReadOptions options;
        // std::nullopt leaves the choice to detection; a value skips detection, as the "forced"
        // case shows with a text that is valid UTF-8.
        options.encoding = c.forced;
        // ASSERT returns from the whole test, so a failed read also skips the cases after it.
        ASSERT_TRUE(SmfFile::Read(c.file, song, options).ok);
        EXPECT_EQ(song.GetTextEncoding(), c.expected);
    }
}

// Reads the file with its load log sent to an in-memory sink and returns the log as a string. It
// uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions that return
// void.
std::string LogOf(const Bytes& file, std::optional<TextEncoding> forced = std::nullopt) {
    CSong song;
    CMemoryByteSink sink;
    SmfFile::ReadOptions options;
    options.logSink = &sink;
    options.encoding = forced;
    EXPECT_TRUE(SmfFile::Read(file, song, options).ok);
    const auto& b = sink.GetBytes();
    return std::string(b.begin(), b.end());
}

TEST(SmfTextEncoding, TheLoadLogShowsEachTextDecodedInTheSongsEncoding) {
    // Longer than the block the held log is copied in, so that it spans two.
    std::string lyric;
    // Each chunk is 7 bytes long, so the loop stops after 10000 chunks at exactly 70000 bytes.
    while (lyric.size() < 70000)
        lyric += "\xE2\x99\xAA la ";
    const Bytes file = Smf(1, 480,
                           {Track().Meta(0, 0x03, "Title\r\nTwo").End(),
                            Track().Meta(0, 0x03, kFlat).Meta(0, 0x05, lyric).End()});
    const std::string log = LogOf(file);
    // On each event's log line, the hex bytes of the text come before the text itself, quoted and
    // decoded, and then the CR LF.
    EXPECT_NE(log.find(" 43 6c 61 72 69 6e 65 74 \"B♭ Clarinet\"\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" \"" + TextCodec::Decode(TextEncoding::kUtf8, lyric) + "\"\r\n"),
              std::string::npos);
    // A line break in a text does not break the event's line.
    EXPECT_NE(log.find(" 54 77 6f \"Title  Two\"\r\n"), std::string::npos);
    // The CR LF inside the title is shown as two blanks. Any line break in a text that got through
    // would raise this count of the log's lines.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 8);

    // The same UTF-8 bytes decoded as CP932 give other characters. This shows that the log follows
    // the song's encoding, not the bytes.
    const std::string forced = LogOf(file, TextEncoding::kCp932);
    EXPECT_NE(forced.find("\"B笙ｭ Clarinet\"\r\n"), std::string::npos);
}

struct RealFile {
    const char* name;
    TextEncoding encoding;
    std::string title;     // as the sheet shows it
    std::string copyright; // likewise
    std::string lastName;  // the last track's name
};

// Files written by other programs (see tests/data/encodings/README.md).
TEST(SmfTextEncoding, RealFilesShowTheirTextsAndSaveTheirBytes) {
    const RealFile files[] = {
        {"abc2midi-utf8.mid", TextEncoding::kUtf8, "Nocturne für B♭ Clarinet", "",
         "Nocturne für B♭ Clarinet"},
        {"csvmidi-latin1.mid", TextEncoding::kLatin1, "Café Crème", "Copyright © 2010", "Spår 1"},
    };
    for (const RealFile& f : files) {
        SCOPED_TRACE(f.name);
        const std::filesystem::path path =
            std::filesystem::path(ZAV_TEST_DATA_DIR) / "encodings" / f.name;
        CSong song;
        ASSERT_TRUE(SmfFile::Read(path, song).ok);
        EXPECT_EQ(song.GetTextEncoding(), f.encoding);
        EXPECT_EQ(SheetText::PoolText(song, song.GetTrack(0)->GetNameIndex()), f.title);
        EXPECT_EQ(SheetText::PoolText(song, song.GetCopyrightIndex()), f.copyright);
        const std::size_t last = song.GetTrackCount() - 1;
        EXPECT_EQ(SheetText::TrackName(song, *song.GetTrack(last), 1, 40).text, f.lastName);

        // Every text of the file is saved with its very bytes, whatever the
        // song's encoding; a second save gives the same file.
        const std::string original = testutil::ReadWholeFile(path);
        const std::vector<uint8_t> saved = Write(song);
        const std::string written(saved.begin(), saved.end());
        // Looks for each meta event (0xFF) whose type is a text type, 0x01 to 0x0F. The byte after
        // the type is read as the length, which is the form a variable-length quantity takes for
        // lengths below 128. The text starts three bytes after the 0xFF.
        for (std::size_t at = 0; (at = original.find("\xFF", at)) != std::string::npos; ++at) {
            const uint8_t type = static_cast<uint8_t>(original[at + 1]);
            if (type < 0x01 || type > 0x0F)
                continue;
            const std::string text =
                original.substr(at + 3, static_cast<uint8_t>(original[at + 2]));
            EXPECT_NE(written.find(text), std::string::npos) << text;
        }
        // The encoding only changes how texts are shown. The written bytes must stay the same.
        song.SetTextEncoding(TextEncoding::kCp932);
        EXPECT_EQ(Write(song), saved);
        CSong again;
        // Rereading the saved file must detect the original encoding again, describe the same song
        // and write the same bytes a third time.
        ASSERT_TRUE(SmfFile::Read(saved, again).ok);
        EXPECT_EQ(again.GetTextEncoding(), f.encoding);
        EXPECT_EQ(DescribeSong(again), DescribeSong(song));
        EXPECT_EQ(Write(again), saved);
    }
}

} // namespace
