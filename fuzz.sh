#!/usr/bin/env bash
# Fuzzes with libFuzzer (clang) for SECONDS seconds: the SMF reader (smf, the
# default) or the clipboard payload reader (clip).
#   ./fuzz.sh [smf|clip] [SECONDS] [more libFuzzer options, e.g. -jobs=2]
# New inputs go to build/fuzz/corpus (clip: build/fuzz/clip_corpus), crashes
# to build/fuzz/artifacts; the seeds in fuzz/corpus (fuzz/clip_corpus) are
# only read. Add a fixed crash input to the seed folder.
set -euo pipefail
cd "$(dirname "$0")"

target=smf
if [[ $# -gt 0 && ($1 == smf || $1 == clip) ]]; then
    target=$1
    shift
fi
seconds=${1:-60}
[[ $# -gt 0 ]] && shift

scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZAV_FUZZ=ON -DZAV_BUILD_UI=OFF -DZAV_BUILD_TESTS=OFF -DZAV_BUILD_BENCH=OFF >/dev/null

mkdir -p build/fuzz/artifacts
if [[ $target == clip ]]; then
    cmake --build build/fuzz --target clip_payload_fuzzer -j2
    mkdir -p build/fuzz/clip_corpus
    exec build/fuzz/fuzz/clip_payload_fuzzer build/fuzz/clip_corpus fuzz/clip_corpus \
        -max_len=65536 -max_total_time="$seconds" -artifact_prefix=build/fuzz/artifacts/ \
        -print_final_stats=1 "$@"
fi
cmake --build build/fuzz --target smf_reader_fuzzer -j2
mkdir -p build/fuzz/corpus
exec build/fuzz/fuzz/smf_reader_fuzzer build/fuzz/corpus fuzz/corpus -dict=fuzz/smf.dict \
    -max_len=65536 -max_total_time="$seconds" -artifact_prefix=build/fuzz/artifacts/ \
    -print_final_stats=1 "$@"
