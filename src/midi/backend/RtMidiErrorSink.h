#pragma once

#include <RtMidi.h>

#include <string>

// Catches what RtMidi reports through its error callback, so that nothing is
// printed and nothing is thrown once an RtMidi object exists. RtMidi calls it
// on the thread of the call that failed.
class RtMidiErrorSink {
public:
    static void Callback(RtMidiError::Type type, const std::string& text, void* self) {
        if (type == RtMidiError::DEBUG_WARNING)
            return;
        auto* sink = static_cast<RtMidiErrorSink*>(self);
        sink->m_failed = true;
        sink->m_text = text;
    }
    void Clear() { m_failed = false; }
    bool Failed() const { return m_failed; }
    const std::string& Text() const { return m_text; }

private:
    bool m_failed = false;
    std::string m_text;
};
