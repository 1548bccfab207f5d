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

if [[ -x "$builddir/src/app/zav" ]]; then
    # Relative song paths are taken from where the user called us.
    args=()
    for a in "$@"; do
        if [[ "$a" != /* && -e "$OLDPWD/$a" ]]; then args+=("$OLDPWD/$a"); else args+=("$a"); fi
    done
    exec "$builddir/src/app/zav" "${args[@]}"
fi
echo "Built the core library and zavtool in $builddir (the editor is not part of this build yet):"
ls "$builddir"/src/cli 2>/dev/null | grep -E '^zavtool$' | sed "s|^|  $builddir/src/cli/|" || true
