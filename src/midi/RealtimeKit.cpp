#include "midi/RealtimeKit.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr const char* kService = "org.freedesktop.RealtimeKit1";
constexpr const char* kPath = "/org/freedesktop/RealtimeKit1";
constexpr int kTimeoutMs = 1000;

// Once rtkit has said no (or is not there), it is not asked at every play.
std::atomic<bool> g_refused{false};
// The thread rtkit made real-time last (0: none).
std::atomic<pid_t> g_granted{0};

// The soft limit of real-time CPU time was reached: a burst kept the thread
// running without a pause. It goes back to normal scheduling, so that the hard
// limit, which kills the whole process (and the user's edits with it), is
// never reached. Only system calls here.
void OnRealtimeLimit(int) {
    const int saved = errno;
    const pid_t thread = g_granted.load();
    if (thread > 0) {
        sched_param normal{};
        // rtkit set reset-on-fork, which only a privileged thread may clear.
        syscall(SYS_sched_setscheduler, thread, SCHED_OTHER | SCHED_RESET_ON_FORK, &normal);
    }
    errno = saved;
}

void CatchRealtimeLimit() {
    struct sigaction old {};
    if (sigaction(SIGXCPU, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
        return; // somebody else's
    struct sigaction action {};
    action.sa_handler = OnRealtimeLimit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXCPU, &action, nullptr);
}

// An integer property of rtkit's; 0 when it has none or did not answer.
int64_t Property(DBusConnection* bus, const char* name) {
    DBusMessage* call = dbus_message_new_method_call(kService, kPath,
                                                     "org.freedesktop.DBus.Properties", "Get");
    if (!call)
        return 0;
    const char* interface = kService;
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                             DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, kTimeoutMs, &error);
    dbus_message_unref(call);
    int64_t value = 0;
    if (reply) {
        DBusMessageIter it;
        DBusMessageIter variant;
        if (dbus_message_iter_init(reply, &it) &&
            dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
            dbus_message_iter_recurse(&it, &variant);
            if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_INT32) {
                dbus_int32_t v = 0;
                dbus_message_iter_get_basic(&variant, &v);
                value = v;
            } else if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_INT64) {
                dbus_int64_t v = 0;
                dbus_message_iter_get_basic(&variant, &v);
                value = v;
            }
        }
        dbus_message_unref(reply);
    }
    dbus_error_free(&error);
    return value;
}

} // namespace

void ForgetRealtimeThread() {
    pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    g_granted.compare_exchange_strong(self, 0);
}

int RequestRealtimeFromRtkit(int priority) {
    if (priority <= 0 || g_refused.load())
        return 0;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    if (!bus) {
        dbus_error_free(&error);
        g_refused = true;
        return 0;
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    // rtkit serves only processes that bound their real-time CPU time (to at
    // most what it allows, 200 ms unless configured), so that a runaway
    // thread cannot hang the machine; ours blocks every few milliseconds.
    const int64_t allowed = Property(bus, "RTTimeUSecMax");
    const rlim_t bound = static_cast<rlim_t>(allowed > 0 ? std::min<int64_t>(allowed, 200'000)
                                                         : 200'000);
    // The soft limit a quarter earlier, where OnRealtimeLimit demotes the thread.
    rlimit rttime{};
    if (getrlimit(RLIMIT_RTTIME, &rttime) == 0 &&
        (rttime.rlim_max == RLIM_INFINITY || rttime.rlim_max > bound)) {
        const rlimit bounded{bound / 4 * 3, bound};
        setrlimit(RLIMIT_RTTIME, &bounded);
    }
    CatchRealtimeLimit();
    const int max = static_cast<int>(Property(bus, "MaxRealtimePriority"));
    const int wanted = max > 0 ? std::min(priority, max) : priority;
    int granted = 0;
    if (DBusMessage* call = dbus_message_new_method_call(kService, kPath, kService,
                                                         "MakeThreadRealtime")) {
        const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
        const dbus_uint64_t thread = static_cast<dbus_uint64_t>(self);
        g_granted = self; // before the grant: the limit may strike at once
        const dbus_uint32_t level = static_cast<dbus_uint32_t>(wanted);
        dbus_message_append_args(call, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32, &level,
                                 DBUS_TYPE_INVALID);
        DBusMessage* reply =
            dbus_connection_send_with_reply_and_block(bus, call, kTimeoutMs, &error);
        dbus_message_unref(call);
        if (reply) {
            if (dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_ERROR)
                granted = wanted;
            dbus_message_unref(reply);
        }
    }
    dbus_error_free(&error);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    if (granted == 0) {
        g_refused = true;
        g_granted = 0;
    }
    return granted;
}
