#pragma once

#include <cstdint>
#include <span>
#include <string>

// An open output port of a backend. One thread at a time sends through it (the
// player's timer thread while a song plays, the UI thread otherwise); the
// owner hands it over with proper synchronisation. Destroying it closes the
// port after what was sent has left.
class CMidiOutConnection {
public:
    virtual ~CMidiOutConnection() = default;
    // Sends one complete message (a short message, or a whole system exclusive
    // message) now. False when the backend refused it; see GetError.
    virtual bool Send(std::span<const uint8_t> bytes) = 0;
    // The same, for a message due at `dueMicros` of the steady clock
    // (CSteadyPlayClock::Now). A backend that can place messages within its
    // audio period uses the time; others send now.
    virtual bool SendAt(std::span<const uint8_t> bytes, int64_t dueMicros) {
        (void)dueMicros;
        return Send(bytes);
    }
    // A player's output: asks the port to keep SendAt's times from now on,
    // where keeping them costs something while the port is open (an ALSA
    // queue's timer ticking thousands of times a second), so that outputs
    // that only send now (thru, a note played to hear it) never pay for it.
    virtual void EnableScheduling() {}
    // True when SendAt's time is kept however early the message was sent
    // (the system plays it at that time), so that a sender may send ahead.
    virtual bool DeliversAtStamp() const { return false; }
    virtual const std::string& GetError() const = 0;
    // Something the user should know about how this port plays (a fallback
    // that costs timing); empty when all is as it should be.
    virtual std::string GetNotice() const { return {}; }
    // True once the system behind the port went away (a JACK server that
    // stopped); sending then reaches nobody. Any thread may ask.
    virtual bool IsLost() const { return false; }
    // Cycles the system missed (JACK xruns) since the port opened, as far as
    // it tells.
    virtual uint64_t GetXruns() const { return 0; }
};
