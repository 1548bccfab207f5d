#pragma once

#include <cstdint>
#include <functional>
#include <span>

// Receives each incoming message with the time it arrived: microseconds of
// the steady clock (std::chrono::steady_clock, CLOCK_MONOTONIC), the clock of
// CSteadyPlayClock::Now and of the player's due times, so that it can be set
// against a playback. Each backend stamps as exactly as its system can (JACK:
// the message's frame in its cycle; ALSA: the sequencer queue's stamp;
// virtual: the moment it was fed or the stamp given). Runs on the backend's
// own thread (ALSA: its input thread; JACK: the JACK process thread; virtual:
// the thread that feeds the input), so it must be quick and must not touch UI
// objects.
using MidiInputHandler =
    std::function<void(std::span<const uint8_t> message, int64_t stampMicros)>;

// An open input port of a backend. When the destructor returns, the handler is
// not running and will not be called again.
class CMidiInConnection {
public:
    virtual ~CMidiInConnection() = default;
};
