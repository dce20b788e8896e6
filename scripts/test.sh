#!/usr/bin/env bash
# Builds everything and runs every test: SQLite always, PostgreSQL 15 in a
# throwaway cluster on loopback for the database tests (MES_TEST_PG).
# Ends with CTest's summary; the exit code is CTest's.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/setup.sh

build=${MES_BUILD_DIR:-$top/build}
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"

# Extra services the tests need (a private CUPS server, ...) hang off this hook.
pg_dir=$(mktemp -d /tmp/mes-pg.XXXXXX)
cleanup() {
  if [ -f "$pg_dir/data/postmaster.pid" ]; then
    runuser -u postgres -- /usr/lib/postgresql/15/bin/pg_ctl -D "$pg_dir/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$pg_dir"
}
trap cleanup EXIT

pg_bin=/usr/lib/postgresql/15/bin
port=$(python3 - <<'PY'
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
)
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$pg_dir"
as_pg "$pg_bin/initdb" -D "$pg_dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >/dev/null
as_pg "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/log" -w \
  -o "-k $pg_dir -p $port -c listen_addresses=127.0.0.1 -c max_connections=200 -c fsync=off" start >/dev/null
export MES_TEST_PG="host=127.0.0.1 port=$port user=postgres"

cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600 "$@"
