// Clipboard payload: copy, then paste (replace, insert, mix) of all 16 tracks
// x all measures of the dense bench song (16 x 100,000 events), each track
// loaded and saved once per operation. Counters: the payload's size and the
// heap the operation allocated at its peak beyond what was live before it,
// as a multiple of the payload (the tracks' own arrays included: a track is
// in memory while it is worked on).
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "smf/CClipPayload.h"
#include "smf/CClipRange.h"

#include "BenchTracks.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <new>

namespace {

std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

void* Allocate(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    const int64_t live = g_live += static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void Free(void* p) {
    if (!p)
        return;
    g_live -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}

} // namespace

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Free(p);
}

namespace {

// Peak heap growth of one call, in bytes.
template <class F> int64_t PeakOf(F&& f) {
    const int64_t before = g_live.load();
    g_peak = before;
    f();
    return g_peak.load() - before;
}

void BM_Copy(benchmark::State& state) {
    auto song = MakeDenseSong();
    int64_t peak = 0;
    std::size_t size = 0;
    for (auto _ : state) {
        CClipRange::Result r;
        peak = std::max(peak,
                        PeakOf([&] { r = CClipRange(*song, WholeDenseRange(*song)).CopyCut(0); }));
        size = r.payload.size();
        benchmark::DoNotOptimize(r.payload.data());
    }
    state.counters["payload_MB"] = static_cast<double>(size) / 1e6;
    state.counters["peak_x_payload"] = static_cast<double>(peak) / static_cast<double>(size);
}
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);

void Paste(benchmark::State& state, int flags) {
    auto song = MakeDenseSong();
    const std::vector<uint8_t> payload =
        CClipRange(*song, WholeDenseRange(*song)).CopyCut(0).payload;
    auto target = MakeDenseSong();
    int64_t peak = 0;
    for (auto _ : state) {
        if (flags != CClipRange::kReplace) {
            // Insert and mix grow the song: start each round from a fresh one.
            state.PauseTiming();
            target = MakeDenseSong();
            state.ResumeTiming();
        }
        peak = std::max(
            peak, PeakOf([&] {
                const auto r = CClipRange(*target, {1, kDenseTracks, 0, 0}).Paste(flags, payload);
                if (!r.ok)
                    state.SkipWithError(r.error.c_str());
            }));
    }
    state.counters["payload_MB"] = static_cast<double>(payload.size()) / 1e6;
    state.counters["peak_x_payload"] =
        static_cast<double>(peak) / static_cast<double>(payload.size());
}

void BM_PasteReplace(benchmark::State& state) {
    Paste(state, CClipRange::kReplace);
}
BENCHMARK(BM_PasteReplace)->Unit(benchmark::kMillisecond);

void BM_PasteInsert(benchmark::State& state) {
    Paste(state, CClipRange::kInsert);
}
BENCHMARK(BM_PasteInsert)->Unit(benchmark::kMillisecond);

void BM_PasteMix(benchmark::State& state) {
    Paste(state, 0);
}
BENCHMARK(BM_PasteMix)->Unit(benchmark::kMillisecond);

void BM_DisplayText(benchmark::State& state) {
    auto song = MakeDenseSong();
    const std::vector<uint8_t> payload =
        CClipRange(*song, WholeDenseRange(*song)).CopyCut(0).payload;
    CClipPayload p;
    p.Parse(payload);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = FormatClipPayloadText(p);
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["text_MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_DisplayText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
