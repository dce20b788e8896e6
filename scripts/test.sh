#!/usr/bin/env bash
# Builds everything and runs every test: SQLite always, PostgreSQL 15 in a
# throwaway cluster on loopback for the database tests (MES_TEST_PG).
# Then runs the workbook reader's fuzz target on a fixed number of inputs.
# Ends with CTest's summary and the number of PostgreSQL tests that ran; the
# run fails when CTest fails or when PostgreSQL tests were chosen and none
# reached the server.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/setup.sh

build=${MES_BUILD_DIR:-$top/build}
jobs=${MES_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"

# The throwaway PostgreSQL: initdb and the server refuse to run as root, so
# as root they run as the postgres user. Stopped and removed even on failure.
# (Tests that need a private CUPS server start their own.)
pg_bin=/usr/lib/postgresql/15/bin
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
pg_dir=$(mktemp -d /tmp/mes-pg.XXXXXX)
cleanup() {
  if [ -f "$pg_dir/data/postmaster.pid" ]; then
    as_pg "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$pg_dir"
}
trap cleanup EXIT
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$pg_dir"
as_pg "$pg_bin/initdb" -D "$pg_dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >/dev/null
# A free port: try a few random ones; the server refuses one that is taken.
started=
for _ in 1 2 3 4 5 6 7 8; do
  port=$(( 20000 + RANDOM % 30000 ))
  if as_pg "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/log" -w -t 60 \
       -o "-k $pg_dir -p $port -c listen_addresses=127.0.0.1 -c max_connections=200 -c fsync=off" \
       start >/dev/null; then
    started=1
    break
  fi
done
if [ -z "$started" ]; then
  echo "test.sh: the throwaway PostgreSQL did not start:" >&2
  cat "$pg_dir/log" >&2
  exit 1
fi
export MES_TEST_PG="host=127.0.0.1 port=$port user=postgres"
# Every PostgreSQL test notes itself here when it makes its database.
export MES_TEST_PG_LOG="$pg_dir/pg-tests-ran"
: > "$MES_TEST_PG_LOG"

cd "$build"
rc=0
# Tests that restart the server run alone, before the rest: a restart drops
# every connection, the other tests' too.
restart_cmd="$pg_bin/pg_ctl -D $pg_dir/data -l $pg_dir/log -m fast -w -t 60 restart"
[ "$(id -u)" -eq 0 ] && restart_cmd="runuser -u postgres -- $restart_cmd"
MES_TEST_PG_RESTART="$restart_cmd >/dev/null" ctest --output-on-failure --timeout 600 -L restart "$@" || rc=$?
ctest --output-on-failure -j "$jobs" --timeout 600 -LE restart "$@" || rc=$?

# The workbook reader takes files from anywhere: its fuzz target runs in its
# own clang build, a fixed number of inputs (about ten seconds of one core)
# from the kept seeds with a fixed seed, the same run each time
# (MES_FUZZ_RUNS=0 skips it).
fuzz_runs=${MES_FUZZ_RUNS:-1200}
if [ "$fuzz_runs" -gt 0 ]; then
  MES_FUZZ_JOBS="$jobs" MES_FUZZ_RUNS="$fuzz_runs" bash "$top/scripts/fuzz.sh" fuzz_workbook || rc=$?
fi

chosen=$(ctest -N "$@" | grep -cE '/postgres( |$)' || true)
ran=$(sort -u "$MES_TEST_PG_LOG" | grep -c . || true)
echo "PostgreSQL tests that ran: $ran (of $chosen PostgreSQL entries chosen)"
if [ "$chosen" -gt 0 ] && [ "$ran" -eq 0 ]; then
  echo "test.sh: no PostgreSQL test reached the server: the run proves nothing about PostgreSQL." >&2
  [ "$rc" -ne 0 ] || rc=1
fi
exit "$rc"
