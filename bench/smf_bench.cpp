// SMF reading and writing of a format 1 song of 16 tracks x 100,000 events
// (notes, controllers, bend, some system exclusive and meta events) plus a
// conductor track. Rates: MB/s of file bytes and events/s of song events.
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "smf/CFileByteSink.h"
#include "smf/CMemoryByteSink.h"
#include "smf/CSmfWriter.h"
#include "smf/SmfFile.h"

#include "BenchSong.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace {

struct Fixture {
    CSong song;
    std::filesystem::path file;
    std::vector<uint8_t> bytes;
    double events = 0;

    Fixture() {
        events = static_cast<double>(FillBenchSong(song));
        CMemoryByteSink out;
        CSmfWriter writer(out, song);
        if (!writer.Write())
            std::abort();
        bytes = out.TakeBytes();
        file = song.GetTempDir() / "bench.mid";
        if (!SmfFile::Save(song, file).ok)
            std::abort();
    }
};

Fixture& Get() {
    static Fixture f;
    return f;
}

void Rates(benchmark::State& state) {
    const Fixture& f = Get();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(f.bytes.size()));
    state.counters["events/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * f.events, benchmark::Counter::kIsRate);
}

void BM_ReadFile(benchmark::State& state) {
    Fixture& f = Get();
    CSong song;
    for (auto _ : state)
        if (!SmfFile::Read(f.file, song).ok)
            state.SkipWithError("read failed");
    Rates(state);
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

void BM_ReadMemory(benchmark::State& state) {
    Fixture& f = Get();
    CSong song;
    for (auto _ : state)
        if (!SmfFile::Read(f.bytes, song).ok)
            state.SkipWithError("read failed");
    Rates(state);
}
BENCHMARK(BM_ReadMemory)->Unit(benchmark::kMillisecond);

void BM_ReadWithLog(benchmark::State& state) {
    Fixture& f = Get();
    CSong song;
    SmfFile::ReadOptions options;
    options.logPath = "/dev/null";
    for (auto _ : state)
        if (!SmfFile::Read(f.bytes, song, options).ok)
            state.SkipWithError("read failed");
    Rates(state);
}
BENCHMARK(BM_ReadWithLog)->Unit(benchmark::kMillisecond);

// The same with a UTF-8 track name: from it on, the log is held in a scratch
// file until the song's text encoding is known.
void BM_ReadWithLogUtf8Name(benchmark::State& state) {
    Fixture& f = Get();
    static const std::vector<uint8_t> bytes = [&f] {
        CTrack& track = *f.song.GetTrack(1);
        const std::string name = track.GetName();
        track.SetName("B\xE2\x99\xAD Clarinet");
        CMemoryByteSink out;
        CSmfWriter writer(out, f.song);
        if (!writer.Write())
            std::abort();
        track.SetName(name);
        return out.TakeBytes();
    }();
    CSong song;
    SmfFile::ReadOptions options;
    options.logPath = "/dev/null";
    for (auto _ : state)
        if (!SmfFile::Read(bytes, song, options).ok)
            state.SkipWithError("read failed");
    Rates(state);
}
BENCHMARK(BM_ReadWithLogUtf8Name)->Unit(benchmark::kMillisecond);

void BM_WriteFile(benchmark::State& state) {
    Fixture& f = Get();
    const auto path = f.song.GetTempDir() / "out.mid";
    for (auto _ : state) {
        CFileByteSink sink;
        sink.Create(path);
        CSmfWriter writer(sink, f.song);
        if (!writer.Write() || !sink.Close())
            state.SkipWithError("write failed");
    }
    Rates(state);
}
BENCHMARK(BM_WriteFile)->Unit(benchmark::kMillisecond);

void WriteMemory(benchmark::State& state, CSong& song) {
    for (auto _ : state) {
        CMemoryByteSink sink;
        CSmfWriter writer(sink, song);
        if (!writer.Write())
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(sink.GetBytes().data());
    }
    Rates(state);
}

void BM_WriteMemory(benchmark::State& state) {
    WriteMemory(state, Get().song);
}
BENCHMARK(BM_WriteMemory)->Unit(benchmark::kMillisecond);

// The same song merged into one chunk (one merge over all tracks, after a scan
// for ports).
void BM_WriteMemoryFormat0(benchmark::State& state) {
    CSong& song = Get().song;
    song.SetFormat(0);
    WriteMemory(state, song);
    song.SetFormat(1);
}
BENCHMARK(BM_WriteMemoryFormat0)->Unit(benchmark::kMillisecond);

} // namespace

// The 124-byte file of the tests (tests/data/huge-span.mid): five chunks of a
// note and an End of Track 2^28 - 1 ticks apart at a division of 1, a
// billion measures around ten events. Counter maxrss_kib: how far the peak
// resident size grew while reading it (the first read; later ones reuse).
void BM_ReadHugeSpan(benchmark::State& state) {
    std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 5, 0, 1};
    const uint8_t chunk[] = {'M',  'T',  'r',  'k',  0,    0,    0,    14,   0xFF, 0xFF, 0xFF,
                             0x7F, 0x90, 0x3C, 0x40, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00};
    for (int i = 0; i < 5; ++i)
        bytes.insert(bytes.end(), std::begin(chunk), std::end(chunk));
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    CSong song;
    for (auto _ : state)
        if (!SmfFile::Read(bytes, song).ok)
            state.SkipWithError("read failed");
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    state.counters["maxrss_kib"] = static_cast<double>(after.ru_maxrss - before.ru_maxrss);
}
BENCHMARK(BM_ReadHugeSpan)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
