/*
 * Implements the in-process virtual MIDI system as a singleton that keeps its device names,
 * per-name open failures, stamp and notice flags, time source, recordings and open counts behind
 * one mutex. Each output connection sends through Record, which appends to a per-device deque and,
 * when enabled, to the log file. Each input connection owns a shared InputSlot that Feed finds by
 * name and calls outside the backend lock. Every connection's destructor calls Closed, so
 * GetOpenCount falls as connections go. Flags set by SetDeliversAtStamp and SetNotice are copied
 * into a connection when it opens, so they reach only later opens.
 */
#include "midi/backend/CVirtualBackend.h"
#include "util/Tr.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

// Default time source; only differences between its readings mean anything, since steady_clock's
// epoch is unspecified.
int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class CVirtualOutConnection : public CMidiOutConnection {
public:
    CVirtualOutConnection(std::string name, bool timed, std::string notice)
        : m_name(std::move(name)), m_timed(timed), m_notice(std::move(notice)) {}
    ~CVirtualOutConnection() override { CVirtualBackend::Instance().Closed(m_name); }
    // A plain Send is recorded with stamp 0, which VirtualMidiMessage takes as "now".
    bool Send(std::span<const uint8_t> bytes) override { return SendAt(bytes, 0); }
    bool SendAt(std::span<const uint8_t> bytes, int64_t dueMicros) override {
        // An empty message is refused without being recorded and without setting m_error.
        if (bytes.empty())
            return false;
        // Record fails while SetDevices has this name unlisted, so the connection reports a lost
        // device; sends work again if the name is listed again.
        if (!CVirtualBackend::Instance().Record(m_name, bytes, dueMicros)) {
            m_error = Tr("CVirtualBackend", "デバイスがなくなりました");
            return false;
        }
        return true;
    }
    bool DeliversAtStamp() const override { return m_timed; }
    std::string GetNotice() const override { return m_notice; }
    const std::string& GetError() const override { return m_error; }

private:
    std::string m_name;
    bool m_timed;
    std::string m_notice;
    std::string m_error;
};

class CVirtualInConnection : public CMidiInConnection {
public:
    explicit CVirtualInConnection(std::shared_ptr<CVirtualBackend::InputSlot> slot)
        : m_slot(std::move(slot)) {}
    // Clearing the handler under the slot mutex waits for any handler call Feed is making, so no
    // callback runs after this destructor; a Feed still holding the slot then finds a null handler
    // and skips it.
    ~CVirtualInConnection() override {
        std::string name;
        {
            std::lock_guard lock(m_slot->mutex);
            m_slot->handler = nullptr;
            name = m_slot->name;
        }
        // The slot lock is released before Closed takes the backend lock, so this destructor never
        // holds both.
        CVirtualBackend::Instance().Closed(name);
    }

private:
    std::shared_ptr<CVirtualBackend::InputSlot> m_slot;
};

} // namespace

CVirtualBackend::CVirtualBackend() {
    Reset();
    // Logging is on only when the variable is set and non-empty; a file that cannot be opened
    // leaves m_log null and logging silently off. Line buffering flushes each message's line as it
    // ends, so another process reading the file sees whole lines.
    if (const char* path = std::getenv("ZAV_VIRTUAL_MIDI_LOG"); path && *path) {
        m_log = std::fopen(path, "a");
        if (m_log)
            std::setvbuf(m_log, nullptr, _IOLBF, 0);
    }
}

CVirtualBackend& CVirtualBackend::Instance() {
    // Built on first use; C++ guarantees that concurrent first calls construct it once.
    static CVirtualBackend backend;
    return backend;
}

// Open counts and input slots are kept, so connections still open keep counting and open inputs
// whose names stay listed still receive Feed.
void CVirtualBackend::Reset() {
    std::lock_guard lock(m_mutex);
    m_outputs = {"Virtual Out 1", "Virtual Out 2", "Virtual Out 3"};
    m_inputs = {"Virtual In 1"};
    m_failing.clear();
    m_timed.clear();
    m_notices.clear();
    m_now = &SteadyMicros;
    m_recorded.clear();
}

void CVirtualBackend::SetDevices(std::vector<std::string> outputs,
                                 std::vector<std::string> inputs) {
    std::lock_guard lock(m_mutex);
    m_outputs = std::move(outputs);
    m_inputs = std::move(inputs);
}

void CVirtualBackend::SetOpenFails(const std::string& name, bool fails) {
    std::lock_guard lock(m_mutex);
    if (fails)
        m_failing.insert(name);
    else
        m_failing.erase(name);
}

void CVirtualBackend::SetNotice(const std::string& name, std::string notice) {
    std::lock_guard lock(m_mutex);
    m_notices[name] = std::move(notice);
}

void CVirtualBackend::SetDeliversAtStamp(const std::string& name, bool timed) {
    std::lock_guard lock(m_mutex);
    if (timed)
        m_timed.insert(name);
    else
        m_timed.erase(name);
}

// An empty function restores the steady clock, so m_now is never empty when Record or Feed call
// it.
void CVirtualBackend::SetTimeSource(std::function<int64_t()> nowMicros) {
    std::lock_guard lock(m_mutex);
    m_now = nowMicros ? std::move(nowMicros) : std::function<int64_t()>(&SteadyMicros);
}

