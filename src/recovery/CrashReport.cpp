/*
 * Writes a crash report from inside a fatal-signal handler and tells later starts which reports
 * are new. Install creates the folder, copies the folder name and version into fixed buffers,
 * translates the messages, and only then registers OnCrash for the five signals. SetLastStatus
 * keeps a terminated copy of the status text in a shared buffer that OnCrash reads. OnCrash builds
 * the report path from the UTC time and pid, writes a header and a backtrace with no heap
 * allocation, reports the path on stderr and re-raises the signal. TakeUntold compares report
 * names against the last name stored in the crash-told file.
 */
#include "recovery/CrashReport.h"

#include "util/CReplaceFile.h"
#include "util/RegularFile.h"
#include "util/Tr.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Holds the newest report name already told, followed by a newline; TakeUntold reads this file and
// then rewrites it.
constexpr const char* kToldFile = "crash-told";
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Install fills this before any handler is registered, and it keeps at least 64 bytes free for the
// '/' and the report name that OnCrash appends.
char g_dir[PATH_MAX];
char g_version[64];
// SetLastStatus keeps this NUL-terminated; OnCrash reads it through AddN, which stops at the NUL
// or at the buffer's size.
char g_status[1024];
// Translated when installed: the handler only copies them.
const char* g_crashed = "";
const char* g_report = "";
alignas(16) char g_altStack[64 * 1024];

// A line buffer on the handler's stack; text, numbers, nothing that allocates.
struct Out {
    // The buffer is never NUL-terminated, and text beyond 2048 bytes is dropped silently, so a
    // caller that needs a C string must terminate it itself.
    char buf[2048];
    std::size_t len = 0;
    void Add(const char* s) {
        while (*s && len < sizeof buf)
            buf[len++] = *s++;
    }
    void AddN(const char* s, std::size_t n) {
        for (std::size_t i = 0; i < n && s[i] && len < sizeof buf; ++i)
            buf[len++] = s[i];
    }
    // Digits are collected lowest first and then written in reverse, with zeros added up to
    // `width`: Num(7, 2) gives "07", and Num(255, 0, 16) gives "ff".
    void Num(unsigned long long v, int width = 0, unsigned base = 10) {
        char digits[32];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[v % base];
            v /= base;
        } while (v && n < 32);
        while (n < width && n < 32)
            digits[n++] = '0';
        while (n > 0 && len < sizeof buf)
            buf[len++] = digits[--n];
    }
    void WriteTo(int fd) const {
        std::size_t at = 0;
        while (at < len) {
            const ssize_t w = ::write(fd, buf + at, len - at);
            if (w <= 0)
                return;
            at += static_cast<std::size_t>(w);
        }
    }
};

struct Civil {
    long long year;
    unsigned month, day, hour, minute, second;
};

// Days since 1970 to a date without the C library (localtime may lock).
Civil ToCivil(long long t) {
    // Truncating division leaves a negative remainder before 1970, which is moved into the
    // previous day: t = -1 gives days = -1 and secs = 86399, so the time of day is 23:59:59.
    long long days = t / 86400;
    long long secs = t % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Shifts the day count so that it starts on a 1 March, which puts each leap day at the end of
    // its shifted year; an era is a 400-year cycle of 146097 days, floored for negative z. For t =
    // 0: z = 719468, era = 4, doe = 135080, yoe = 369, doy = 306, mp = 10, d = 1, m = 1, y = 1970.
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
    return {y,
            m,
            d,
            static_cast<unsigned>(secs / 3600),
            static_cast<unsigned>(secs / 60 % 60),
            static_cast<unsigned>(secs % 60)};
}

// Every date and time field is zero-padded to a fixed width, so report names from different
// seconds compare as strings in time order; TakeUntold relies on this.
void AddName(Out& out, long long time, long pid) {
    const Civil c = ToCivil(time);
    out.Add("crash-");
    out.Num(static_cast<unsigned long long>(c.year), 4);
    out.Num(c.month, 2);
    out.Num(c.day, 2);
    out.Add("-");
    out.Num(c.hour, 2);
    out.Num(c.minute, 2);
    out.Num(c.second, 2);
    out.Add("-");
    out.Num(static_cast<unsigned long long>(pid));
    out.Add(".log");
}

const char* SignalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "?";
    }
}

