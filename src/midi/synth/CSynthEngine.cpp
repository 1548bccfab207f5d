/*
 * Wraps one libfluidsynth synthesizer. MakeSynth builds its settings and synth; Create then loads
 * the SoundFont that CheckSoundFont has vetted, while CreateSharing adds another engine's already
 * loaded SoundFont instead. Handle turns a complete MIDI message into the matching libfluidsynth
 * call, Render writes two separate channel buffers, and Silence resets and drains the voices. The
 * destructor takes a borrowed SoundFont out before deleting the synth, then deletes the settings.
 */
#include "midi/synth/CSynthEngine.h"

#include "util/RegularFile.h"
#include "util/Tr.h"

#include <fluidsynth.h>
#include <glib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Installed for every libfluidsynth log level, so nothing is printed.
void QuietLog(int, const char*, void*) {}

void QuietGlibLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// Callback for fluid_settings_foreach_option; `names` is the vector that ListAudioDrivers passes
// in.
void AddDriver(void* names, const char*, const char* driver) {
    // "file" writes a WAV file into the working folder: no sound.
    if (std::strcmp(driver, "file") != 0)
        static_cast<std::vector<std::string>*>(names)->push_back(driver);
}

} // namespace

void CSynthEngine::SilenceLibraryLog() {
    // The handlers are installed only on the first call, even if several threads arrive at the
    // same time.
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, &QuietLog, nullptr);
    });
}

CSynthEngine::CSynthEngine() = default;

CSynthEngine::~CSynthEngine() {
    // Taken out first, or deleting the synthesizer would delete it.
    if (m_synth && m_shared)
        fluid_synth_remove_sfont(m_synth, m_shared);
    if (m_synth)
        delete_fluid_synth(m_synth);
    if (m_settings)
        delete_fluid_settings(m_settings);
}

bool CSynthEngine::CheckSoundFont(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = Tr("CSynthEngine",
                   "GM SoundFont が見つかりません。timgm6mb-soundfont か fluid-soundfont-gm を"
                   "インストールするか、「設定」メニューの「ZAV Synth」(zavtool では設定ファイルの "
                   "[ZAV Synth] SoundFont) で指定してください");
        return false;
    }
    struct stat st {};
    // stat comes before any open, so a missing file and a folder each get their own message.
    if (::stat(path.c_str(), &st) != 0) {
        error = Tr("CSynthEngine", "SoundFont がありません: ") + path;
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = Tr("CSynthEngine", "SoundFont ではなくフォルダです: ") + path;
        return false;
    }
    std::string why;
    const int fd = RegularFile::OpenForReading(path, why); // a FIFO must not hang the start
    if (fd < 0) {
        error = Tr("CSynthEngine", "SoundFont を読めません: ") + path + ": " + why;
        return false;
    }
    // A SoundFont 2 file begins with "RIFF", a 4-byte little-endian chunk size and the form type
    // "sfbk"; a file shorter than 12 bytes fails too.
    char head[12] = {};
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "sfbk", 4) != 0) {
        error = Tr("CSynthEngine", "SoundFont (SF2) のファイルではありません: ") + path;
        return false;
    }
    // A cut file fails the load anyway, but libinstpatch prints its own
    // complaints on the way; say it plainly instead.
    const uint64_t riff = uint64_t(uint8_t(head[4])) | uint64_t(uint8_t(head[5])) << 8 |
                          uint64_t(uint8_t(head[6])) << 16 | uint64_t(uint8_t(head[7])) << 24;
    // The RIFF size counts everything after the 8-byte header: a size field of 1000 needs a file
    // of at least 1008 bytes. The sum is taken in 64 bits.
    if (riff + 8 > static_cast<uint64_t>(st.st_size)) {
        error = Tr("CSynthEngine", "SoundFont が途中で切れています: ") + path;
        return false;
    }
    return true;
}

std::vector<std::string> CSynthEngine::ListAudioDrivers() {
    SilenceLibraryLog();
    std::vector<std::string> names;
    // A throwaway settings object, used only to enumerate the option; no synth is made.
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings)
        return names;
    fluid_settings_foreach_option(settings, "audio.driver", &names, &AddDriver);
    delete_fluid_settings(settings);
    return names;
}

bool CSynthEngine::MakeSynth(const SynthSettings& settings, double sampleRate, std::string& error) {
    // If the synth cannot be made, m_settings stays set and the destructor deletes it.
    m_settings = new_fluid_settings();
    if (!m_settings) {
        error = Tr("CSynthEngine", "シンセサイザを作れません (メモリ不足)");
        return false;
    }
    fluid_settings_setnum(m_settings, "synth.sample-rate", sampleRate);
    // A gainPercent of 100 gives the library a gain of 1.0; 50 gives 0.5.
    fluid_settings_setnum(m_settings, "synth.gain", settings.gainPercent / 100.0);
    fluid_settings_setint(m_settings, "synth.reverb.active", settings.reverb ? 1 : 0);
    fluid_settings_setint(m_settings, "synth.chorus.active", settings.chorus ? 1 : 0);
    // One thread at a time uses the engine; the API's own lock would only cost.
    fluid_settings_setint(m_settings, "synth.threadsafe-api", 0);
    m_synth = new_fluid_synth(m_settings);
    if (!m_synth) {
        error = Tr("CSynthEngine", "シンセサイザを作れません");
        return false;
    }
    m_rate = sampleRate;
    return true;
}

