#!/usr/bin/env bash
# Runs a command of ours under a real ALSA kernel sequencer, in a virtual
# machine: Debian's kernel (linux-image-amd64) under qemu-system-x86_64, the
# host's root file system shared read-only (virtio-9p), a tmpfs for /tmp and
# the sequencer modules loaded (snd-seq, snd-seq-dummy for "Midi Through",
# snd-virmidi for raw-MIDI ports with sequencer clients).
#
#   scripts/alsa-vm.sh CMD [ARGS...]    CMD runs in the project folder
#
# CMD's output comes through the VM's serial console; its exit status is the
# script's. The environment variables ALSA_VM_TIMEOUT (seconds for the whole
# run, 600 by default), ALSA_VM_ACCEL (kvm, tcg; the default tries KVM and
# falls back to TCG software emulation when it cannot boot a guest) and
# ALSA_VM_MEMORY (MiB, 1536) change how it runs. Variables named in
# ALSA_VM_PASS (space-separated) are passed on to CMD.
#
# Needs qemu-system-x86, linux-image-amd64, busybox-static and cpio; exits 77
# with one line saying what is missing when they are not there. Everything it
# makes lives under build/alsa-vm/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
    echo "usage: scripts/alsa-vm.sh CMD [ARGS...]" >&2
    exit 2
fi

say() { echo "alsa-vm: $*" >&2; }

