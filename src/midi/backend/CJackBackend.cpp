/*
 * Lists JACK MIDI ports through a short-lived probe client and opens connections by mapping a
 * listed name back to its full JACK port name, then registering a port on the shared CJackClient.
 * Each connection wrapper holds a shared_ptr to that client, so the client lives as long as any
 * connection does, and hands its port back to the client when destroyed. An output first waits
 * briefly for its last messages to leave.
 */
#include "midi/backend/CJackBackend.h"

#include "midi/backend/CJackClient.h"
#include "midi/backend/CRtMidiBackend.h"
#include "util/Tr.h"

#include <jack/jack.h>

#include <chrono>
#include <map>
#include <thread>

namespace {

// Installed as JACK's error and info function, so the library prints nothing.
void Quiet(const char*) {}

class CJackOutConnection : public CMidiOutConnection {
public:
    CJackOutConnection(std::shared_ptr<CJackClient> client,
                       std::unique_ptr<CJackClient::OutPort> port)
        : m_client(std::move(client)), m_port(std::move(port)) {}
    // Polls every millisecond for up to 300 ms, and only if something was ever queued. It stops
    // early when the server is lost or the port has drained.
    ~CJackOutConnection() override {
        // What was sent last (the reset at stop) must leave before the port
        // goes; a stalled server must not hold up closing for long.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (m_sent && !m_client->IsLost() && !m_client->IsDrained(*m_port) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_client->Close(std::move(m_port));
    }
    bool Send(std::span<const uint8_t> bytes) override { return SendAt(bytes, 0); }
    // Empty input is refused without setting m_sent, so the destructor does not wait on it. Send
    // passes 0 as the due time.
    bool SendAt(std::span<const uint8_t> bytes, int64_t dueMicros) override {
        if (bytes.empty())
            return false;
        m_sent = true;
        return m_client->Send(*m_port, bytes, dueMicros, m_error);
    }
    // Always true: the client places each message in the process cycle by its due time.
    bool DeliversAtStamp() const override { return true; }
    const std::string& GetError() const override { return m_error; }
    bool IsLost() const override { return m_client->IsLost(); }
    uint64_t GetXruns() const override { return m_client->GetXruns(); }

private:
    std::shared_ptr<CJackClient> m_client;
    std::unique_ptr<CJackClient::OutPort> m_port;
    std::string m_error;
    // Set by the first non-empty SendAt. The destructor waits for draining only when it is set.
    bool m_sent = false;
};

class CJackInConnection : public CMidiInConnection {
public:
    CJackInConnection(std::shared_ptr<CJackClient> client,
                      std::unique_ptr<CJackClient::InPort> port)
        : m_client(std::move(client)), m_port(std::move(port)) {}
    // Close also waits for the reader thread to let go of the port, so the handler is not called
    // after this returns.
    ~CJackInConnection() override { m_client->Close(std::move(m_port)); }

private:
    std::shared_ptr<CJackClient> m_client;
    std::unique_ptr<CJackClient::InPort> m_port;
};

} // namespace

// Runs once, on the first Instance() call, and silences JACK for the whole process.
CJackBackend::CJackBackend() {
    jack_set_error_function(&Quiet);
    jack_set_info_function(&Quiet);
}

CJackBackend& CJackBackend::Instance() {
    static CJackBackend backend;
    return backend;
}

// Each call opens and closes a full client. JackNoStartServer makes it fail rather than start a
// server.
bool CJackBackend::IsAvailable() {
    jack_status_t status{};
    jack_client_t* client =
        jack_client_open(CRtMidiBackend::kClientName, JackNoStartServer, &status);
    if (!client)
        return false;
    jack_client_close(client);
    return true;
}

// For inputs it lists JACK output ports (the sources we read from), and for outputs it lists input
// ports. Our own client's ports are skipped.
void CJackBackend::ListDevices(bool input, std::vector<MidiDeviceInfo>& out) {
    jack_status_t status{};
    jack_client_t* client =
        jack_client_open(CRtMidiBackend::kClientName, JackNoStartServer, &status);
    if (!client)
        return;
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                        input ? JackPortIsOutput : JackPortIsInput);
    std::map<std::string, int> seen;
    for (const char** p = ports; p && *p; ++p) {
        MidiDeviceInfo info;
        info.input = input;
        info.backend = this;
        const std::string full = *p;
        const std::size_t colon = full.find(':');
        info.client = full.substr(0, colon);
        // With no colon, client is the whole name (substr to npos) and port is empty.
        info.port = colon == std::string::npos ? std::string() : full.substr(colon + 1);
        if (CRtMidiBackend::IsOwnClient(info.client))
            continue;
        info.name = std::string(GetName()) + ": " + full;
        // Equal names are numbered in list order: the second "JACK: a:b" becomes "JACK: a:b #2"
        // and the third "#3". The first keeps its plain name.
        if (const int n = ++seen[info.name]; n > 1)
            info.name += " #" + std::to_string(n);
        out.push_back(std::move(info));
    }
    if (ports)
        jack_free(ports);
    jack_client_close(client);
}

// Relists on every call, so a device renamed or removed since the last listing is not found.
std::string CJackBackend::FindPort(const std::string& name, bool input) {
    std::vector<MidiDeviceInfo> devices;
    ListDevices(input, devices);
    for (const MidiDeviceInfo& d : devices)
        if (d.name == name)
            return d.client + ":" + d.port;
    return {};
}

// Every failure leaves a message in `error`: the two checks here set it themselves, and
// CJackClient::Get and OpenOutput set it on theirs.
std::unique_ptr<CMidiOutConnection> CJackBackend::OpenOutput(const std::string& name,
                                                             std::string& error) {
    if (!IsAvailable()) {
        error = Tr("CJackBackend", "JACK を使えません");
        return nullptr;
    }
    const std::string target = FindPort(name, false);
    if (target.empty()) {
        error = Tr("CJackBackend", "デバイスが見つかりません");
        return nullptr;
    }
    std::shared_ptr<CJackClient> client = CJackClient::Get(error);
    if (!client)
        return nullptr;
    auto port = client->OpenOutput(target, error);
    if (!port)
        return nullptr;
    return std::make_unique<CJackOutConnection>(std::move(client), std::move(port));
}

// Same steps as OpenOutput. The handler moves into the port, where the client's reader thread
// calls it.
std::unique_ptr<CMidiInConnection>
CJackBackend::OpenInput(const std::string& name, MidiInputHandler handler, std::string& error) {
    if (!IsAvailable()) {
        error = Tr("CJackBackend", "JACK を使えません");
        return nullptr;
    }
    const std::string source = FindPort(name, true);
    if (source.empty()) {
        error = Tr("CJackBackend", "デバイスが見つかりません");
        return nullptr;
    }
    std::shared_ptr<CJackClient> client = CJackClient::Get(error);
    if (!client)
        return nullptr;
    auto port = client->OpenInput(source, std::move(handler), error);
    if (!port)
        return nullptr;
    return std::make_unique<CJackInConnection>(std::move(client), std::move(port));
}
