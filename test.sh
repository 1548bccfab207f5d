#!/usr/bin/env bash
# Installs what is missing, builds (Debug, with tests) and runs every test.
#   ./test.sh              the whole suite
#   ./test.sh --sanitize   the same with AddressSanitizer and UBSan
set -euo pipefail
cd "$(dirname "$0")"

sanitize=OFF
builddir=build/debug
for arg in "$@"; do
    case "$arg" in
        --sanitize) sanitize=ON; builddir=build/sanitize ;;
        *) echo "usage: ./test.sh [--sanitize]" >&2; exit 2 ;;
    esac
done

scripts/install-deps.sh

cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DZAV_BUILD_TESTS=ON -DZAV_BUILD_BENCH=ON -DZAV_SANITIZE="$sanitize" >/dev/null
cmake --build "$builddir" -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
ctest --test-dir "$builddir" --output-on-failure -j "$(nproc)" --timeout 600
