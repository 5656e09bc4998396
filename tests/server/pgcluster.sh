#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests, with the classroom's TLS.
#
#   pgcluster.sh start STATE SETUP [SETUP-ARGS...]
#   pgcluster.sh stop STATE
#   pgcluster.sh pause STATE | resume STATE
#
# start makes a cluster in a fresh folder under /tmp, listening on 127.0.0.1
# on a free port (TLS only, with a root certificate and a server certificate
# made by SETUP --certificates) and on a socket in that folder, runs
# SETUP SETUP-ARGS against it as its superuser, and leaves in STATE what the
# tests read: cluster (the folder), port, socket, pg_service.conf (the
# [infotest] service of the pupils' computers), root.crt. stop stops the
# server and removes the folder. pause stops the server and keeps its data,
# resume starts it again on the same port: an outage, as a classroom has one.
#
# PostgreSQL refuses to run as root, and CI runs as root: then the server runs
# as the system user postgres, which the postgresql-15 package creates.
set -euo pipefail

bin=/usr/lib/postgresql/15/bin
cmd=${1:?usage: pgcluster.sh start|stop STATE ...}
state=${2:?usage: pgcluster.sh start|stop STATE ...}

as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_cluster() {
  [ -f "$state/cluster" ] || return 0
  local cluster
  cluster=$(cat "$state/cluster")
  if [ -d "$cluster/data" ]; then
    as_server "$bin/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$cluster"
  rm -f "$state/cluster"
}

case "$cmd" in
stop)
  stop_cluster
  exit 0 ;;
pause|resume)
  cluster=$(cat "$state/cluster")
  if [ "$cmd" = pause ]; then
    as_server "$bin/pg_ctl" -D "$cluster/data" -m fast -w stop >/dev/null
  else
    as_server "$bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 start >/dev/null
  fi
  exit 0 ;;
start) ;;
*) echo "usage: pgcluster.sh start|stop STATE ..." >&2; exit 2 ;;
esac

setup=${3:?usage: pgcluster.sh start STATE SETUP [ARGS...]}
shift 3

for tool in initdb pg_ctl postgres; do
  if [ ! -x "$bin/$tool" ]; then
    echo "pgcluster.sh: $bin/$tool is missing: install postgresql-15" >&2
    exit 1
  fi
done
if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
  echo "pgcluster.sh: running as root and there is no user postgres to run the server" >&2
  exit 1
fi

stop_cluster            # a cluster left over by an interrupted run
mkdir -p "$state"
cluster=$(mktemp -d /tmp/infotest-pg.XXXXXX)
echo "$cluster" >"$state/cluster"
chmod 755 "$cluster"
[ "$(id -u)" -ne 0 ] || chown postgres: "$cluster"

# The classroom's certificates, as the set-up makes them: the server's name is
# localhost and 127.0.0.1, the names the tests connect to.
"$setup" --certificates "$cluster/tls" --server-name localhost --server-name 127.0.0.1 >/dev/null
cp "$cluster/tls/root.crt" "$state/root.crt"
[ "$(id -u)" -ne 0 ] || chown -R postgres: "$cluster/tls"

as_server "$bin/initdb" -D "$cluster/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$cluster/initdb.log"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >>"$cluster/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$cluster'
max_connections = 150
ssl = on
ssl_cert_file = '$cluster/tls/server.crt'
ssl_key_file = '$cluster/tls/server.key'
password_encryption = 'scram-sha-256'
CONF
# The tests need no durability; the benchmark (PGCLUSTER_DURABLE=1) measures
# a server as a classroom runs it, flushing each commit.
if [ -z "${PGCLUSTER_DURABLE:-}" ]; then
  printf 'fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n' >>"$cluster/data/postgresql.conf"
fi
# The superuser over the socket only; the two roles over TLS with passwords,
# as the classroom's server has them.
cat >"$cluster/data/pg_hba.conf" <<HBA
local all postgres trust
local all all scram-sha-256
hostssl infotest infotest_pupil,+infotest_teacher 127.0.0.1/32 scram-sha-256
HBA

as_server "$bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 start >/dev/null
echo "$port" >"$state/port"
echo "$cluster" >"$state/socket"

PGHOST=$cluster PGPORT=$port PGUSER=postgres PGDATABASE=postgres \
  "$setup" --pupil-password-file "$state/pupil-password" "$@"

# The service the pupils' computers get from the classroom command.
umask 077
cat >"$state/pg_service.conf" <<SERVICE
[infotest]
host=localhost
hostaddr=127.0.0.1
port=$port
dbname=infotest
user=infotest_pupil
password=$(cat "$state/pupil-password")
sslrootcert=$state/root.crt
SERVICE
