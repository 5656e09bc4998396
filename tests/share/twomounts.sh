#!/usr/bin/env bash
# One folder mounted twice over sshfs, as two computers of a class mount the
# teacher's share: a pupil's copy of the program appends through mount B
# while the teacher clears through mount A. Every record must end up in
# res.dt or in res.dt.bak. The sftp server runs on the loopback only, with
# no sshd and no keys.
#
#   twomounts.sh APPENDER SHARE_TOOL [--known-loss]
#
# With --known-loss the test stands for a fault not mended yet: it passes
# when records are lost (and says how many) and fails once none are, so
# that it is switched to the full check. Without it, Clear through A must
# refuse with its warning and every record be kept.
#
# Needs root, /dev/fuse, sshfs, socat and sftp-server: skipped (77) without
# them, failed in CI.
set -u

# Absolute: they run from inside the mounts.
appender=$(realpath "$1")
tool=$(realpath "$2")
mode=${3:-}

in_ci=false
case ${CI:-} in ''|false|0) ;; *) in_ci=true ;; esac

fail() { echo "twomounts: $*" >&2; exit 1; }
need() {
    $in_ci && fail "$1 is missing, and CI must run this test"
    echo "twomounts: skipped: $1 is missing" >&2
    exit 77
}

[ "$(id -u)" -eq 0 ] || need "root"
[ -c /dev/fuse ] || need "/dev/fuse"
for command in sshfs socat fusermount3 python3; do
    command -v "$command" >/dev/null || need "$command"
done
server=/usr/lib/openssh/sftp-server
[ -x "$server" ] || need "$server (openssh-sftp-server)"

work=$(mktemp -d) || fail "no temporary folder"
folder="$work/folder"
# A blank in a mount point, as mountinfo writes \040.
a="$work/mount A"
b="$work/mount B"
socat_pid=""
cleanup() {
    local m
    for m in "$a" "$b"; do
        if mountpoint -q "$m" 2>/dev/null; then
            fusermount3 -u "$m" 2>/dev/null || umount -l "$m"
        fi
    done
    # socat and the servers it forked, one group of their own.
    [ -z "$socat_pid" ] || kill -- "-$socat_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
mkdir -p "$folder" "$a" "$b" || fail "cannot make the folders"

# A free port on the loopback: socat ends at once when the port is taken.
for _ in $(seq 20); do
    port=$((20000 + RANDOM % 40000))
    setsid socat "TCP-LISTEN:$port,bind=127.0.0.1,fork" "EXEC:$server" 2>/dev/null &
    socat_pid=$!
    sleep 0.3
    kill -0 "$socat_pid" 2>/dev/null && break
    socat_pid=""
done
[ -n "$socat_pid" ] || fail "socat found no free port on 127.0.0.1"

for m in "$a" "$b"; do
    timeout 30 sshfs -o directport="$port" "127.0.0.1:$folder" "$m" || fail "sshfs could not mount $m"
done

# What the program learns of the mount: locks that stay on this computer,
# and no room reserved ahead.
probe=$("$tool" probe "$a") || fail "probe failed"
expected="locks: local fuse.sshfs $a
file locks: local fuse.sshfs $a
room: not supported"
[ "$probe" = "$expected" ] || fail "the probe of mount A says
$probe
instead of
$expected"

# The share as the class left it: res.dt exists, and the teacher's computer
# has looked at it (as the results window does) before the pupils finish.
install -m 0666 /dev/null "$folder/res.dt" || fail "cannot create res.dt"
cat "$a/res.dt" >/dev/null || fail "cannot read res.dt through A"
: >"$folder/go"

# 25 records through B, then 25 more while A clears.
(cd "$b" && "$appender" 0 25) || fail "the appender through B failed"
(cd "$b" && "$appender" 1 25) &
appending=$!
clear_warning=$(cd "$a" && "$tool" clear 2>&1 >/dev/null)
clear_status=$?
wait "$appending" || fail "the appender through B failed while A cleared"

# Counted where the files really lie, not through either mount.
lost=$(python3 - "$folder" <<'PY'
import sys, os
folder = sys.argv[1]
lines = []
for name in ("res.dt", "res.dt.bak"):
    path = os.path.join(folder, name)
    if os.path.exists(path):
        lines += open(path, "rb").read().decode("utf-8", "replace").split("\n")
padding = "ж" * 400
lost = 0
for n in (0, 1):
    for i in range(25):
        suffix = "\tпроцесс %d запись %d %s\tоценки: 5, 4\r" % (n, i, padding)
        if not any(line.endswith(suffix) for line in lines):
            lost += 1
print(lost)
PY
) || fail "cannot count the records"

echo "Clear through A: exit $clear_status${clear_warning:+, \"$clear_warning\"}"
echo "records lost: $lost of 50"

refusal="Очистите результаты на компьютере, на котором хранится эта папка."
if [ "$mode" = "--known-loss" ]; then
    [ "$lost" -gt 0 ] && { echo "known fault: Clear over sshfs loses records"; exit 0; }
    fail "no record was lost: take --known-loss off this test (tests/share/CMakeLists.txt)"
fi
[ "$clear_status" -ne 0 ] || fail "Clear went through on a mount whose locks stay on this computer"
case $clear_warning in *"$refusal"*) ;; *) fail "Clear failed without saying to clear on the computer that holds the folder" ;; esac
[ "$lost" -eq 0 ] || fail "$lost of 50 records lost"
[ ! -e "$folder/res.dt.bak" ] || fail "Clear refused but still wrote res.dt.bak"
echo "every record kept, Clear refused"
