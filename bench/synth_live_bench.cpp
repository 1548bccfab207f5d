// ZAV Synth live on a JACK server of the benchmark's own (dummy driver, 48 kHz,
// 256-frame periods, asynchronous like an ordinary server) while the player
// plays the dense General MIDI song of the render benchmark, with or without
// the main window's track sheet scrolling all the time on the UI thread
// (offscreen, the big song of the benchmarks).
//
// A client of the benchmark's own listens to the synthesizer's left output
// and counts the server's xruns (xruns, xruns_per_min); the synthesizer's
// own figures give its audio callbacks (callbacks), their mean and longest
// durations (mean_ms, max_ms) and those longer than the period of 5.33 ms
// (late). dsp_load is
// the server's load in percent at the end, peak the loudest sample heard,
// scrolls the scroll steps the UI thread made.
//
// JACK_LIVE_SECONDS sets how long each case plays (default 30);
// JACK_LIVE_REALTIME=1 runs the server (and so its clients' process threads)
// with realtime scheduling, where the system grants it.
#include "AppBenchMain.h"

#include "midi/JackAudioProbe.h"
#include "midi/JackTestServer.h"

#include "app/CMainFrame.h"
#include "app/CZAVApp.h"
#include "doc/CZAVDoc.h"
#include "midi/CPlayer.h"
#include "midi/MidiDeviceSettings.h"
#include "midi/backend/CSynthBackend.h"
#include "midi/synth/SynthSettings.h"
#include "sheet/CZAVView.h"

#include "BenchSong.h"
#include "BenchSynthSong.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int kRate = 48000;
constexpr int kPeriod = 256;

miditest::JackTestServer g_server;
bool g_serverUp = false;

void Quiet(const char*) {}

void ShowBigSong() {
    static bool done = false;
    if (done)
        return;
    done = true;
    CZAVDoc& doc = *CZAVApp::Get()->GetDocument();
    FillBenchSong(doc.GetSong());
    CMainFrame* frame = CZAVApp::Get()->GetMainFrame();
    frame->resize(1400, 900);
    frame->show();
    if (!QTest::qWaitForWindowExposed(frame))
        qWarning("the main window was not exposed");
    doc.UpdateAllViews(nullptr, 0);
    QApplication::processEvents();
}

double Seconds() {
    const char* env = std::getenv("JACK_LIVE_SECONDS");
    const double s = env ? std::atof(env) : 30.0;
    return s > 0 ? s : 30.0;
}

void BM_SynthLiveXruns(benchmark::State& state) {
    if (!g_serverUp) {
        state.SkipWithError("no JACK server (jackd2 not installed?)");
        return;
    }
    const bool play = state.range(0) != 0;
    const bool scroll = state.range(1) != 0;
    ShowBigSong();
    SynthSettings synth;
    synth.soundFont = SynthSettings::FindSystemSoundFont();
    if (synth.soundFont.empty()) {
        state.SkipWithError("no GM SoundFont installed (timgm6mb-soundfont)");
        return;
    }
    synth.audioDriver = "jack";
    synth.period = kPeriod;
    CSynthBackend::Instance().SetSettings(synth);

    miditest::JackAudioProbe probe;
    if (const std::string why = probe.Open(g_server, "zav-live-bench"); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    CSong song;
    benchsong::BuildDenseGmSong(song);
    MidiDeviceSettings devices;
    devices.nameOut = SynthSettings::kDeviceName;
    CZAVView& view = *CZAVApp::Get()->GetView();
    QScrollBar* bar = view.horizontalScrollBar();
    const double seconds = Seconds();
    int scrolls = 0;
    CSynthBackend::AudioStats stats;
    for (auto _ : state) {
        CPlayer::StartError error{};
        std::string failed, why;
        std::unique_ptr<CPlayer> player;
        if (play)
            player = CPlayer::Launch(song, 0, devices, {}, error, nullptr, {}, &failed, &why);
        if (play && !player) {
            state.SkipWithError((failed + ": " + why).c_str());
            return;
        }
        if (const std::string c = play ? probe.ConnectFrom("^ZAV:Synth L") : std::string();
            !c.empty()) {
            state.SkipWithError(c.c_str());
            return;
        }
        probe.Reset();
        CSynthBackend::ResetAudioStats();
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::duration<double>(seconds);
        bool right = true;
        int steps = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (scroll) {
                // Back and forth over 40 measures, one measure a step.
                bar->triggerAction(right ? QAbstractSlider::SliderSingleStepAdd
                                         : QAbstractSlider::SliderSingleStepSub);
                if (++steps % 40 == 0)
                    right = !right;
                ++scrolls;
                QApplication::processEvents();
            } else {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
                std::this_thread::sleep_for(5ms);
            }
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        stats = CSynthBackend::GetAudioStats();
        player.reset();
    }
    state.counters["callbacks"] = static_cast<double>(stats.periods);
    state.counters["late"] = static_cast<double>(stats.late);
    state.counters["max_ms"] = static_cast<double>(stats.maxMicros) / 1000.0;
    if (stats.periods > 0)
        state.counters["mean_ms"] =
            static_cast<double>(stats.totalMicros) / static_cast<double>(stats.periods) / 1000.0;
    state.counters["period_ms"] = static_cast<double>(stats.periodMicros) / 1000.0;
    state.counters["xruns"] = probe.Xruns();
    state.counters["xruns_per_min"] = probe.Xruns() * 60.0 / seconds;
    state.counters["dsp_load"] = probe.DspLoad();
    state.counters["scrolls"] = scrolls;
    state.counters["peak"] = probe.Peak();
}
// Arguments: the song plays through ZAV Synth (1) or only the server and the
// listening client run (0: the xruns of the machine itself); the sheet
// scrolls on the UI thread (1) or the UI idles (0).
BENCHMARK(BM_SynthLiveXruns)
    ->ArgNames({"play", "scroll"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    jack_set_error_function(&Quiet);
    jack_set_info_function(&Quiet);
    const std::string jackd = miditest::JackTestServer::FindJackd();
    g_serverUp = !jackd.empty() && g_server.Start(jackd, kRate, kPeriod, /*synchronous=*/false,
                                                  std::getenv("JACK_LIVE_REALTIME") != nullptr);
    setenv("ZAV_MIDI_BACKEND", "jack", 1);
    const int status = benchqt::RunAppBenchmarks(argc, argv);
    if (g_serverUp)
        g_server.Stop(false);
    return status;
}
