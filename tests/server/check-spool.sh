#!/bin/sh
# check-spool.sh OUTBOX_PUT
# The machine-wide spool as the package makes it (owner the delivery job's
# user, mode 3733, refused/ 0700), with real accounts: a pupil's attempt is
# written 0640 in the job's group whatever the pupil's umask; another pupil
# can neither list the spool nor read, remove, rename or replace that file;
# the job reads it, moves it aside and removes it. Needs root to switch
# accounts (as CI runs); the accounts are Debian's own daemon (the job),
# nobody and bin (two pupils).
set -eu
put=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "check-spool.sh: needs root to act as three accounts" >&2; exit 1; }

base=$(mktemp -d /tmp/infotest-spool.XXXXXX)
trap 'rm -rf "$base"' EXIT
chmod 755 "$base"
cp "$put" "$base/outbox_put" && chmod 755 "$base/outbox_put"
spool=$base/spool
install -d -o daemon -g daemon -m 3733 "$spool"
install -d -o daemon -g daemon -m 0700 "$spool/refused"
chmod g-s "$spool/refused"
as() { user=$1; shift; runuser -u "$user" -- "$@"; }

path=$(as nobody sh -c "umask 077 && INFOTEST_SPOOL='$spool' HOME=/nonexistent '$base/outbox_put' '$spool'") \
    || fail "a pupil cannot put an attempt into the spool"
[ "$(stat -c '%U %G %a' "$path")" = "nobody daemon 640" ] \
    || fail "the attempt is $(stat -c '%U %G %a' "$path"), not nobody daemon 640"

# Another pupil.
! as bin ls "$spool" >/dev/null 2>&1 || fail "another pupil lists the spool"
! as bin cat "$path" >/dev/null 2>&1 || fail "another pupil reads the attempt"
as bin rm -f "$path" 2>/dev/null || true
[ -e "$path" ] || fail "another pupil removes the attempt"
! as bin mv "$path" "$spool/mine.attempt" 2>/dev/null || fail "another pupil renames the attempt"
as bin sh -c "echo forged > '$spool/x.attempt'" 2>/dev/null || true
! as bin mv -f "$spool/x.attempt" "$path" 2>/dev/null || fail "another pupil replaces the attempt"
! as bin ls "$spool/refused" >/dev/null 2>&1 || fail "a pupil looks into refused/"
cmp -s "$path" /dev/null && fail "the attempt was emptied"
grep -q '^infotest-attempt 1 sha256=' "$path" || fail "the attempt was changed"

# The job.
as daemon cat "$path" >/dev/null || fail "the job cannot read the attempt"
as daemon ls "$spool" >/dev/null || fail "the job cannot list the spool"
as daemon mv "$path" "$spool/refused/" || fail "the job cannot move the attempt aside"
as daemon rm "$spool/refused/$(basename "$path")" || fail "the job cannot remove it"
as daemon rm -f "$spool/x.attempt" || fail "the job cannot remove a pupil's junk"
echo "spool OK"
