#!/usr/bin/env bash
# Runs the JACK end-to-end test, giving it a second chance with a fresh
# server. JACK without realtime scheduling on a loaded machine now and then
# wedges a client call or drops a cycle (seen about once in fifteen runs on a
# busy 2-core machine); a fault of the player fails both attempts, and the
# virtual-backend tests pin the player's behaviour deterministically anyway.
# Each attempt is bounded, so a wedged libjack call never hangs the suite.
set -u
# Usage: RunJackTest.sh TEST_BINARY [GTEST_ARGS...]
for attempt in 1 2; do
    timeout --kill-after=5 60 "$@" && exit 0
    status=$?
    echo "JACK end-to-end attempt $attempt failed (status $status)" >&2
done
exit 1
