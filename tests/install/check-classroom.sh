#!/bin/sh
# check-classroom.sh SOURCE_DIR
# infotest-classroom on real folders: what it makes of a fresh folder, of one
# a pupil's program got to first, of a planted link, of names it must refuse,
# of a folder root may not change (as root_squash maps root to nobody, here
# root is nobody), and its menu entries as GLib's launcher loads them.
set -eu
src=$1

fail() { echo "FAIL: $*" >&2; exit 1; }
nl='
'

# The installed layout: the command in usr/bin, the entries in
# usr/share/applications; the copies go to apps/.
root=$(mktemp -d "${TMPDIR:-/tmp}/infotest-classroom.XXXXXX")
trap 'rm -rf "$root"' EXIT
chmod 755 "$root"
mkdir -p "$root/usr/bin" "$root/usr/share/applications" "$root/apps"
cp "$src/packaging/infotest-classroom" "$root/usr/bin/"
cp "$src/packaging/ru.school.infotest.desktop" "$src/packaging/ru.school.infotest.results.desktop" \
   "$root/usr/share/applications/"
export INFOTEST_APPLICATIONS_DIR="$root/apps"
pupil_entry=$root/apps/ru.school.infotest.desktop

# classroom ARG...: runs the command; its status in $status, its output in $out.
classroom() {
    status=0
    out=$(sh "$root/usr/bin/infotest-classroom" "$@" 2>&1) || status=$?
}
mode() { stat -c %a -- "$1"; }
expect_status() {
    [ "$status" -eq "$1" ] || fail "$2: exit status $status, not $1:$nl$out"
}
expect_out() {
    case $out in *"$1"*) ;; *) fail "$2: no «$1» in:$nl$out" ;; esac
}

# A fresh folder: both files made writable by all whatever the umask, the
# folder writable by all with the sticky bit, and each step named.
class=$root/class
mkdir "$class"
chmod 755 "$class"
umask 077
classroom "$class"
umask 022
expect_status 0 "fresh folder"
[ "$(mode "$class/res.dt")" = 666 ] || fail "fresh folder: res.dt has mode $(mode "$class/res.dt")"
[ "$(mode "$class/res.dt.bak")" = 666 ] || fail "fresh folder: res.dt.bak has mode $(mode "$class/res.dt.bak")"
[ "$(mode "$class")" = 1777 ] || fail "fresh folder: the folder has mode $(mode "$class")"
[ ! -s "$class/res.dt" ] || fail "fresh folder: res.dt is not empty"
expect_out "created, writable by all: $class/res.dt" "fresh folder"
expect_out "created, writable by all: $class/res.dt.bak" "fresh folder"
expect_out "writable by all, sticky bit" "fresh folder"
classroom "$class"
expect_status 0 "a prepared folder"
expect_out "the folder is ready" "a prepared folder"

# The menu entries: valid, pointing at the folder, started by GLib's
# launcher as a desktop starts them, and hidden once the program is gone,
# where they would otherwise stay behind as dead entries.
desktop-file-validate "$pupil_entry" "$root/apps/ru.school.infotest.results.desktop" \
    || fail "desktop-file-validate"
grep -qx "Exec=infotest --dir \"$class\"" "$pupil_entry" || fail "Exec: $(grep '^Exec=' "$pupil_entry")"
mkdir "$root/fakebin"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "$0.args"\n' > "$root/fakebin/infotest"
chmod 755 "$root/fakebin/infotest"
# launch WHAT: starts the pupil's entry as a desktop does, with the fake
# program installed, which keeps its arguments in infotest.args.
launch() {
    rm -f "$root/fakebin/infotest.args"
    launched=$(LC_ALL=C PATH="$root/fakebin:/usr/bin:/bin" gio launch "$pupil_entry" 2>&1) \
        || fail "gio launch $1: $launched"
    tries=0
    until [ -s "$root/fakebin/infotest.args" ]; do
        tries=$((tries + 1))
        [ $tries -le 50 ] || fail "gio launch $1 did not start the program"
        sleep 0.1
    done
}
launch "with the program installed"
[ "$(cat "$root/fakebin/infotest.args")" = "--dir$nl$class" ] \
    || fail "gio launch gave: $(cat "$root/fakebin/infotest.args")"
