#!/bin/sh
# Real-time priority through rtkit, end to end: a system bus, polkitd and
# rtkit-daemon of the test's own run in private mount and PID namespaces (the
# machine's own services and files are not touched, and everything started
# here dies with the namespace). A polkit rule of the namespace grants
# real-time scheduling to "nobody" and to no one else; rtkit allows at most
# priority 5 and 100 ms of real-time CPU time. Needs root to set that up;
# exits 77 (skipped) where it cannot.
# Usage: RunRtkitTest.sh ZAVTOOL TEST_BINARY
set -u
skip() { echo "skipped: $*"; exit 77; }

if [ "${1:-}" != --inside ]; then
    [ "$(id -u)" = 0 ] || skip "needs root to run rtkit's services in a namespace"
    for tool in unshare setpriv dbus-daemon dbus-send; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    [ -x /usr/libexec/rtkit-daemon ] || skip "rtkit is not installed"
    [ -x /usr/lib/polkit-1/polkitd ] || skip "polkitd is not installed"
    id nobody >/dev/null 2>&1 && id daemon >/dev/null 2>&1 || skip "no users nobody and daemon"
    unshare --mount --pid --fork --mount-proc true 2>/dev/null ||
        skip "this machine does not let us make mount and PID namespaces"
    exec timeout --kill-after=5 90 unshare --mount --pid --fork --mount-proc --propagation private \
        sh "$0" --inside "$@"
fi
shift
work=/run/work

fail() { echo "FAILED: $*"; [ -f "$work/rtkit.log" ] && cat "$work/rtkit.log"; exit 1; }

mount -t tmpfs tmpfs /run || skip "no tmpfs on /run in the namespace"
mkdir -p /run/dbus "$work"
chmod 755 "$work"
for rules in /etc/polkit-1/rules.d /usr/share/polkit-1/rules.d; do
    [ -d "$rules" ] && mount -t tmpfs -o mode=755 tmpfs "$rules"
done
cat > /usr/share/polkit-1/rules.d/50-zav-test.rules <<'RULES'
polkit.addRule(function(action, subject) {
    if (action.id.indexOf("org.freedesktop.RealtimeKit1.") == 0)
        return subject.user == "nobody" ? polkit.Result.YES : polkit.Result.NO;
});
RULES
chmod 644 /usr/share/polkit-1/rules.d/50-zav-test.rules

# The services not starting is this machine's matter, not ZAV's: skipped.
dbus-daemon --system --fork || skip "the system bus did not start"
/usr/lib/polkit-1/polkitd --no-debug >"$work/polkit.log" 2>&1 &
# rtkit sets its file size limit to 0: its log must go through a pipe.
(/usr/libexec/rtkit-daemon --stderr --no-canary --max-realtime-priority=5 \
    --rttime-usec-max=100000 2>&1 | cat >"$work/rtkit.log") &

has_owner() {
    dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q true
}
tries=0
until has_owner org.freedesktop.RealtimeKit1 && has_owner org.freedesktop.PolicyKit1; do
    tries=$((tries + 1))
    if [ $tries -ge 100 ]; then
        cat "$work/polkit.log" "$work/rtkit.log" 2>/dev/null
        skip "rtkit or polkit did not come up"
    fi
    sleep 0.1
done

# Copies the users can run wherever the build lives (a home folder may be closed to them).
cp "$1" "$work/zavtool" && cp "$2" "$work/tests" || fail "cannot copy the programs"
chmod 755 "$work/zavtool" "$work/tests"
zavtool=$work/zavtool
tests=$work/tests

as() { user=$1; shift; setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
    env HOME="$work" ZAV_CONFIG_DIR="$work/config-$user" ZAV_RTKIT_BUS=1 "$@"; }
mkdir -p "$work/config-nobody" "$work/config-daemon"
chmod 777 "$work/config-nobody" "$work/config-daemon"

as nobody "$tests" --gtest_filter="${RTKIT_FILTER:-Rtkit.Grants*:Rtkit.AThread*}" || fail "granted user"
as daemon "$tests" --gtest_filter='Rtkit.ARefusal*' || fail "refused user"

# What a user sees: one short note through the virtual outputs.
printf 'MThd\000\000\000\006\000\000\000\001\001\340MTrk\000\000\000\015\000\220\074\100\203\140\200\074\000\000\377\057\000' \
    >"$work/note.mid"
chmod 644 "$work/note.mid"
out=$(as nobody env LANG=C.UTF-8 ZAV_MIDI_BACKEND=virtual "$zavtool" play --verbose \
    --out "Virtual Out 1" "$work/note.mid" 2>&1) || fail "zavtool play: $out"
echo "$out"
echo "$out" | grep -q "SCHED_RR 5" || fail "zavtool play did not say SCHED_RR 5"
out=$(as daemon env LANG=C.UTF-8 ZAV_MIDI_BACKEND=virtual "$zavtool" play --verbose \
    --out "Virtual Out 1" "$work/note.mid" 2>&1) || fail "zavtool play (refused): $out"
echo "$out"
echo "$out" | grep -q "normal priority" || fail "zavtool play (refused) did not say normal priority"
echo "rtkit end to end: passed"
