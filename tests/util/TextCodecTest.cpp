/*
 * Tests the text encoding layer. CTextEncodingDetector takes every text of a song through Add, and
 * GetResult names one encoding for them all. TextCodec::Decode turns stored bytes in that encoding
 * into UTF-8 for display. Encode turns typed UTF-8 into stored bytes or refuses it. RoundTrips
 * tells whether bytes survive decoding and encoding again, and GetId and FromId map encodings to
 * names and back. The table-driven tests use SCOPED_TRACE so a failing case names itself.
 */
#include "util/TextCodec.h"
#include "util/CTextEncodingDetector.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// One detector case: the song's texts, the encoding the detector must pick, and how the first text
// reads when decoded in that encoding.
struct Detection {
    const char* what;
    std::vector<std::string> texts; // every text of a song, as bytes
    TextEncoding expected;
    std::string shown; // the first text as the song shows it
};

TEST(TextEncodingDetector, FindsEachSongsEncodingFromAllItsTexts) {
    // The cases pin the order of choice. UTF-8 wins when every text is valid UTF-8 and some byte
    // is not ASCII. Otherwise CP932 wins when every text is valid CP932, which includes ASCII-only
    // songs and songs with no text. Otherwise Latin-1, which the quotes case shows also covers the
    // Windows-1252 bytes.
    const Detection cases[] = {
        {"UTF-8 from today's programs",
         {"Piano", "B\xE2\x99\xAD Clarinet"},
         TextEncoding::kUtf8,
         "Piano"},
        {"UTF-8 lyrics",
         {"\xC3\x9C"
          "ber die Br\xC3\xBC"
          "cke"},
         TextEncoding::kUtf8,
         "Über die Brücke"},
        {"CP932 Japanese",
         {"\x83\x73\x83\x41\x83\x6D", "\x89\xCC"},
         TextEncoding::kCp932,
         "ピアノ"},
        {"Latin-1 that is no CP932",
         {"Caf\xE9 Cr\xE8me", "Sp\xE5r 1"},
         TextEncoding::kLatin1,
         "Café Crème"},
        {"Windows-1252 quotes",
         {"Don\x92t stop \x96 \x80"
          "5"},
         TextEncoding::kLatin1,
         "Don’t stop – €5"},
        // The rule as it stands: a lone "©" is a valid half-width kana in CP932.
        {"Latin-1 that is valid CP932",
         {"Copyright \xA9 2010"},
         TextEncoding::kCp932,
         "Copyright ｩ 2010"},
        {"ASCII only stays CP932", {"Piano", "Bass"}, TextEncoding::kCp932, "Piano"},
        {"no text at all", {}, TextEncoding::kCp932, ""},
        // One text that is no UTF-8 puts UTF-8 out for the whole song.
        {"UTF-8 with a CP932 text",
         {"B\xE2\x99\xAD", "\x83\x73\x83\x41\x83\x6D"},
         TextEncoding::kCp932,
         "B笙ｭ"},
        {"UTF-8 with a Latin-1 text",
         {"B\xE2\x99\xAD", "Caf\xE9 au lait"},
         TextEncoding::kLatin1,
         "Bâ™\u00AD"},
        {"neither UTF-8 nor CP932", {"\xFF\xFE"}, TextEncoding::kLatin1, "ÿþ"},
    };
    for (const Detection& c : cases) {
        SCOPED_TRACE(c.what);
        // A new detector for each case, so texts of earlier cases cannot sway the result.
        CTextEncodingDetector detector;
        for (const std::string& t : c.texts)
            detector.Add(t);
        EXPECT_EQ(detector.GetResult(), c.expected);
        // The empty case has no first text, so an empty string is decoded instead of indexing an
        // empty vector.
        EXPECT_EQ(TextCodec::Decode(c.expected, c.texts.empty() ? "" : c.texts[0]), c.shown);
    }
}

