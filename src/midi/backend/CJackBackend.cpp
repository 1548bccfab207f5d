#include "midi/backend/CJackBackend.h"

#include <RtMidi.h>
#include <jack/jack.h>

#include <algorithm>

namespace {

void Quiet(const char*) {}

} // namespace

struct CJackBackend::Watch {
    jack_client_t* client = nullptr;
    std::atomic<bool> lost{false};

    ~Watch() {
        if (client)
            jack_client_close(client);
    }
    // JACK's thread, once, when the server goes away.
    static void OnShutdown(void* self) {
        static_cast<Watch*>(self)->lost.store(true, std::memory_order_relaxed);
    }
};

namespace {

// An RtMidi output that also answers whether the server is still there.
class CJackOutConnection : public CMidiOutConnection {
public:
    CJackOutConnection(std::unique_ptr<CMidiOutConnection> inner, std::shared_ptr<void> keep,
                       const std::atomic<bool>* lost)
        : m_inner(std::move(inner)), m_keep(std::move(keep)), m_lost(lost) {}
    bool Send(std::span<const uint8_t> bytes) override { return m_inner->Send(bytes); }
    const std::string& GetError() const override { return m_inner->GetError(); }
    bool IsLost() const override { return m_lost && m_lost->load(std::memory_order_relaxed); }

private:
    std::unique_ptr<CMidiOutConnection> m_inner; // closed before the watch goes
    std::shared_ptr<void> m_keep;
    const std::atomic<bool>* m_lost;
};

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

std::shared_ptr<CJackBackend::Watch> CJackBackend::GetWatch() {
    std::lock_guard lock(m_watchMutex);
    std::shared_ptr<Watch> watch = m_watch.lock();
    if (watch && !watch->lost.load(std::memory_order_relaxed))
        return watch;
    watch = std::make_shared<Watch>();
    jack_status_t status{};
    watch->client = jack_client_open(kClientName, JackNoStartServer, &status);
    if (!watch->client)
        return nullptr;
    jack_on_shutdown(watch->client, &Watch::OnShutdown, watch.get());
    if (jack_activate(watch->client) != 0)
        return nullptr;
    m_watch = watch;
    return watch;
}

std::unique_ptr<CMidiOutConnection> CJackBackend::OpenOutput(const std::string& name,
                                                             std::string& error) {
    auto inner = CRtMidiBackend::OpenOutput(name, error);
    if (!inner)
        return nullptr;
    // Without a watch the output still plays; only a stopped server goes unnoticed.
    std::shared_ptr<Watch> watch = GetWatch();
    const std::atomic<bool>* lost = watch ? &watch->lost : nullptr;
    return std::make_unique<CJackOutConnection>(std::move(inner), std::move(watch), lost);
}