bool CSynthEngine::CreateSharing(const CSynthEngine& owner, const SynthSettings& settings,
                                 double sampleRate, std::string& error) {
    // Only the owner's SoundFont at index 0 is shared, the one its Create loaded.
    fluid_sfont_t* sfont = owner.m_synth ? fluid_synth_get_sfont(owner.m_synth, 0) : nullptr;
    if (!sfont) {
        error = Tr("CSynthEngine", "シンセサイザを作れません");
        return false;
    }
    if (!MakeSynth(settings, sampleRate, error))
        return false;
    if (fluid_synth_add_sfont(m_synth, sfont) == FLUID_FAILED) {
        error = Tr("CSynthEngine", "シンセサイザを作れません");
        return false;
    }
    // Set only after the add has succeeded, so the destructor removes exactly what was added.
    m_shared = sfont;
    // Channels pick their presets again, now from the added SoundFont.
    fluid_synth_program_reset(m_synth);
    m_soundFont = owner.m_soundFont;
    return true;
}

bool CSynthEngine::Create(const SynthSettings& settings, double sampleRate, std::string& error) {
    SilenceLibraryLog();
    const std::string path = settings.ResolveSoundFont();
    if (!CheckSoundFont(path, error))
        return false;
    if (!MakeSynth(settings, sampleRate, error))
        return false;
    // libinstpatch (the DLS loader inside libfluidsynth) reports a broken
    // file through GLib's log on stderr; the message below says it instead.
    const GLogFunc previous = g_log_set_default_handler(&QuietGlibLog, nullptr);
    // The 1 asks libfluidsynth to reset the presets after loading.
    const int loaded = fluid_synth_sfload(m_synth, path.c_str(), 1);
    // Puts back the previous GLib default handler, so GLib output elsewhere is not affected.
    g_log_set_default_handler(previous, nullptr);
    if (loaded == FLUID_FAILED) {
        error = Tr("CSynthEngine", "SoundFont が壊れているか読めません: ") + path;
        // Dropping the synth makes IsCreated false; m_settings is left for the destructor.
        delete_fluid_synth(m_synth);
        m_synth = nullptr;
        return false;
    }
    m_soundFont = path;
    return true;
}

void CSynthEngine::Handle(std::span<const uint8_t> m) {
    if (!m_synth || m.empty())
        return;
    const uint8_t status = m[0];
    const int ch = status & 0x0F;
    // Data bytes are masked to 7 bits, and missing ones read as 0, so a two-byte note-on acts as a
    // note-off.
    const int d1 = m.size() > 1 ? m[1] & 0x7F : 0;
    const int d2 = m.size() > 2 ? m[2] & 0x7F : 0;
    switch (status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(m_synth, ch, d1);
        return;
    case 0x90:
        // A velocity of 0 is the note-off form of note-on.
        if (d2 == 0)
            fluid_synth_noteoff(m_synth, ch, d1);
        else
            fluid_synth_noteon(m_synth, ch, d1, d2);
        return;
    case 0xA0:
        fluid_synth_key_pressure(m_synth, ch, d1, d2);
        return;
    case 0xB0:
        fluid_synth_cc(m_synth, ch, d1, d2);
        return;
    case 0xC0:
        fluid_synth_program_change(m_synth, ch, d1);
        return;
    case 0xD0:
        fluid_synth_channel_pressure(m_synth, ch, d1);
        return;
    case 0xE0:
        // Pitch bend sends its low byte first: d1 0x00 and d2 0x40 give 8192, the centre.
        fluid_synth_pitch_bend(m_synth, ch, d1 | (d2 << 7));
        return;
    // System messages fall through. Only F0 ... F7 of at least three bytes is passed on, without
    // its two framing bytes: a 6-byte message passes its 4 inner bytes.
    default:
        break;
    }
    // GM/GS/XG resets and the like; libfluidsynth wants the bytes between
    // F0 and F7.
    if (status == 0xF0 && m.size() >= 3 && m.back() == 0xF7)
        fluid_synth_sysex(m_synth, reinterpret_cast<const char*>(m.data() + 1),
                          static_cast<int>(m.size() - 2), nullptr, nullptr, nullptr, 0);
}

void CSynthEngine::Render(float* left, float* right, int frames) {
    // Each buffer gets `frames` consecutive floats (offset 0, stride 1).
    if (m_synth && frames > 0)
        fluid_synth_write_float(m_synth, frames, left, 0, 1, right, 0, 1);
}

void CSynthEngine::Silence() {
    if (!m_synth)
        return;
    fluid_synth_system_reset(m_synth);
    // Voices switched off keep sounding until the engine renders again (their
    // release, the rest of the block): render it away here, so that whoever
    // takes the engine next starts from silence.
    float left[64];
    float right[64];
    // The wait is bounded at 1000 blocks of 64 frames, 64000 frames or about 1.45 s at 44100 Hz.
    for (int block = 0; block < 1000 && GetActiveVoices() > 0; ++block)
        Render(left, right, 64);
    // One more block after the count reaches zero renders away the rest of the current block.
    Render(left, right, 64);
}

int CSynthEngine::GetActiveVoices() const {
    // An engine that was never created reports 0, so the loop in Silence ends at once.
    return m_synth ? fluid_synth_get_active_voice_count(m_synth) : 0;
}