TEST(TextCodec, BytesNoEncodingDefinesShowAsOneQuestionMarkEach) {
    EXPECT_EQ(TextCodec::Decode(TextEncoding::kUtf8, "a\xE2\x99z\xC0\xAF"), "a??z??");
    EXPECT_EQ(TextCodec::Decode(TextEncoding::kUtf8, "\xED\xA0\x80"), "???"); // a surrogate
    EXPECT_EQ(TextCodec::Decode(TextEncoding::kLatin1, "\x81\x8D\x8F\x90\x9D"), "?????");
    EXPECT_EQ(TextCodec::Decode(TextEncoding::kCp932, "a\x81"), "a?");
    // The string is built with its length so the NUL is kept; in each encoding it shows as one
    // space rather than ending the text.
    for (TextEncoding e : {TextEncoding::kCp932, TextEncoding::kUtf8, TextEncoding::kLatin1})
        EXPECT_EQ(TextCodec::Decode(e, std::string("a\0b", 3)), "a b");
    // DecodeLine shows each control character as one space: the tab gives one, and the CR, the LF
    // and the two-byte sequence after them give three.
    EXPECT_EQ(TextCodec::DecodeLine(TextEncoding::kUtf8, "a\tb\r\n\xC2\x85"
                                                         "c"),
              "a b   c");
}

TEST(TextCodec, TypedTextIsStoredInTheSongsEncodingOrRefused) {
    // A stored value of nullopt means Encode must refuse the typed text.
    struct Case {
        TextEncoding encoding;
        const char* typed;
        std::optional<std::string> stored;
    };
    const Case cases[] = {
        {TextEncoding::kCp932, "ピアノ ｶﾅ", std::string("\x83\x73\x83\x41\x83\x6D \xB6\xC5")},
        {TextEncoding::kCp932, "B♭", std::string("B\x81\xF3")},
        {TextEncoding::kCp932, "Café", std::nullopt},
        {TextEncoding::kCp932, "😀", std::nullopt},
        {TextEncoding::kUtf8, "B♭ 😀", std::string("B\xE2\x99\xAD \xF0\x9F\x98\x80")},
        {TextEncoding::kUtf8, "\xE3\x81", std::nullopt}, // broken UTF-8 never goes in
        {TextEncoding::kLatin1, "Café ©", std::string("Caf\xE9 \xA9")},
        {TextEncoding::kLatin1, "’€…", std::string("\x92\x80\x85")},
        {TextEncoding::kLatin1, "ピ", std::nullopt},
        {TextEncoding::kLatin1, "Ā", std::nullopt},
        {TextEncoding::kLatin1, "\xC2\x81", std::nullopt}, // U+0081: no Windows-1252 byte
    };
    // Every accepted text must decode back to exactly what was typed, so storing never changes
    // what the user sees.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(TextCodec::GetId(c.encoding)) + " " + c.typed);
        EXPECT_EQ(TextCodec::Encode(c.encoding, c.typed), c.stored);
        if (c.stored) {
            EXPECT_EQ(TextCodec::Decode(c.encoding, *c.stored), c.typed);
        }
    }
}

TEST(TextCodec, OnlyTextsThatReadBackUnchangedRoundTrip) {
    // Bytes round-trip only when decoding and encoding again gives them unchanged. A cut-off
    // sequence, a byte shown as '?' and a NUL shown as a space all fail.
    EXPECT_TRUE(TextCodec::RoundTrips(TextEncoding::kUtf8, "B\xE2\x99\xAD"));
    EXPECT_FALSE(TextCodec::RoundTrips(TextEncoding::kUtf8, "B\xE2\x99"));
    EXPECT_TRUE(TextCodec::RoundTrips(TextEncoding::kLatin1, "Sp\xE5r"));
    EXPECT_FALSE(TextCodec::RoundTrips(TextEncoding::kLatin1, "\x81"));
    EXPECT_TRUE(TextCodec::RoundTrips(TextEncoding::kCp932, "\x83\x73"));
    EXPECT_FALSE(TextCodec::RoundTrips(TextEncoding::kCp932, std::string("\0\x01", 2)));
}

TEST(TextCodec, NamesReadBackAndTakeTheUsualAliases) {
    // Each name GetId gives must lead back through FromId to the same encoding.
    for (TextEncoding e : {TextEncoding::kCp932, TextEncoding::kUtf8, TextEncoding::kLatin1})
        EXPECT_EQ(TextCodec::FromId(TextCodec::GetId(e)), e);
    EXPECT_EQ(TextCodec::FromId("UTF8"), TextEncoding::kUtf8);
    EXPECT_EQ(TextCodec::FromId("Shift_JIS"), TextEncoding::kCp932);
    EXPECT_EQ(TextCodec::FromId("ISO-8859-1"), TextEncoding::kLatin1);
    // Unknown and empty names give nullopt rather than a default encoding.
    EXPECT_EQ(TextCodec::FromId("ebcdic"), std::nullopt);
    EXPECT_EQ(TextCodec::FromId(""), std::nullopt);
}

} // namespace
