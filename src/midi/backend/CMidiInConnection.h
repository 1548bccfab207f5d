#pragma once

#include <cstdint>
#include <functional>
#include <span>

// Receives each incoming message. Runs on the backend's own thread (ALSA:
// RtMidi's input thread; JACK: the JACK process thread; virtual: the thread
// that feeds the input), so it must be quick and must not touch UI objects.
using MidiInputHandler = std::function<void(std::span<const uint8_t> message)>;

// An open input port of a backend. When the destructor returns, the handler is
// not running and will not be called again.
class CMidiInConnection {
public:
    virtual ~CMidiInConnection() = default;
};
