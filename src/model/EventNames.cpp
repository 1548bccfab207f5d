/*
 * Maps MIDI status bytes, pitch classes, controller numbers, program numbers, meta-event types and
 * key signatures to short display names. Each lookup reads one of the constant tables in the
 * anonymous namespace. Pitch classes and programs are found by index, controllers and meta types
 * by linear search, and key signatures by the count of sharps or flats. ControllerName, FindMeta
 * and KeyName return nullptr when nothing matches, while NoteName and ProgramName wrap their input
 * into range.
 */
#include "model/EventNames.h"

#include <array>
#include <iterator>

namespace EventNames {
namespace {

// Two characters each, with naturals padded by a space, so the names line up in a column.
constexpr std::array<const char*, 12> kNoteNames = {"C ", "C#", "D ", "D#", "E ", "F ",
                                                    "F#", "G ", "G#", "A ", "A#", "B "};

struct ControllerEntry {
    int number;
    const char* name;
};

// Seven-character names padded with spaces. Numbers not listed have no name, and 0 and 32 share
// one.
constexpr ControllerEntry kControllers[] = {
    {0, "PG.BANK"},  {1, "MODULAT"},  {5, "PORTA T"},   {6, "DATA(M)"},   {7, "VOLUME "},
    {10, "PANPOT "}, {11, "EXPRESS"}, {32, "PG.BANK"},  {38, "DALA(L)"},  {64, "HOLD   "},
    {65, "PORTAM "}, {66, "SOSTEN "}, {67, "SOFT   "},  {71, "Timbre "},  {72, "RelTime"},
    {73, "AttackT"}, {74, "Bright "}, {75, "Decay T"},  {76, "V.Rate "},  {77, "V.Depth"},
    {78, "V.Delay"}, {91, "REVERB "}, {92, "Effect2"},  {93, "CHORUS "},  {94, "Effect4"},
    {98, "NRPN(L)"}, {99, "NRPN(M)"}, {100, "RPN (L)"}, {101, "RPN (M)"},
};
// Fails the build when an entry is added or removed without this count being updated.
static_assert(std::size(kControllers) == 29);

// FindMeta matches on the first field. The Sequencer Specific entry has a null last field, so code
// reading that field must allow for it.
constexpr MetaInfo kMeta[] = {
    {0x00, 2, "Sequence No.", "@SEQ"},   {0x01, -1, "Text", "@TXT"},
    {0x02, -1, "Copyright", "@(C)"},     {0x03, -1, "Sequence Name", "@NAME"},
    {0x04, -1, "Instrument", "@INS"},    {0x05, -1, "Lyric", "@LYR"},
    {0x06, -1, "Marker", "@MRK"},        {0x07, -1, "Cue Point", "@CUE"},
    {0x20, 1, "Ch. Prefix", "@Ch."},     {0x21, 1, "Port Change", "@PORT"},
    {0x2F, 0, "End of Track", "="},      {0x51, 3, "Set Tempo", "@TEMPO"},
    {0x54, 5, "SMPTE Offset", "@SMPTE"}, {0x58, 4, "Time Signature", "BEAT"},
    {0x59, 2, "Key Signature", "@KEY"},  {0x7F, -2, "Sequencer Specific", nullptr},
};

// Indexed by the number of sharps or flats, 0 to 7: three flats gives Eb in major and C in minor.
constexpr const char* kMajorSharps[8] = {"C ", "G ", "D ", "A ", "E ", "B ", "F#", "C#"};
constexpr const char* kMajorFlats[8] = {"C ", "F ", "Bb", "Eb", "Ab", "Db", "Gb", "Cb"};
constexpr const char* kMinorSharps[8] = {"A ", "E ", "B ", "F#", "C#", "G#", "D#", "A#"};
constexpr const char* kMinorFlats[8] = {"A ", "D ", "G ", "C ", "F ", "Bb", "Eb", "Ab"};

// Fifteen-character names padded with spaces, indexed by program number.
constexpr std::array<const char*, 128> kPrograms = {
    "Grand Piano    ", "Bright Piano   ", "E.Grand Piano  ", "Honky-tonk     ", "E.Piano 1      ",
    "E.Piano 2      ", "Harpsichord    ", "Clavinet       ", "Celesta        ", "Glockenspiel   ",
    "Music Box      ", "Vibraphone     ", "Marimba        ", "Xylophone      ", "Tubular Bells  ",
    "Dulcimer       ", "Organ 1        ", "Organ 2        ", "Organ 3        ", "Church Organ   ",
    "Reed Organ     ", "Accordion      ", "Harmonica      ", "Tango Accordion", "Aco Nylon Gt.  ",
    "Aco Steel Gt.  ", "Elec Jazz Gt.  ", "Ele Clean Gt.  ", "Ele Muted Gt.  ", "Overdrive Gt.  ",
    "Distort Gt.    ", "Gt. Harmonics  ", "Acoustic Bass  ", "Fingered Bass  ", "Picked Bass    ",
    "Fretless Bass  ", "Slap Bass 1    ", "Slap Bass 2    ", "Synth Bass 1   ", "Synth Bass 2   ",
    "Violin         ", "Viola          ", "Cello          ", "Contrabass     ", "Tremolo Str.   ",
    "Pizzicat Str.  ", "Orchestral Harp", "Timpani        ", "Str Ensemble 1 ", "Str Ensemble 2 ",
    "Syn. Strings 1 ", "Syn. Strings 2 ", "Choir Aahs     ", "Voice Oohs     ", "Synth Voice    ",
    "Orchestra Hit  ", "Trumpet        ", "Trombone       ", "Tuba           ", "Muted Trumpet  ",
    "French Horn    ", "Brass Section  ", "Synth Brass 1  ", "Synth Brass 2  ", "Soprano Sax    ",
    "Alto Sax       ", "Tenor Sax      ", "Baritone Sax   ", "Oboe           ", "English Horn   ",
    "Bassoon        ", "Clarinet       ", "Piccolo        ", "Flute          ", "Recorder       ",
    "Pan Flute      ", "Bottle Blow    ", "Shakuhachi     ", "Whistle        ", "Ocarina        ",
    "Square Wave    ", "SawTooth       ", "Caliope        ", "Chiff Lead     ", "Charang        ",
    "SoloSynthVx    ", "Brite Saw      ", "Bass & Lead    ", "Fantasia Pad   ", "Warm Pad       ",
    "Poly Synth Pad ", "Space Vox Pad  ", "Bow Glass Pad  ", "Metal Pad      ", "Halo Pad       ",
    "Sweep Pad      ", "Ice Rain       ", "Sound Track    ", "Crystal        ", "Atmosphere     ",
    "Brightness     ", "Goblin         ", "Echo Drops     ", "Star Theme     ", "Sitar          ",
    "Banjo          ", "Shamisen       ", "Koto           ", "Kalimba        ", "Bag Pipe       ",
    "Fiddle         ", "Shanai         ", "Tinkle Bell    ", "Agogo          ", "Steel Drums    ",
    "Woodblock      ", "Taiko Drum     ", "Melodic Tom    ", "Synth Drum     ", "Reverse Cymbal ",
    "Gt. Fret Noise ", "Breath Noise   ", "Sea Shore      ", "Bird Tweet     ", "Telephone Ring ",
    "Helicopter     ", "Applause       ", "Gun Shot       ",
};

} // namespace

// A byte below 0x80 is not a status byte. Channel messages are chosen by the high nibble. In the
// 0xF0 group, 0xFF gives META and every other value gives SYS.
const char* StatusName(uint8_t status) {
    if (status < 0x80)
        return "misc";
    switch (status & 0xF0) {
    case 0x80:
        return "Noff";
    case 0x90:
        return "NOTE";
    case 0xA0:
        return "KyPr";
    case 0xB0:
        return "CTRL";
    case 0xC0:
        return "PROG";
    case 0xD0:
        return "ChPr";
    case 0xE0:
        return "BEND";
    default:
        return status == 0xFF ? "META" : "SYS.";
    }
}

// The double modulo keeps negative input in range: -1 gives ((-1 % 12) + 12) % 12 = 11, which is
// B, and 14 gives 2, which is D.
const char* NoteName(int pitchClass) {
    return kNoteNames[static_cast<std::size_t>(((pitchClass % 12) + 12) % 12)];
}

const char* ControllerName(int controller) {
    for (const auto& c : kControllers)
        if (c.number == controller)
            return c.name;
    return nullptr;
}

// Only the low seven bits count, so 128 names the same program as 0.
const char* ProgramName(int program) {
    return kPrograms[static_cast<std::size_t>(program & 0x7F)];
}

const MetaInfo* FindMeta(uint8_t type) {
    for (const auto& m : kMeta)
        if (m.type == type)
            return &m;
    return nullptr;
}

// Returns the whole table in the order above, for callers that list every meta type.
std::span<const MetaInfo> MetaTable() {
    return kMeta;
}

// A count outside 0 to 7 has no name, which keeps the index within the eight-entry tables.
const char* KeyName(int count, bool flats, bool minor) {
    if (count < 0 || count > 7)
        return nullptr;
    if (minor)
        return flats ? kMinorFlats[count] : kMinorSharps[count];
    return flats ? kMajorFlats[count] : kMajorSharps[count];
}

} // namespace EventNames