# Desktops hide an entry whose TryExec program is not on PATH: each copy
# names its own program there.
for id in ru.school.infotest ru.school.infotest.results; do
    entry=$root/apps/$id.desktop
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ "$(sed -n 's/^TryExec=//p' "$entry")" = "$program" ] \
        || fail "$id: TryExec=$(sed -n 's/^TryExec=//p' "$entry"), Exec=$program"
done

# --minutes N, after or before the folder: this computer's test entry gives N
# minutes, as the launcher passes it; the results program's entry has none.
# Ten is the test as installed; a bad N is refused and changes no entry.
results_entry=$root/apps/ru.school.infotest.results.desktop
classroom "$class" --minutes 15
expect_status 0 "--minutes 15"
expect_out "15" "--minutes 15"
grep -qx "Exec=infotest --dir \"$class\" --minutes 15" "$pupil_entry" || fail "--minutes 15: $(grep '^Exec=' "$pupil_entry")"
! grep -q -- --minutes "$results_entry" || fail "--minutes reached the results program's entry"
desktop-file-validate "$pupil_entry" || fail "desktop-file-validate with --minutes"
launch "with --minutes"
[ "$(cat "$root/fakebin/infotest.args")" = "--dir$nl$class$nl--minutes${nl}15" ] \
    || fail "gio launch with --minutes gave: $(cat "$root/fakebin/infotest.args")"
classroom --minutes 90 "$class"
expect_status 0 "--minutes 90 before the folder"
grep -qx "Exec=infotest --dir \"$class\" --minutes 90" "$pupil_entry" || fail "--minutes 90: $(grep '^Exec=' "$pupil_entry")"
before=$(cat "$pupil_entry")
for bad in 5 9 91 abc 015 -20 "" "1 5"; do
    classroom "$class" --minutes "$bad"
    expect_status 2 "--minutes «$bad»"
    expect_out "whole minutes from 10 to 90" "--minutes «$bad»"
    [ "$(cat "$pupil_entry")" = "$before" ] || fail "--minutes «$bad» changed the entry"
done
classroom "$class" --minutes
expect_status 2 "--minutes without N"
classroom "$class" --minutes 10
expect_status 0 "--minutes 10"
grep -qx "Exec=infotest --dir \"$class\"" "$pupil_entry" || fail "--minutes 10: $(grep '^Exec=' "$pupil_entry")"

# --remove takes the entries away and leaves the folder and its files alone.
echo "record" > "$class/res.dt"
classroom --remove
expect_status 0 "--remove"
[ ! -e "$pupil_entry" ] || fail "--remove left the pupil's entry"
[ "$(cat "$class/res.dt")" = record ] || fail "--remove changed res.dt"
[ "$(mode "$class/res.dt")" = 666 ] && [ "$(mode "$class")" = 1777 ] && [ -e "$class/res.dt.bak" ] \
    || fail "--remove changed the folder: $(ls -la "$class")"

# A pupil's program got there first: res.dt keeps its records and becomes
# writable by all.
first=$root/first
mkdir "$first"
printf 'a record\r\n' > "$first/res.dt"
chmod 644 "$first/res.dt"
classroom "$first"
expect_status 0 "an existing res.dt"
[ "$(mode "$first/res.dt")" = 666 ] || fail "an existing res.dt: mode $(mode "$first/res.dt")"
[ "$(cat "$first/res.dt")" = "$(printf 'a record\r')" ] || fail "an existing res.dt lost its records"
expect_out "made writable by all: $first/res.dt" "an existing res.dt"

# A planted link is not followed: the file it names keeps its mode.
planted=$root/planted
mkdir "$planted"
echo "private" > "$root/private"
chmod 600 "$root/private"
ln -s "$root/private" "$planted/res.dt"
classroom "$planted"
expect_status 1 "a planted link"
[ "$(mode "$root/private")" = 600 ] || fail "a planted link was followed: mode $(mode "$root/private")"
expect_out "$planted/res.dt" "a planted link"
expect_out "a link, left alone" "a planted link"

