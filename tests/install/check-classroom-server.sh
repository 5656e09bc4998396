#!/bin/sh
# check-classroom-server.sh SOURCE_DIR ROOT_CERTIFICATE
# infotest-classroom --server on a real service file: only the [infotest]
# section is written, every other section and comment kept byte for byte and
# the file's mode too; run again it replaces its own section; a teacher's
# computer gets no pupils' login; the root certificate is installed; wrong
# arguments change nothing; --remove-server takes the section away.
set -eu
src=$1 cert=$2

fail() { echo "FAIL: $*" >&2; exit 1; }
nl='
'
root=$(mktemp -d "${TMPDIR:-/tmp}/infotest-classroom-server.XXXXXX")
trap 'rm -rf "$root"' EXIT
export PGSERVICEFILE="$root/etc/pg_service.conf"
export INFOTEST_CERT_DIR="$root/etc/infotest"
mkdir -p "$root/etc"

classroom() {
    status=0
    out=$(sh "$src/packaging/infotest-classroom" "$@" 2>&1) || status=$?
}
expect_status() {
    [ "$status" -eq "$1" ] || fail "$2: exit status $status, not $1:$nl$out"
}
# section NAME: the lines of one section of the service file, header included.
section() {
    awk -v want="[$1]" '/^\[/ { on = ($0 == want) } on { print }' "$PGSERVICEFILE"
}

cat >"$PGSERVICEFILE" <<'CONF'
# the school's own services
[library]
host=library.school.lan
dbname=books

[infotest]
host=old-server
password=old

[mail]
host=mail.school.lan
# a comment inside
CONF
chmod 640 "$PGSERVICEFILE"
# others: the file without its [infotest] section, blank lines and comments included.
others() { awk '/^\[/ { skip = ($0 == "[infotest]") } !skip' "$PGSERVICEFILE"; }
before=$(others)

printf 'pupils pass word\n' >"$root/pupil-password"
classroom --server server.school.lan --root-certificate "$cert" --pupil-password-file "$root/pupil-password"
expect_status 0 "pupil's computer"
expected="[infotest]
host=server.school.lan
port=5432
dbname=infotest
user=infotest_pupil
password=pupils pass word
sslmode=verify-full
sslrootcert=$INFOTEST_CERT_DIR/root.crt"
[ "$(section infotest)" = "$expected" ] || fail "pupil's computer: the section is$nl$(section infotest)"
[ "$(others)" = "$before" ] || fail "pupil's computer: other sections changed:$nl$(cat "$PGSERVICEFILE")"
[ "$(grep -c '^\[infotest\]' "$PGSERVICEFILE")" = 1 ] || fail "pupil's computer: two [infotest] sections"
[ "$(stat -c %a "$PGSERVICEFILE")" = 640 ] || fail "pupil's computer: the file's mode changed"
cmp -s "$cert" "$INFOTEST_CERT_DIR/root.crt" || fail "pupil's computer: the root certificate is not installed"
[ "$(stat -c %a "$INFOTEST_CERT_DIR/root.crt")" = 644 ] || fail "the root certificate is not readable by all"

# Again, as a teacher's computer on another port: its own section replaced.
classroom --server 192.168.1.10 --port 5433 --root-certificate "$cert" --teacher
expect_status 0 "teacher's computer"
expected="[infotest]
host=192.168.1.10
port=5433
dbname=infotest
sslmode=verify-full
sslrootcert=$INFOTEST_CERT_DIR/root.crt"
[ "$(section infotest)" = "$expected" ] || fail "teacher's computer: the section is$nl$(section infotest)"
[ "$(others)" = "$before" ] || fail "teacher's computer: other sections changed"
! grep -q password "$PGSERVICEFILE" || fail "teacher's computer: a password is left"

# Refused: nothing changes.
saved=$(cat "$PGSERVICEFILE")
for args in "--server server --root-certificate $cert" \
            "--server server --root-certificate $cert --teacher --pupil-password-file $root/pupil-password" \
            "--server server --root-certificate $root/pupil-password --teacher" \
            "--server server --root-certificate $cert --teacher --port 54x" \
            "--server -x --root-certificate $cert --teacher"; do
    # shellcheck disable=SC2086
    classroom $args
    [ "$status" -ne 0 ] || fail "accepted: $args"
    [ "$(cat "$PGSERVICEFILE")" = "$saved" ] || fail "changed by a refused call: $args"
done

# A fresh computer: the file made, readable by all.
rm "$PGSERVICEFILE"
classroom --server server.school.lan --root-certificate "$cert" --teacher
expect_status 0 "fresh computer"
[ "$(stat -c %a "$PGSERVICEFILE")" = 644 ] || fail "fresh computer: mode $(stat -c %a "$PGSERVICEFILE")"
[ "$(grep -c . "$PGSERVICEFILE")" = 6 ] || fail "fresh computer: $(cat "$PGSERVICEFILE")"

# Taken away: only its own section.
printf '[library]\nhost=library\n' >>"$PGSERVICEFILE"
classroom --remove-server
expect_status 0 "remove"
[ "$(cat "$PGSERVICEFILE")" = "[library]${nl}host=library" ] || fail "remove: $(cat "$PGSERVICEFILE")"
echo "classroom server OK"
