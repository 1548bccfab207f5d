#include "midi/RealtimeKit.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr const char* kService = "org.freedesktop.RealtimeKit1";
constexpr const char* kPath = "/org/freedesktop/RealtimeKit1";
constexpr int kTimeoutMs = 1000;

// Once rtkit has said no (or is not there), it is not asked at every play.
std::atomic<bool> g_refused{false};

int MaxPriority(DBusConnection* bus) {
    DBusMessage* call = dbus_message_new_method_call(kService, kPath,
                                                     "org.freedesktop.DBus.Properties", "Get");
    if (!call)
        return 0;
    const char* interface = kService;
    const char* property = "MaxRealtimePriority";
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                             DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, kTimeoutMs, &error);
    dbus_message_unref(call);
    int max = 0;
    if (reply) {
        DBusMessageIter it;
        DBusMessageIter variant;
        if (dbus_message_iter_init(reply, &it) &&
            dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
            dbus_message_iter_recurse(&it, &variant);
            if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_INT32) {
                dbus_int32_t value = 0;
                dbus_message_iter_get_basic(&variant, &value);
                max = value;
            }
        }
        dbus_message_unref(reply);
    }
    dbus_error_free(&error);
    return max;
}

} // namespace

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
    // rtkit serves only processes that bound their real-time CPU time, so that
    // a runaway thread cannot hang the machine; ours blocks every few
    // milliseconds.
    rlimit rttime{};
    if (getrlimit(RLIMIT_RTTIME, &rttime) == 0 &&
        (rttime.rlim_max == RLIM_INFINITY || rttime.rlim_max > 200'000)) {
        const rlimit bounded{200'000, 200'000};
        setrlimit(RLIMIT_RTTIME, &bounded);
    }
    const int max = MaxPriority(bus);
    const int wanted = max > 0 ? std::min(priority, max) : priority;
    int granted = 0;
    if (DBusMessage* call = dbus_message_new_method_call(kService, kPath, kService,
                                                         "MakeThreadRealtime")) {
        const dbus_uint64_t thread = static_cast<dbus_uint64_t>(syscall(SYS_gettid));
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
    if (granted == 0)
        g_refused = true;
    return granted;
}
