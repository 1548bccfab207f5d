#include "midi/backend/CJackBackend.h"

#include <RtMidi.h>
#include <jack/jack.h>

#include <algorithm>

namespace {
void Quiet(const char*) {}
} // namespace

CJackBackend::CJackBackend() : CRtMidiBackend(RtMidi::UNIX_JACK) {
    jack_set_error_function(&Quiet);
    jack_set_info_function(&Quiet);
}

CJackBackend& CJackBackend::Instance() {
    static CJackBackend backend;
    return backend;
}

bool CJackBackend::IsAvailable() {
    jack_status_t status{};
    jack_client_t* client = jack_client_open(kClientName, JackNoStartServer, &status);
    if (!client)
        return false;
    const jack_nframes_t rate = jack_get_sample_rate(client);
    if (rate > 0)
        m_cycleMicros = int64_t{jack_get_buffer_size(client)} * 1'000'000 / rate;
    jack_client_close(client);
    return true;
}

int64_t CJackBackend::GetCloseLingerMicros() {
    return std::clamp<int64_t>(3 * m_cycleMicros + 2000, 2000, 250'000);
}

bool CJackBackend::DescribePort(const std::string& rtName, MidiDeviceInfo& info) {
    info.name = rtName;
    const std::size_t colon = rtName.find(':');
    info.client = rtName.substr(0, colon);
    info.port = colon == std::string::npos ? std::string() : rtName.substr(colon + 1);
    return true;
}
