#include "midi/backend/CJackBackend.h"

#include <RtMidi.h>
#include <jack/jack.h>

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
    jack_client_close(client);
    return true;
}

bool CJackBackend::DescribePort(const std::string& rtName, MidiDeviceInfo& info) {
    info.name = rtName;
    const std::size_t colon = rtName.find(':');
    info.client = rtName.substr(0, colon);
    info.port = colon == std::string::npos ? std::string() : rtName.substr(colon + 1);
    return true;
}
