#!/usr/bin/env bash
# Installs every Debian package that building, running and testing ZAV needs.
# Idempotent: when everything is there it only asks dpkg and returns.
#   scripts/install-deps.sh            what ./run.sh and ./test.sh need
#   scripts/install-deps.sh --alsa-vm  also what scripts/alsa-vm.sh needs (a
#                                      kernel, qemu and busybox for the virtual
#                                      machine of ./test.sh --alsa-vm)
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libx11-dev qt6-translations-l10n
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools dpkg-dev file
    librtmidi-dev libasound2-dev libjack-jackd2-dev jackd2 libdbus-1-dev
    dbus rtkit polkitd
    libfluidsynth-dev timgm6mb-soundfont fluidsynth
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-dev
    fonts-noto-cjk xvfb xauth
)
for arg in "$@"; do
    case "$arg" in
        --alsa-vm) packages+=(qemu-system-x86 linux-image-amd64 busybox-static cpio) ;;
        *) echo "usage: scripts/install-deps.sh [--alsa-vm]" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to enable realtime priority; answer no without a prompt.
echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo[@]}" debconf-set-selections 2>/dev/null || true
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
