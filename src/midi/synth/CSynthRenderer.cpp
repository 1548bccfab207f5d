#include "midi/synth/CSynthRenderer.h"

#include "midi/CMidiDevList.h"
#include "midi/CPlayClock.h"
#include "midi/CPlayer.h"
#include "midi/MidiDeviceSettings.h"
#include "midi/backend/CMidiBackend.h"
#include "midi/synth/CSynthEngine.h"
#include "midi/synth/CWavWriter.h"
#include "model/CSong.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The player is only asked for its play list; no timer ever runs.
class CNoClock : public CPlayClock {
public:
    int64_t NowMicros() const override { return 0; }
    bool SetTimer(int64_t, Callback) override { return false; }
    void Close() override {}
};

// The synthesizer as the one output device of the player's port map, so that
// chasing and sending go through the same code as in playback.
class CEngineConnection : public CMidiOutConnection {
public:
    explicit CEngineConnection(CSynthEngine& engine) : m_engine(engine) {}
    bool Send(std::span<const uint8_t> bytes) override {
        m_engine.Handle(bytes);
        return true;
    }
    const std::string& GetError() const override { return m_error; }

private:
    CSynthEngine& m_engine;
    std::string m_error;
};

class CEngineBackend : public CMidiBackend {
public:
    explicit CEngineBackend(CSynthEngine& engine) : m_engine(engine) {}
    const char* GetName() const override { return SynthSettings::kDeviceName; }
    bool IsAvailable() override { return true; }
    void ListDevices(bool, std::vector<MidiDeviceInfo>&) override {}
    std::unique_ptr<CMidiOutConnection> OpenOutput(const std::string&, std::string&) override {
        return std::make_unique<CEngineConnection>(m_engine);
    }
    std::unique_ptr<CMidiInConnection> OpenInput(const std::string&, MidiInputHandler,
                                                 std::string& error) override {
        error = "no input";
        return nullptr;
    }

private:
    CSynthEngine& m_engine;
};

constexpr int kBlock = 4096;
// Below -90 dBFS counts as silence for the end of the tail.
constexpr float kSilence = 3.2e-5f;

} // namespace

CSynthRenderer::Result CSynthRenderer::Render(CSong& song, CSynthEngine& engine,
                                              const Options& options, Sink sink) {
    Result result;
    CEngineBackend backend(engine);
    MidiDeviceInfo device;
    device.name = SynthSettings::kDeviceName;
    device.client = SynthSettings::kDeviceName;
    device.backend = &backend;
    MidiDeviceSettings ports;
    ports.nameOut = device.name;

    CPlayer player(song, options.startTick, std::make_unique<CNoClock>());
    COutPortMap& map = player.GetPortMap();
    map.Build(ports, CMidiDevList({}, {device}));
    if (map.Open() == 0) {
        result.error = "シンセサイザを開けません";
        return result;
    }
    player.BuildPlayList();
    const std::vector<PlayEvent>& list = player.GetPlayList();
    if (list.empty()) {
        result.error = "演奏するイベントがありません";
        return result;
    }

    const int rate = options.sampleRate;
    const uint16_t tpq = std::max<uint16_t>(1, song.GetTicksPerQuarter());
    std::vector<float> left(kBlock), right(kBlock), mixed(2 * kBlock);
    uint64_t cursor = 0;
    bool sinkFailed = false;
    // Renders up to (not including) frame `end`, in pieces the sink takes.
    auto renderTo = [&](uint64_t end) {
        while (cursor < end && !sinkFailed) {
            const int n = static_cast<int>(std::min<uint64_t>(kBlock, end - cursor));
            engine.Render(left.data(), right.data(), n);
            for (int i = 0; i < n; ++i) {
                mixed[2 * i] = left[i];
                mixed[2 * i + 1] = right[i];
            }
            if (!sink(mixed.data(), static_cast<std::size_t>(n)))
                sinkFailed = true;
            cursor += static_cast<uint64_t>(n);
        }
        return !sinkFailed;
    };

    int64_t usPerQuarter = 500'000;
    int64_t baseClock = 0;
    uint32_t baseTick = 0;
    CMidiOutDev& out = map.GetDevice(0);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const PlayEvent& e = list[i];
        const int64_t due = CPlayer::DueMicros(e.time, baseTick, baseClock, usPerQuarter, tpq);
        // Each span ends exactly where the next event falls.
        if (!renderTo(FrameAt(due, rate)))
            break;
        result.lastEventFrame = cursor;
        const uint8_t status = static_cast<uint8_t>(e.message);
        if (status == 0xFF) {
            if (e.message == CPlayer::kChaseMarker) {
                map.GetChaseState(0).Send(out);
            } else if (((e.message >> 8) & 0xFF) == 0x51 && e.data != 0) {
                baseClock = due;
                baseTick = e.time;
                usPerQuarter = e.data;
            }
        } else if (map.DeviceFor(e.port)) {
            if (status == 0xF0 || status == 0xF7)
                out.LongMsg(player.GetLongMsg(e.data));
            else
                out.ShortMsg(e.message);
        }
        if (options.progress && (i & 1023) == 0 &&
            !options.progress(0.95 * static_cast<double>(i) / static_cast<double>(list.size()))) {
            result.error = "中断しました";
            return result;
        }
    }

    // The tail: until every voice has ended and the effects have died away.
    const uint64_t tailEnd =
        cursor + static_cast<uint64_t>(std::max(0.0, options.maxTailSeconds) * rate);
    while (!sinkFailed && cursor < tailEnd) {
        const uint64_t before = cursor;
        const int n = static_cast<int>(std::min<uint64_t>(kBlock, tailEnd - cursor));
        engine.Render(left.data(), right.data(), n);
        float peak = 0;
        for (int i = 0; i < n; ++i) {
            mixed[2 * i] = left[i];
            mixed[2 * i + 1] = right[i];
            peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
        }
        if (!sink(mixed.data(), static_cast<std::size_t>(n))) {
            sinkFailed = true;
            break;
        }
        cursor = before + static_cast<uint64_t>(n);
        // After the last note-off everything only decays: a quiet block is
        // the end, even when voices below hearing are still counted.
        if (peak < kSilence)
            break;
    }
    if (sinkFailed) {
        result.error = "書き込みに失敗しました";
        return result;
    }
    if (options.progress)
        options.progress(1.0);
    result.ok = true;
    result.frames = cursor;
    return result;
}

CSynthRenderer::Result CSynthRenderer::RenderToFile(CSong& song, const SynthSettings& settings,
                                                    const Options& options,
                                                    const std::filesystem::path& target) {
    Result result;
    CSynthEngine engine;
    if (!engine.Create(settings, options.sampleRate, result.error))
        return result;
    CWavWriter wav;
    if (!wav.Open(target, options.sampleRate, options.floatSamples)) {
        result.error = wav.GetError();
        return result;
    }
    result = Render(song, engine, options,
                    [&wav](const float* frames, std::size_t n) { return wav.Write(frames, n); });
    if (!result.ok) {
        // The writer's reason says more than "write failed".
        if (!wav.GetError().empty())
            result.error = wav.GetError();
        return result; // the writer removes its temporary file
    }
    if (!wav.Commit()) {
        result.ok = false;
        result.error = wav.GetError();
    }
    return result;
}