# Names the command refuses, writing no entry: a missing folder (it is not
# made), a file, and names with control characters.
rm -f "$root/apps/"*.desktop
touch "$root/a-file"
for name in "$root/missing" "$root/a-file" "$class$nl" "$root/tab	x" "$root/esc$(printf '\033')x"; do
    mkdir -p "$root/tab	x" "$root/esc$(printf '\033')x"
    classroom "$name"
    expect_status 1 "«$name»"
    [ ! -e "$pupil_entry" ] || fail "«$name»: an entry was written"
    case $name in
        */missing) expect_out "no such folder" "$name"; [ ! -e "$name" ] || fail "a missing folder was made" ;;
        */a-file) expect_out "not a folder" "$name" ;;
        *) expect_out "control character" "«$name»" ;;
    esac
done

# A relative name is the folder under the current one, even where CDPATH
# names another folder of the same name.
mkdir -p "$root/elsewhere/class" "$root/here/class"
(cd "$root/here" && CDPATH="$root/elsewhere" && export CDPATH && classroom class && {
    expect_status 0 "a relative name with CDPATH"
    grep -qx "Exec=infotest --dir \"$root/here/class\"" "$pupil_entry" \
        || fail "a relative name with CDPATH: $(grep '^Exec=' "$pupil_entry")"
})
[ -e "$root/here/class/res.dt" ] && [ ! -e "$root/elsewhere/class/res.dt" ] \
    || fail "a relative name with CDPATH prepared the wrong folder"

# A file system that takes a chmod and keeps nothing (a Samba share without
# POSIX extensions): the sticky bit is not reported as set.
samba=$root/samba
mkdir "$root/nochmod" "$samba"
printf '#!/bin/sh\nexit 0\n' > "$root/nochmod/chmod"
chmod 755 "$root/nochmod/chmod"
(umask 0 && touch "$samba/res.dt" "$samba/res.dt.bak")
chmod 777 "$samba"
saved_path=$PATH
PATH="$root/nochmod:$PATH"
classroom "$samba"
PATH=$saved_path
expect_status 0 "a folder that keeps no sticky bit"
expect_out "keeps no sticky bit" "a folder that keeps no sticky bit"
case $out in *"sticky bit: only"*|*"sticky bit set"*) fail "a sticky bit that did not hold is reported as set:$nl$out" ;; esac

# A folder root may not change: on an NFS share with root_squash the server
# treats root as nobody. Here root becomes nobody, on a folder of root's that
# all may write to (so the missing file can be made) but whose sticky bit and
# whose res.dt only root may set. The entries are written, the command says
# what to run where the folder is, and that command makes the folder ready.
if [ "$(id -u)" -ne 0 ]; then
    case ${CI:-} in ''|false|0) echo "not root: the root_squash case is left out"; exit 0 ;; esac
    fail "CI runs as root, this is $(id -un)"
fi
squash=$root/squash
mkdir "$squash"
chmod 777 "$squash"
echo "old records" > "$squash/res.dt"
chmod 644 "$squash/res.dt"
chmod 777 "$root/apps"
rm -f "$root/apps/"*.desktop
status=0
out=$(setpriv --reuid=nobody --regid=nogroup --clear-groups \
      sh "$root/usr/bin/infotest-classroom" "$squash" 2>&1) || status=$?
expect_status 1 "root_squash"
[ -e "$pupil_entry" ] || fail "root_squash: no entry was written"
expect_out "root_squash" "root_squash"
expect_out "created, writable by all: $squash/res.dt.bak" "root_squash"
[ "$(cat "$squash/res.dt")" = "old records" ] && [ "$(mode "$squash/res.dt")" = 644 ] \
    || fail "root_squash: res.dt changed"
there=$(printf '%s\n' "$out" | sed -n 's/^    cd /cd /p')
[ "$there" = "cd '$squash' && chmod a+w res.dt && chmod a+rwx,+t ." ] || fail "root_squash: the command is «$there»"
sh -c "$there" || fail "the command given does not run: $there"
status=0
out=$(setpriv --reuid=nobody --regid=nogroup --clear-groups \
      sh "$root/usr/bin/infotest-classroom" "$squash" 2>&1) || status=$?
expect_status 0 "root_squash, after the command given"
expect_out "the folder is ready" "root_squash, after the command given"

echo "classroom folder OK"
