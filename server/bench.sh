#!/usr/bin/env bash
# server/bench.sh BUILD-DIR [ROUNDS]: the server's benchmark on a throw-away
# cluster made and removed as the tests make theirs.
set -euo pipefail
build=${1:?usage: server/bench.sh BUILD-DIR [ROUNDS]}
here=$(cd "$(dirname "$0")/.." && pwd)
state=$(mktemp -d)
trap 'bash "$here/tests/server/pgcluster.sh" stop "$state"; rm -rf "$state"' EXIT
# The pupil's finish as the program hands it over: a fresh delivery process
# (its own TLS connection, one submit, the outbox file removed) beside the
# same process started with nothing to send (no connection at all).
median_ms() { sort -n | awk '{ a[NR] = $1 } END { printf "%.1f", a[int((NR + 1) / 2)] / 1e6 }'; }
deliver_rows() {
  local outbox empty rounds=30 i t0 one="" none=""
  outbox=$(mktemp -d) empty=$(mktemp -d)
  for i in $(seq "$rounds"); do
    path=$("$build/tests/server/outbox_put" "$outbox")
    t0=$(date +%s%N)
    PGSERVICEFILE="$state/pg_service.conf" "$build/app/infotest-deliver" "$path" 2>/dev/null
    one="$one$(( $(date +%s%N) - t0 ))
"
    t0=$(date +%s%N)
    PGSERVICEFILE="$state/pg_service.conf" "$build/app/infotest-deliver" --spool "$empty" 2>/dev/null
    none="$none$(( $(date +%s%N) - t0 ))
"
  done
  rm -rf "$outbox" "$empty"
  local a b
  a=$(printf '%s' "$one" | median_ms) b=$(printf '%s' "$none" | median_ms)
  printf '%-45s %9s %10s %7sx  (%s rounds)\n' "delivery process, one attempt vs none" "$a" "$b" \
    "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')" "$rounds"
}

# Twice: as a classroom's server runs (each commit flushed to the disk), and
# with flushing off, where the function's own work weighs most.
for durable in 1 ""; do
  echo "== commits flushed: ${durable:-no}"
  PGCLUSTER_DURABLE=$durable bash "$here/tests/server/pgcluster.sh" start "$state" \
    "$build/server/infotest-server-setup" >/dev/null
  PGHOST=$(cat "$state/socket") PGPORT=$(cat "$state/port") PGUSER=postgres \
    "$build/server/infotest-server-bench" "${2:-2000}" 2>/dev/null
  deliver_rows
  bash "$here/tests/server/pgcluster.sh" stop "$state"
done
