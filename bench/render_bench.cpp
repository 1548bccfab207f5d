// zavtool render's engine against the fluidsynth program on the same song,
// SoundFont and rate, in one run: a 60-second song on 16 channels with many
// notes, rendered to a 16-bit WAV file, with reverb and chorus on and off.
// Each iteration renders with both; the counters give wall and CPU seconds
// of both (zav_s, zav_cpu_s, fs_s, fs_cpu_s), ZAV's channel groups, their
// ratios (ZAV / fluidsynth), and the CPU ratio per second of audio rendered
// (the two end the release tail at different points).
#include "midi/synth/CSynthRenderer.h"
#include "midi/synth/SynthSettings.h"
#include "model/CSong.h"
#include "smf/SmfFile.h"

#include "BenchSynthSong.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string FindFluidsynth() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
        const std::string path = std::string(dir) + "/fluidsynth";
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return "";
}

double CpuSeconds(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Wall seconds of `fluidsynth -ni -F out -r 44100 [-R 0 -C 0] SF2 song`, or
// -1; its CPU seconds in `cpu`.
double RunFluidsynth(const std::string& program, const std::string& soundFont, const fs::path& song,
                     const fs::path& out, bool effects, double& cpu, double& audioSeconds) {
    const std::string outText = out.string(), songText = song.string();
    const char* onOff = effects ? "1" : "0";
    const char* argv[] = {"fluidsynth",
                          "-ni",
                          "-F",
                          outText.c_str(),
                          "-r",
                          "44100",
                          "-R",
                          onOff,
                          "-C",
                          onOff,
                          "-q",
                          soundFont.c_str(),
                          songText.c_str(),
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    cpu = CpuSeconds(usage);
    // Its length, for the CPU per second of audio.
    std::ifstream wav(out, std::ios::binary | std::ios::ate);
    audioSeconds = (static_cast<double>(wav.tellg()) - 44) / (44100.0 * 4);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RenderSixtySeconds(benchmark::State& state) {
    SynthSettings settings;
    settings.soundFont = SynthSettings::FindSystemSoundFont();
    settings.reverb = settings.chorus = state.range(0) != 0;
    if (settings.soundFont.empty()) {
        state.SkipWithError("no GM SoundFont installed (timgm6mb-soundfont)");
        return;
    }
    CSong song;
    benchsong::BuildDenseGmSong(song);
    const fs::path dir = song.GetTempDir();
    const fs::path mid = dir / "song.mid", zavWav = dir / "zav.wav", fsWav = dir / "fs.wav";
    if (!SmfFile::Save(song, mid).ok) {
        state.SkipWithError("cannot write the song");
        return;
    }
    const std::string fluidsynth = FindFluidsynth();
    if (fluidsynth.empty())
        state.SetLabel("fluidsynth program not installed: no comparison");
    double zavTotal = 0, fsTotal = 0, zavCpu = 0, fsCpu = 0, fsAudio = 0;
    int fsRuns = 0;
    uint64_t frames = 0;
    int groups = 0;
    for (auto _ : state) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        CSynthRenderer::Options options;
        options.groups = static_cast<int>(state.range(1));
        const CSynthRenderer::Result r =
            CSynthRenderer::RenderToFile(song, settings, options, zavWav);
        const double zav =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        getrusage(RUSAGE_SELF, &after);
        zavCpu += CpuSeconds(after) - CpuSeconds(before);
        frames = r.frames;
        groups = r.groups;
        state.SetIterationTime(zav);
        zavTotal += zav;
        if (!fluidsynth.empty()) {
            double cpu = 0, audio = 0;
            const double fs = RunFluidsynth(fluidsynth, settings.soundFont, mid, fsWav,
                                            settings.reverb, cpu, audio);
            if (fs > 0) {
                fsTotal += fs;
                fsCpu += cpu;
                fsAudio = audio;
                ++fsRuns;
            }
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["audio_s"] = static_cast<double>(frames) / 44100.0;
    state.counters["groups"] = groups;
    state.counters["zav_s"] = zavTotal / n;
    state.counters["zav_cpu_s"] = zavCpu / n;
    if (fsRuns > 0) {
        state.counters["fs_s"] = fsTotal / fsRuns;
        state.counters["fs_cpu_s"] = fsCpu / fsRuns;
        state.counters["ratio"] = (zavTotal / n) / (fsTotal / fsRuns);
        state.counters["cpu_ratio"] = zavCpu / fsCpu;
        state.counters["fs_audio_s"] = fsAudio;
        // CPU per second of audio: the tails differ in length.
        state.counters["cpu_per_audio_ratio"] =
            (zavCpu / n / (static_cast<double>(frames) / 44100.0)) / (fsCpu / fsRuns / fsAudio);
    }
}
// Arguments: reverb and chorus on (1) or off (0), for both renderers; ZAV's
// channel groups (0: the default, one per two cores; 1: one synthesizer).
BENCHMARK(BM_RenderSixtySeconds)
    ->ArgNames({"effects", "groups"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