void CVirtualBackend::ListDevices(bool input, std::vector<MidiDeviceInfo>& out) {
    std::lock_guard lock(m_mutex);
    for (const std::string& name : input ? m_inputs : m_outputs) {
        MidiDeviceInfo info;
        info.name = name;
        info.client = "Virtual";
        info.port = name;
        info.input = input;
        info.backend = this;
        out.push_back(std::move(info));
    }
}

std::unique_ptr<CMidiOutConnection> CVirtualBackend::OpenOutput(const std::string& name,
                                                                std::string& error) {
    // The timed flag and notice are read here under the lock and copied into the connection.
    std::lock_guard lock(m_mutex);
    if (std::find(m_outputs.begin(), m_outputs.end(), name) == m_outputs.end()) {
        error = Tr("CVirtualBackend", "デバイスが見つかりません");
        return nullptr;
    }
    if (m_failing.count(name)) {
        error = Tr("CVirtualBackend", "デバイスを開けません");
        return nullptr;
    }
    ++m_openCount[name];
    const auto notice = m_notices.find(name);
    return std::make_unique<CVirtualOutConnection>(
        name, m_timed.count(name) > 0, notice == m_notices.end() ? std::string() : notice->second);
}

std::unique_ptr<CMidiInConnection>
CVirtualBackend::OpenInput(const std::string& name, MidiInputHandler handler, std::string& error) {
    std::lock_guard lock(m_mutex);
    if (std::find(m_inputs.begin(), m_inputs.end(), name) == m_inputs.end()) {
        error = Tr("CVirtualBackend", "デバイスが見つかりません");
        return nullptr;
    }
    if (m_failing.count(name)) {
        error = Tr("CVirtualBackend", "デバイスを開けません");
        return nullptr;
    }
    auto slot = std::make_shared<InputSlot>();
    slot->handler = std::move(handler);
    slot->name = name;
    // Expired slots are pruned at each input open, so m_slots holds the open inputs plus only
    // those closed since the last OpenInput.
    std::erase_if(m_slots, [](const std::weak_ptr<InputSlot>& w) { return w.expired(); });
    m_slots.push_back(slot);
    ++m_openCount[name];
    return std::make_unique<CVirtualInConnection>(std::move(slot));
}

bool CVirtualBackend::Record(const std::string& output, std::span<const uint8_t> bytes,
                             int64_t stamp) {
    std::lock_guard lock(m_mutex);
    // A device taken away (SetDevices) while open behaves like one unplugged.
    if (std::find(m_outputs.begin(), m_outputs.end(), output) == m_outputs.end())
        return false;
    // The time source runs under the backend lock on the sender's thread; since the mutex is not
    // recursive, a source that calls back into this backend would deadlock.
    m_recorded[output].push_back(
        {m_now(), stamp, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    if (m_log) {
        std::fputs(output.c_str(), m_log);
        std::fputc('\t', m_log);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            std::fprintf(m_log, i ? " %02X" : "%02X", bytes[i]);
        std::fputc('\n', m_log);
    }
    return true;
}

void CVirtualBackend::Closed(const std::string& name) {
    std::lock_guard lock(m_mutex);
    auto it = m_openCount.find(name);
    // The entry goes at zero, so GetOpenCount then reports 0; closing a name with no entry changes
    // nothing.
    if (it != m_openCount.end() && --it->second <= 0)
        m_openCount.erase(it);
}

std::vector<VirtualMidiMessage> CVirtualBackend::GetMessages(const std::string& output) const {
    std::lock_guard lock(m_mutex);
    auto it = m_recorded.find(output);
    if (it == m_recorded.end())
        return {};
    // Returns a copy, so the caller can read it while other threads keep recording.
    return {it->second.begin(), it->second.end()};
}

void CVirtualBackend::ClearMessages() {
    std::lock_guard lock(m_mutex);
    m_recorded.clear();
}

int CVirtualBackend::GetOpenCount(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    auto it = m_openCount.find(name);
    return it == m_openCount.end() ? 0 : it->second;
}

bool CVirtualBackend::Feed(const std::string& input, std::span<const uint8_t> bytes,
                           int64_t stampMicros) {
    std::vector<std::shared_ptr<InputSlot>> targets;
    {
        std::lock_guard lock(m_mutex);
        if (std::find(m_inputs.begin(), m_inputs.end(), input) == m_inputs.end())
            return false;
        // Stamp 0 is replaced once, so every target receives the same stamp.
        if (stampMicros == 0)
            stampMicros = m_now();
        // Holding shared pointers keeps each slot alive after the lock is released, even if its
        // connection closes meanwhile.
        for (const auto& w : m_slots)
            if (auto s = w.lock(); s && s->name == input)
                targets.push_back(std::move(s));
    }
    bool delivered = false;
    // Outside the backend lock: a handler may well send to a virtual output.
    for (const auto& s : targets) {
        std::lock_guard lock(s->mutex);
        if (s->handler) {
            s->handler(bytes, stampMicros);
            delivered = true;
        }
    }
    // True only if some handler ran; a listed input with no open connection, or only closing ones,
    // gives false.
    return delivered;
}
