#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts the editor.
#   ./run.sh [song.mid]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"

scripts/install-deps.sh

builddir=build/release
cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DZAV_BUILD_TESTS=OFF -DZAV_BUILD_BENCH=OFF >/dev/null
cmake --build "$builddir" -j "$(nproc)"

editor="$builddir/src/app/zav"
if [[ ! -x "$editor" ]]; then
    echo "run.sh: the build did not produce $editor" >&2
    exit 1
fi
# Relative song paths are taken from where the user called us.
args=()
for a in "$@"; do
    if [[ "$a" != /* && -e "$OLDPWD/$a" ]]; then args+=("$OLDPWD/$a"); else args+=("$a"); fi
done
echo "Starting $editor (zavtool is in $builddir/src/cli)"
exec "$editor" "${args[@]}"