// Only fixed buffers, open, write, close, backtrace and backtrace_symbols_fd are used here. The
// path is built first so that the same text can be opened and then echoed on stderr.
void OnCrash(int sig, siginfo_t* info, void*) {
    const int savedErrno = errno;
    const long long now = static_cast<long long>(::time(nullptr));
    Out path;
    path.Add(g_dir);
    path.Add("/");
    AddName(path, now, ::getpid());
    // The path is terminated at its length, or on its last byte if it filled the buffer, so open
    // always receives a terminated string.
    path.buf[std::min(path.len, sizeof path.buf - 1)] = 0;

    const int fd = ::open(path.buf, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        Out head;
        const Civil c = ToCivil(now);
        head.Add("ZAV crash report\nsignal: ");
        head.Num(static_cast<unsigned>(sig));
        head.Add(" (");
        head.Add(SignalName(sig));
        head.Add(")\n");
        // The address and code are written only for signals other than SIGABRT, since an abort
        // raised by the program carries no faulting address.
        if (info && sig != SIGABRT) {
            head.Add("address: 0x");
            head.Num(reinterpret_cast<uintptr_t>(info->si_addr), 0, 16);
            head.Add(" code ");
            head.Num(static_cast<unsigned>(info->si_code));
            head.Add("\n");
        }
        head.Add("version: ");
        head.Add(g_version);
        head.Add("\npid: ");
        head.Num(static_cast<unsigned long long>(::getpid()));
        head.Add("\ntime: ");
        head.Num(static_cast<unsigned long long>(c.year), 4);
        head.Add("-");
        head.Num(c.month, 2);
        head.Add("-");
        head.Num(c.day, 2);
        head.Add(" ");
        head.Num(c.hour, 2);
        head.Add(":");
        head.Num(c.minute, 2);
        head.Add(":");
        head.Num(c.second, 2);
        head.Add(" UTC\nlast status: ");
        head.AddN(g_status, sizeof g_status);
        head.Add("\nbacktrace:\n");
        head.WriteTo(fd);
        void* frames[64];
        // Frames beyond 64 are dropped. The handler's own frames are included, and
        // backtrace_symbols_fd writes the lines straight to the file without building strings.
        const int n = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, n, fd);
        ::close(fd);
    }
    Out say;
    say.Add("zav: ");
    say.Add(g_crashed);
    say.Add(" (");
    say.Add(SignalName(sig));
    say.Add(")");
    // The report path is added to the stderr line only when the file could be opened.
    if (fd >= 0) {
        say.Add(g_report);
        say.Add(path.buf);
    }
    say.Add("\n");
    say.WriteTo(STDERR_FILENO);
    // Restored so that the interrupted code sees the errno value it had before the signal.
    errno = savedErrno;
    // SA_RESETHAND put the default action back; the signal, blocked while
    // this runs, ends the program as soon as the handler returns.
    ::raise(sig);
}

} // namespace

namespace CrashReport {

// The order of steps matters: the globals that the handler reads, the libgcc warm-up and the
// alternate stack are all set up before sigaction registers OnCrash.
bool Install(const fs::path& dir, std::string_view version) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string& text = dir.native();
    // Returns false without registering any handler. The 64 bytes of slack keep room for "/" and
    // the longest report name inside g_dir.
    if (ec || text.size() + 64 >= sizeof g_dir)
        return false;
    std::memcpy(g_dir, text.c_str(), text.size() + 1);
    // The version is cut to 63 bytes and always terminated.
    const std::size_t n = std::min(version.size(), sizeof g_version - 1);
    std::memcpy(g_version, version.data(), n);
    g_version[n] = 0;
    g_crashed = Tr("CrashReport", "異常終了しました");
    g_report = Tr("CrashReport", "。報告: ");
    // The first backtrace loads libgcc (it allocates): not in the handler.
    void* frame[1];
    (void)::backtrace(frame, 1);
    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnCrash;
    // SA_ONSTACK runs the handler on g_altStack. SA_RESETHAND makes it fire once per signal
    // number, so a second crash inside the handler takes the default action.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int sig : kSignals)
        ::sigaction(sig, &action, nullptr);
    return true;
}

void SetLastStatus(std::string_view text) {
    std::size_t n = std::min(text.size(), sizeof g_status - 1);
    // Never cut a UTF-8 character in two.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    // Shorten first, so that a crash in between reads a terminated text.
    g_status[n] = 0;
    std::memcpy(g_status, text.data(), n);
    g_status[n] = 0;
}

std::string FileName(int64_t time, long pid) {
    Out out;
    AddName(out, time, pid);
    return std::string(out.buf, out.len);
}

std::vector<fs::path> TakeUntold(const fs::path& dir) {
    std::string told;
    std::string why;
    // A missing or unreadable marker leaves `told` empty, and every report name sorts above an
    // empty string, so every report counts as untold.
    if (!RegularFile::ReadAtMost(dir / kToldFile, 256, told, why))
        told.clear();
    while (!told.empty() && (told.back() == '\n' || told.back() == '\r'))
        told.pop_back();
    std::vector<fs::path> reports;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The ".log" suffix excludes the crash-told file itself. `name > told` is a plain string
        // comparison, which follows time order because of the fixed-width fields written by
        // AddName.
        if (name.rfind("crash-", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".log") == 0 && name > told)
            reports.push_back(it->path());
    }
    std::sort(reports.begin(), reports.end());
    // The newest name returned becomes the marker. If Replace fails, the old marker stays and
    // these reports are returned again on the next call.
    if (!reports.empty()) {
        std::string error;
        CReplaceFile::Replace(dir / kToldFile, reports.back().filename().string() + "\n", error);
    }
    return reports;
}

} // namespace CrashReport
