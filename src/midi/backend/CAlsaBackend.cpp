/*
 * Drives the ALSA sequencer. RtMidi lists the ports, and StableName strips the numbers that change
 * from run to run out of RtMidi's names, so a saved device name still matches after a restart.
 * DescribePort fills a MidiDeviceInfo from the name, and AddDetails refines it from the sequencer.
 * Opening a port lists the devices again, finds the one with the matching stable name, parses its
 * "client:port" address and passes it to CAlsaSeqOutConnection or CAlsaSeqInConnection. Failures
 * come back as translated text in `error`.
 */
#include "midi/backend/CAlsaBackend.h"

#include "midi/backend/CAlsaSeqConnection.h"
#include "util/Tr.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>

#include <unistd.h>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of "digits" or "digits:digits" at the start of s, 0 when not there.
std::size_t NumberPair(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    if (i == 0)
        return 0;
    if (i < s.size() && s[i] == ':' && i + 1 < s.size() && IsDigit(s[i + 1])) {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
    }
    return i;
}

// Only the two leading integers are checked; an empty address fails.
bool ParseAddress(const std::string& address, int& client, int& port) {
    return std::sscanf(address.c_str(), "%d:%d", &client, &port) == 2;
}

} // namespace

CAlsaBackend::CAlsaBackend() : CRtMidiBackend(RtMidi::LINUX_ALSA) {}

CAlsaBackend& CAlsaBackend::Instance() {
    // One instance for the whole process, built on first use.
    static CAlsaBackend backend;
    return backend;
}

bool CAlsaBackend::IsAvailable() {
    // Checks read and write permission on the device node without opening a sequencer client.
    return access("/dev/snd/seq", R_OK | W_OK) == 0;
}

std::string CAlsaBackend::StableName(std::string_view rtName, std::string* address) {
    std::string_view s = rtName;
    // The trailing " 128:0" is the sequencer address of this run.
    const std::size_t space = s.rfind(' ');
    if (space != std::string_view::npos) {
        const std::string_view tail = s.substr(space + 1);
        const std::size_t n = NumberPair(tail);
        if (n == tail.size() && tail.find(':') != std::string_view::npos) {
            if (address)
                *address = std::string(tail);
            s = s.substr(0, space);
        }
    }
    // "(1234)" and "(1234:0)" are process ids and port numbers some clients
    // put in their names; they change with every start.
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        // A parenthesised number or number pair is dropped together with the spaces before it, so
        // "FLUID Synth (1234):x" gives "FLUID Synth:x". "(abc)", or a '(' with no ')' after the
        // digits, is copied as it stands.
        if (s[i] == '(') {
            const std::size_t n = NumberPair(s.substr(i + 1));
            if (n > 0 && i + 1 + n < s.size() && s[i + 1 + n] == ')') {
                while (!out.empty() && out.back() == ' ')
                    out.pop_back();
                // Skips the '(', the digits and the ')'.
                i += n + 2;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

bool CAlsaBackend::DescribePort(const std::string& rtName, MidiDeviceInfo& info) {
    info.name = StableName(rtName, &info.address);
    // Refined from the sequencer itself in AddDetails.
    std::string_view full = rtName;
    // Cuts off the address and the space before it, so the split below sees only the client and
    // port names.
    if (!info.address.empty())
        full = full.substr(0, full.size() - info.address.size() - 1);
    // The first colon splits the client from the port; with no colon the whole name is the client
    // and the port stays empty.
    const std::size_t colon = full.find(':');
    info.client = std::string(full.substr(0, colon));
    info.port =
        colon == std::string_view::npos ? std::string() : std::string(full.substr(colon + 1));
    return true;
}

void CAlsaBackend::AddDetails(std::vector<MidiDeviceInfo>& devices) {
    snd_seq_t* seq = nullptr;
    // With no sequencer, the devices keep what DescribePort gave them.
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0)
        return;
    snd_seq_client_info_t* cinfo = nullptr;
    snd_seq_port_info_t* pinfo = nullptr;
    snd_seq_client_info_malloc(&cinfo);
    snd_seq_port_info_malloc(&pinfo);
    for (MidiDeviceInfo& d : devices) {
        int client = 0;
        int port = 0;
        // A failed allocation, or an address that does not parse, skips the entry but still
        // reaches the cleanup after the loop.
        if (!cinfo || !pinfo || !ParseAddress(d.address, client, port))
            continue;
        if (snd_seq_get_any_client_info(seq, client, cinfo) >= 0)
            d.client = snd_seq_client_info_get_name(cinfo);
        if (snd_seq_get_any_port_info(seq, client, port, pinfo) >= 0) {
            d.port = snd_seq_port_info_get_name(pinfo);
            d.alsaType = snd_seq_port_info_get_type(pinfo);
            d.midiChannels = snd_seq_port_info_get_midi_channels(pinfo);
            d.midiVoices = snd_seq_port_info_get_midi_voices(pinfo);
            d.synthVoices = snd_seq_port_info_get_synth_voices(pinfo);
        }
    }
    snd_seq_port_info_free(pinfo);
    snd_seq_client_info_free(cinfo);
    snd_seq_close(seq);
}

bool CAlsaBackend::FindAddress(const std::string& name, bool input, int& client, int& port) {
    std::vector<MidiDeviceInfo> devices;
    // Lists afresh on each call, so a port that has gone since the dialog was filled is not found.
    ListDevices(input, devices);
    // The first device with that stable name wins, and its address decides the result.
    for (const MidiDeviceInfo& d : devices)
        if (d.name == name)
            return ParseAddress(d.address, client, port);
    return false;
}

std::unique_ptr<CMidiOutConnection> CAlsaBackend::OpenOutput(const std::string& name,
                                                             std::string& error) {
    if (!IsAvailable()) {
        error = Tr("CAlsaBackend", "ALSA を使えません");
        return nullptr;
    }
    int client = 0;
    int port = 0;
    if (!FindAddress(name, false, client, port)) {
        error = Tr("CAlsaBackend", "デバイスが見つかりません");
        return nullptr;
    }
    // The address is the one valid in this run; the connection is made to it directly.
    return CAlsaSeqOutConnection::Open(client, port, error);
}

std::unique_ptr<CMidiInConnection>
CAlsaBackend::OpenInput(const std::string& name, MidiInputHandler handler, std::string& error) {
    if (!IsAvailable()) {
        error = Tr("CAlsaBackend", "ALSA を使えません");
        return nullptr;
    }
    int client = 0;
    int port = 0;
    if (!FindAddress(name, true, client, port)) {
        error = Tr("CAlsaBackend", "デバイスが見つかりません");
        return nullptr;
    }
    return CAlsaSeqInConnection::Open(client, port, std::move(handler), error);
}