qemu=$(command -v qemu-system-x86_64 || true)
busybox=$(command -v busybox || true)
kernel=$(ls -1 /boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$qemu" ] || [ -z "$kernel" ] || [ -z "$busybox" ] || ! command -v cpio >/dev/null; then
    say "skipped: needs qemu-system-x86, linux-image-amd64, busybox-static and cpio" \
        "(scripts/install-deps.sh --alsa-vm installs them)"
    exit 77
fi
if ! file -L "$busybox" 2>/dev/null | grep -q 'statically linked' &&
    ldd "$busybox" >/dev/null 2>&1; then
    say "skipped: $busybox is not the static busybox (busybox-static)"
    exit 77
fi
version=${kernel#/boot/vmlinuz-}
moddir=/lib/modules/$version
if [ ! -f "$moddir/modules.dep" ]; then
    say "skipped: no modules for kernel $version in $moddir"
    exit 77
fi

work=$root/build/alsa-vm
mkdir -p "$work"
run=$(mktemp -d "$work/run.XXXXXX")
trap 'rm -rf "$run"' EXIT

# The initramfs: busybox, the modules that reach the host's files, and /init.
initrd=$run/initrd
mkdir -p "$initrd"/{bin,sbin,proc,sys,dev,host,result,mod}
cp "$busybox" "$initrd/bin/busybox"
# A module and what it needs, in load order, each once.
declare -A loaded=()
order=()
add_module() {
    local rel deps dep i
    rel=$(awk -v m="$1" -F: '{ n = $1; sub(/.*\//, "", n); sub(/\.ko.*$/, "", n);
                               gsub(/-/, "_", n) } n == m { print; exit }' "$moddir/modules.dep")
    [ -n "$rel" ] || { say "module $1 is missing from $moddir"; exit 1; }
    deps=(${rel#*:})
    for ((i = ${#deps[@]} - 1; i >= 0; i--)); do
        dep=${deps[i]}
        if [ -z "${loaded[$dep]:-}" ]; then
            loaded[$dep]=1
            order+=("$dep")
        fi
    done
    dep=${rel%%:*}
    if [ -z "${loaded[$dep]:-}" ]; then
        loaded[$dep]=1
        order+=("$dep")
    fi
}
for m in virtio_pci 9pnet_virtio 9p; do
    add_module "$m"
done
: >"$initrd/mod/order"
for rel in "${order[@]}"; do
    name=$(basename "$rel")
    case "$name" in
        *.ko) cp "$moddir/$rel" "$initrd/mod/$name" ;;
        *.ko.xz) xz -dc "$moddir/$rel" >"$initrd/mod/${name%.xz}"; name=${name%.xz} ;;
        *.ko.zst) zstd -qdc "$moddir/$rel" >"$initrd/mod/${name%.zst}"; name=${name%.zst} ;;
        *) say "cannot load $rel"; exit 1 ;;
    esac
    echo "$name" >>"$initrd/mod/order"
done
# The kernel loads modules it asks for itself (the sequencer's timers) with
# this, as on the host.
cat >"$initrd/sbin/modprobe" <<'EOF'
#!/bin/busybox sh
exec /bin/busybox chroot /host /sbin/modprobe "$@"
EOF
chmod +x "$initrd/sbin/modprobe"

# What runs in the guest as the host's root: the sequencer, then CMD.
result=$run/result
mkdir -p "$result"
{
    echo 'set -u'
    echo 'mount -t proc proc /proc && mount -t sysfs sys /sys && mount -t devtmpfs dev /dev'
    echo 'mount -t tmpfs tmp /tmp && mount -t tmpfs shm /dev/shm 2>/dev/null'
    echo 'mkdir -p /dev/pts && mount -t devpts pts /dev/pts 2>/dev/null'
    echo 'for m in snd-seq snd-seq-dummy snd-virmidi; do'
    echo '    /sbin/modprobe "$m" || echo "alsa-vm: cannot load $m" >&2'
    echo 'done'
    echo 'for i in $(seq 50); do [ -e /dev/snd/seq ] && break; sleep 0.1; done'
    echo 'export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin'
    echo 'export HOME=/tmp TMPDIR=/tmp LANG=C.UTF-8 TERM=dumb'
    for var in ${ALSA_VM_PASS:-}; do
        if [ -n "${!var+set}" ]; then
            printf 'export %s=%q\n' "$var" "${!var}"
        fi
    done
    printf 'cd %q || exit 1\n' "$root"
    printf '%q ' "$@"
    echo
} >"$result/cmd.sh"

cat >"$initrd/init" <<'EOF'
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin:/sbin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
stty -F /dev/console -opost 2>/dev/null
echo "alsa-vm: guest up"
for m in $(cat /mod/order); do
    insmod "/mod/$m" || echo "alsa-vm: insmod $m failed"
done
echo /sbin/modprobe >/proc/sys/kernel/modprobe
opts=trans=virtio,version=9p2000.L,msize=262144
if mount -t 9p -o "$opts,ro,cache=loose" hostroot /host &&
    mount -t 9p -o "$opts" result /result; then
    # The host's root keeps its mount points; ours go on top of them.
    mkdir -p /host/tmp
    chroot /host /bin/sh -c "$(cat /result/cmd.sh)" </dev/null >/dev/console 2>&1
    echo $? >/result/status
    umount /result
else
    echo "alsa-vm: cannot mount the host's files"
fi
sync
poweroff -f
EOF
chmod +x "$initrd/init"
(cd "$initrd" && find . | cpio -o -H newc --quiet | gzip -1) >"$run/initrd.gz"

accel=${ALSA_VM_ACCEL:-auto}
timeout=${ALSA_VM_TIMEOUT:-600}
memory=${ALSA_VM_MEMORY:-1536}
kvm_usable() {
    [ -r /dev/kvm ] && [ -w /dev/kvm ] || return 1
    # A host without the processor's virtualisation (PVM, paravirtualised
    # nesting) has /dev/kvm but boots only guests built for it.
    grep -qwE 'vmx|svm' /proc/cpuinfo
}
if [ "$accel" = auto ]; then
    if kvm_usable; then accel=kvm; else accel=tcg; fi
fi

# Boots once; 0 when the guest came up and ran CMD, 3 when it never came up
# within `bootlimit` seconds (then the next accelerator may try).
boot() {
    local how=$1 bootlimit=$2 log=$run/console.$1 start pid seen=0 status
    local -a machine
    if [ "$how" = kvm ]; then
        machine=(-accel kvm -cpu host -smp 2)
    else
        machine=(-accel tcg,thread=multi -cpu max -smp 2)
    fi
    rm -f "$result/status"
    : >"$log"
    start=$(date +%s%N)
    timeout --kill-after=5 "$timeout" "$qemu" "${machine[@]}" -M q35 -m "$memory" \
        -nodefaults -no-user-config -display none -no-reboot \
        -chardev file,id=console,path="$log" -serial chardev:console \
        -kernel "$kernel" -initrd "$run/initrd.gz" \
        -append "console=ttyS0 quiet loglevel=3 panic=-1 rdinit=/init" \
        -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
        -virtfs local,path="$result",mount_tag=result,security_model=none \
        </dev/null >"$run/qemu.$how" 2>&1 &
    pid=$!
    # The console as it comes, until qemu ends.
    tail -n +1 -f --pid="$pid" "$log" | sed -u -e '/^alsa-vm: guest up/d' -e '/^\[ *[0-9.]*\] reboot: /d' &
    local tailer=$!
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$seen" = 0 ] && grep -q '^alsa-vm: guest up' "$log"; then
            seen=1
            say "$how: the guest came up in $(( ($(date +%s%N) - start) / 1000000 )) ms"
        fi
        if [ "$seen" = 0 ] && [ $(( ($(date +%s%N) - start) / 1000000000 )) -ge "$bootlimit" ]; then
            kill "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null || true
            wait "$tailer" 2>/dev/null || true
            say "$how: no guest after $bootlimit s"
            return 3
        fi
        sleep 0.2
    done
    wait "$pid" && status=0 || status=$?
    wait "$tailer" 2>/dev/null || true
    if [ "$status" = 124 ] || [ "$status" = 137 ]; then
        say "FAILED: the VM ran longer than $timeout s and was stopped (ALSA_VM_TIMEOUT)"
        return 1
    fi
    if [ ! -s "$result/status" ]; then
        say "FAILED: the VM ended without running the command (qemu status $status)"
        sed 's/^/  qemu: /' "$run/qemu.$how" >&2
        return 1
    fi
    say "$how: the whole run took $(( ($(date +%s%N) - start) / 1000000 )) ms"
    return 0
}

case "$accel" in
    kvm | tcg) ;;
    *) say "ALSA_VM_ACCEL must be kvm or tcg"; exit 2 ;;
esac
booted=0
boot "$accel" "$([ "$accel" = kvm ] && echo 30 || echo 120)" || booted=$?
if [ "$booted" = 3 ] && [ "$accel" = kvm ]; then
    say "KVM cannot boot the guest here; trying TCG"
    boot tcg 120 || true
fi
[ -s "$result/status" ] || exit 1
exit "$(cat "$result/status")"
