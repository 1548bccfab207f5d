#!/usr/bin/env bash
# Fuzzes the SMF reader with libFuzzer (clang) for SECONDS seconds.
#   ./fuzz.sh [SECONDS] [more libFuzzer options, e.g. -jobs=2]
# New inputs go to build/fuzz/corpus, crashes to build/fuzz/artifacts; the
# seeds in fuzz/corpus are only read. Add a fixed crash input to fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")"

seconds=${1:-60}
[[ $# -gt 0 ]] && shift

scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZAV_FUZZ=ON -DZAV_BUILD_UI=OFF -DZAV_BUILD_TESTS=OFF -DZAV_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz --target smf_reader_fuzzer -j2

mkdir -p build/fuzz/corpus build/fuzz/artifacts
exec build/fuzz/fuzz/smf_reader_fuzzer build/fuzz/corpus fuzz/corpus -dict=fuzz/smf.dict \
    -max_len=65536 -max_total_time="$seconds" -artifact_prefix=build/fuzz/artifacts/ \
    -print_final_stats=1 "$@"
