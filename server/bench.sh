#!/usr/bin/env bash
# server/bench.sh BUILD-DIR [ROUNDS]: the server's benchmark on a throw-away
# cluster made and removed as the tests make theirs.
set -euo pipefail
build=${1:?usage: server/bench.sh BUILD-DIR [ROUNDS]}
here=$(cd "$(dirname "$0")/.." && pwd)
state=$(mktemp -d)
trap 'bash "$here/tests/server/pgcluster.sh" stop "$state"; rm -rf "$state"' EXIT
# Twice: as a classroom's server runs (each commit flushed to the disk), and
# with flushing off, where the function's own work weighs most.
for durable in 1 ""; do
  echo "== commits flushed: ${durable:-no}"
  PGCLUSTER_DURABLE=$durable bash "$here/tests/server/pgcluster.sh" start "$state" \
    "$build/server/infotest-server-setup" >/dev/null
  PGHOST=$(cat "$state/socket") PGPORT=$(cat "$state/port") PGUSER=postgres \
    "$build/server/infotest-server-bench" "${2:-2000}" 2>/dev/null
  bash "$here/tests/server/pgcluster.sh" stop "$state"
done
