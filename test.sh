#!/usr/bin/env bash
# Installs what is missing, builds (Debug, with tests) and runs every test.
#   ./test.sh              the whole suite
#   ./test.sh --sanitize   the same with AddressSanitizer and UBSan
#   ./test.sh --alsa-vm    the suite, then the ALSA sequencer tests under a
#                          real kernel in a virtual machine (scripts/alsa-vm.sh)
set -euo pipefail
cd "$(dirname "$0")"

sanitize=OFF
builddir=build/debug
alsavm=0
for arg in "$@"; do
    case "$arg" in
        --sanitize) sanitize=ON; builddir=build/sanitize ;;
        --alsa-vm) alsavm=1 ;;
        *) echo "usage: ./test.sh [--sanitize] [--alsa-vm]" >&2; exit 2 ;;
    esac
done

if [[ $alsavm == 1 ]]; then
    scripts/install-deps.sh --alsa-vm
else
    scripts/install-deps.sh
fi

cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DZAV_BUILD_TESTS=ON -DZAV_BUILD_BENCH=ON -DZAV_SANITIZE="$sanitize" >/dev/null
cmake --build "$builddir" -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
status=0
ctest --test-dir "$builddir" --output-on-failure -j "$(nproc)" --timeout 600 || status=$?

# The ALSA tests above skip on a machine without /dev/snd/seq; here they run
# under a kernel sequencer (software emulation when KVM cannot boot a guest:
# about half a minute), bounded so that it never hangs. An emulated kernel on
# a busy machine now and then stalls for tens of milliseconds, past the
# tests' sanity bounds: a second attempt, in the same boot; a fault fails both.
if [[ $alsavm == 1 ]]; then
    echo "ALSA sequencer tests in a virtual machine (scripts/alsa-vm.sh):"
    vm=0
    ALSA_VM_TIMEOUT=${ALSA_VM_TIMEOUT:-400} \
        scripts/alsa-vm.sh sh -c '"$0" || { echo "second attempt"; "$0"; }' \
        "$builddir/tests/midi/test_midi_alsa" || vm=$?
    [[ $vm == 0 ]] || status=$vm
fi
exit "$status"
