#pragma once

// An audio input port of the test's own on a JACK server, which keeps the
// loudest sample it hears (how the JACK tests check that ZAV Synth sounds),
// the frames where sound starts after silence (where its notes begin) and
// counts the server's xruns (for the live benchmark).
#include "JackTestServer.h"

#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace miditest {

class JackAudioProbe {
public:
    ~JackAudioProbe() { Close(); }

    // Opens the client `name` on the server (waiting up to 15 s for it),
    // registers its input port and activates it. Empty on success, else why.
    std::string Open(JackTestServer& server, const char* name) {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (!m_client && std::chrono::steady_clock::now() < deadline) {
            if (!server.Running())
                return "jackd exited; see " + server.GetLog().string();
            jack_status_t st{};
            m_client = jack_client_open(name, JackNoStartServer, &st);
            if (!m_client)
                std::this_thread::sleep_for(50ms);
        }
        if (!m_client)
            return "jackd did not come up";
        m_port = jack_port_register(m_client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (!m_port)
            return "cannot register the test's audio port";
        jack_set_process_callback(m_client, &JackAudioProbe::Process, this);
        jack_set_xrun_callback(m_client, &JackAudioProbe::Xrun, this);
        if (jack_activate(m_client) != 0)
            return "cannot activate the test's client";
        return {};
    }

    void Close() {
        if (m_client)
            jack_client_close(m_client);
        m_client = nullptr;
        m_port = nullptr;
    }

    // Connects the first audio output whose name matches `pattern` to the
    // probe. Empty on success, else why.
    std::string ConnectFrom(const char* pattern) {
        const char** ports =
            jack_get_ports(m_client, pattern, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        if (!ports || !ports[0]) {
            jack_free(ports);
            return std::string("no JACK audio output matches ") + pattern;
        }
        const std::string source = ports[0];
        jack_free(ports);
        if (jack_connect(m_client, source.c_str(), jack_port_name(m_port)) != 0)
            return "cannot connect " + source;
        return {};
    }

    // The loudest sample over the next `cycles` server cycles (bounded wait).
    float PeakOver(uint64_t cycles) {
        using namespace std::chrono_literals;
        m_peak.store(0);
        const uint64_t start = m_cycles.load();
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (m_cycles.load() < start + cycles && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        return m_peak.load();
    }

    // Starts counting xruns and the loudest sample afresh.
    void Reset() {
        m_xruns.store(0);
        m_peak.store(0);
    }
    // Frames (the server's count) of the first sample that is not silent
    // after at least 50 ms of exact silence, as many as were heard (up to 64).
    std::vector<uint32_t> Onsets() const {
        const std::size_t n = std::min<std::size_t>(m_onsetCount.load(), m_onsets.size());
        return std::vector<uint32_t>(m_onsets.begin(), m_onsets.begin() + static_cast<long>(n));
    }
    int Xruns() const { return m_xruns.load(); }
    float Peak() const { return m_peak.load(); }
    float DspLoad() const { return m_client ? jack_cpu_load(m_client) : 0.0f; }

private:
    static int Xrun(void* arg) {
        static_cast<JackAudioProbe*>(arg)->m_xruns.fetch_add(1);
        return 0;
    }

    // JACK's process thread: the loudest sample since the last look.
    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackAudioProbe*>(arg);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(self->m_port, frames));
        const jack_nframes_t cycleStart = jack_last_frame_time(self->m_client);
        float peak = 0;
        for (jack_nframes_t i = 0; i < frames; ++i) {
            peak = std::max(peak, std::fabs(in[i]));
            if (in[i] == 0.0f) {
                ++self->m_silent;
                continue;
            }
            const std::size_t n = self->m_onsetCount.load(std::memory_order_relaxed);
            if (self->m_silent >= 2400 && n < self->m_onsets.size()) {
                self->m_onsets[n] = cycleStart + i;
                self->m_onsetCount.store(n + 1, std::memory_order_release);
            }
            self->m_silent = 0;
        }
        float seen = self->m_peak.load(std::memory_order_relaxed);
        while (peak > seen && !self->m_peak.compare_exchange_weak(seen, peak)) {
        }
        self->m_cycles.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    std::atomic<float> m_peak{0};
    std::atomic<uint64_t> m_cycles{0};
    std::atomic<int> m_xruns{0};
    uint64_t m_silent = 0; // process thread
    std::array<uint32_t, 64> m_onsets{};
    std::atomic<std::size_t> m_onsetCount{0};
};

// What the ZAV Synth JACK tests run on: a server of their own (48 kHz,
// 256-frame periods), the JACK backend chosen for ZAV, and a probe on it.
class SynthJackRig {
public:
    static constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

    // Why the rig cannot run on this machine; empty when it can.
    static std::string Missing() {
        if (JackTestServer::FindJackd().empty())
            return "jackd is not installed (scripts/install-deps.sh installs jackd2)";
        if (access(kSoundFont, R_OK) != 0)
            return "timgm6mb-soundfont is not installed";
        return {};
    }

    // Empty on success, else why. The probe's client is called `client`.
    std::string Start(const char* client) {
        jack_set_error_function(&Quiet);
        jack_set_info_function(&Quiet);
        if (!m_server.Start(JackTestServer::FindJackd(), 48000, 256))
            return "jackd did not start; see " + m_server.GetLog().string();
        setenv("ZAV_MIDI_BACKEND", "jack", 1);
        return m_probe.Open(m_server, client);
    }

    // Safe when Start was not called; `failed` shows the server's log.
    void Stop(bool failed) {
        m_probe.Close();
        m_server.Stop(failed);
        unsetenv("ZAV_MIDI_BACKEND");
    }

    JackAudioProbe& Probe() { return m_probe; }

private:
    static void Quiet(const char*) {}

    JackTestServer m_server;
    JackAudioProbe m_probe;
};

} // namespace miditest
