#!/usr/bin/env bash
# The README's commands with the real programs on one engine (sqlite or
# postgres), each in a new home: TovicMES made by scripts/run.sh (on
# PostgreSQL: a database and a non-superuser account made as the README's
# plant paragraph says, --server, the password in ~/.pgpass), then
# scripts/run-floorpost.sh. A factory of one's own: the demo's form of the
# station command refuses it and writes nothing; naming the line makes the
# station's home and starts Floorpost there (on a server also from a station
# PC's empty home). The demo: its station set-up, and measuring runs that end
# with the instrument gone, with the program failing, or by a signal: the
# station gets its own function and limits back every time.
# Usage: tst_station_runs.sh SOURCE TOVICMES FLOORPOST FLOORPOSTHOME ENGINE
set -euo pipefail
top=$1 tovicmes=$2 floorpost=$3 home_tool=$4 engine=$5
work=$(mktemp -d)
fail() { echo "FAIL ($engine): $*" >&2; exit 1; }
cleanup_db=
cleanup() {
  [ -n "$cleanup_db" ] && eval "$cleanup_db" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/user" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# A build whose programs are the real ones (newer than every source, so the
# scripts build nothing); BUILD/apps/Floorpost may be replaced by a stand-in.
build="$work/build"
mkdir -p "$build/apps"
program() {
  printf '#!/bin/bash\n%s\n' "$2" > "$build/apps/$1"
  chmod +x "$build/apps/$1"
  touch -d '+1 hour' "$build/apps/$1"
}
program TovicMES "exec '$tovicmes' \"\$@\""
program FloorpostHome "exec '$home_tool' \"\$@\""
real_floorpost() { program Floorpost "exec '$floorpost' \"\$@\""; }
real_floorpost
export MES_BUILD_DIR="$build"

if [ "$engine" = postgres ]; then
  [ -n "${MES_TEST_PG:-}" ] || fail "MES_TEST_PG is not set: this test needs the server that scripts/test.sh starts"
  [ -n "${MES_TEST_PG_LOG:-}" ] && echo "station_runs_test.postgres" >> "$MES_TEST_PG_LOG"
  for kv in $MES_TEST_PG; do
    case $kv in host=*) pg_host=${kv#host=} ;; port=*) pg_port=${kv#port=} ;; user=*) pg_admin=${kv#user=} ;; esac
  done
  pg_port=${pg_port:-5432}
  account="mes_runs_$$"
  plant="plant_runs_$$"
  demo_db="demo_runs_$$"
  as_admin=(-h "$pg_host" -p "$pg_port" -U "$pg_admin")
  cleanup_db="dropdb ${as_admin[*]} --force --if-exists $plant; dropdb ${as_admin[*]} --force --if-exists $demo_db; dropuser ${as_admin[*]} --if-exists $account"
  # The README's plant paragraph, as the server's administrator: the
  # plant's account (no superuser), its password, its empty databases.
  createuser "${as_admin[@]}" --no-superuser --no-createdb --no-createrole "$account"
  psql "${as_admin[@]}" -d postgres -qAtc "ALTER ROLE $account PASSWORD 'plant-secret'" >/dev/null
  createdb "${as_admin[@]}" --owner="$account" "$plant"
  createdb "${as_admin[@]}" --owner="$account" "$demo_db"
  # The office and station PCs' user keeps the password in ~/.pgpass.
  printf '%s:%s:*:%s:plant-secret\n' "$pg_host" "$pg_port" "$account" > "$HOME/.pgpass"
  chmod 600 "$HOME/.pgpass"
  plant_server="$account@$pg_host:$pg_port/$plant"
  demo_server="$account@$pg_host:$pg_port/$demo_db"
  q() { psql "${as_admin[@]}" -d "$1" -qAtc "$2"; }
  plant_db=$plant
  server_args=(--server "$plant_server")
  demo_args=(--server "$demo_server")
else
  q() { sqlite3 "$1" "$2"; }
  plant_db="$work/plant/mes.db"
  demo_db="$work/demo/mes.db"
  server_args=()
  demo_args=()
fi

# --- A factory of one's own ---------------------------------------------------
out=$(TOVIC_HOME="$work/plant" TOVIC_ADMIN_PASSWORD=first bash "$top/scripts/run.sh" --empty "${server_args[@]}" 2>&1) ||
  fail "run.sh --empty: $out"
grep -q "TovicMES: connected" <<<"$out" || fail "TovicMES did not start on the new home: $out"
[ "$(q "$plant_db" "SELECT COUNT(*) FROM tabPower WHERE Acct = 'Admin'")" = 1 ] || fail "no Admin in the new factory"
grep -qi 'SvrPass' "$work/plant/Config.ini" && fail "Config.ini holds a password"
[ "$(stat -c %a "$work/plant/Config.ini")" = 600 ] || fail "Config.ini is readable by others"
if [ "$engine" = postgres ]; then
  [ "$(q "$plant" "SELECT tableowner FROM pg_tables WHERE tablename = 'tabline'")" = "$account" ] ||
    fail "the factory's tables are not the plant account's"
  [ "$(q "$plant" "SELECT rolsuper FROM pg_roles WHERE rolname = '$account'")" = f ] || fail "the account is a superuser"
fi
# The line and two stations, as 301 and 302 make them (the windows are the
# new-factory walk's, tests/apps/tst_dbtab_factory.cpp).
q "$plant_db" "INSERT INTO tabLine (ID, LineNum, lineName) VALUES (4, 1, '一号线')"
q "$plant_db" "INSERT INTO TabWorkProcedure (ID, WorkName, WholeNo, Remark) VALUES (21, '上料', 0, '')"
q "$plant_db" "INSERT INTO TabWorkProcedure (ID, WorkName, WholeNo, Remark) VALUES (22, '检测', 1, '')"
rows() { q "$plant_db" "SELECT (SELECT COUNT(*) FROM tabCrtCode) + (SELECT COUNT(*) FROM tabProFile) + (SELECT COUNT(*) FROM tabWorkFlow)"; }
before=$(rows)

# The demo's form refuses a factory of one's own, naming the way, and writes nothing.
set +e
out=$(TOVIC_HOME="$work/plant" bash "$top/scripts/run-floorpost.sh" 1 2>&1)
rc=$?
set -e
[ "$rc" -eq 2 ] || fail "run-floorpost.sh 1 on a factory of one's own ended with $rc: $out"
grep -q "name the line" <<<"$out" || fail "run-floorpost.sh 1 says no way on: $out"
[ -f "$work/plant/station-1/DB/inifile.txt" ] && fail "the refused command wrote a station file"
[ "$(rows)" = "$before" ] || fail "the refused command wrote rows"
# Unknown lines and stations are refused in words.
for args in "1 二号线" "3 一号线"; do
  set +e
  # shellcheck disable=SC2086 # station and line
  out=$(TOVIC_HOME="$work/plant" bash "$top/scripts/run-floorpost.sh" $args 2>&1)
  rc=$?
  set -e
  [ "$rc" -eq 2 ] || fail "run-floorpost.sh $args ended with $rc: $out"
  grep -qE "the lines are: 一号线|2 station" <<<"$out" || fail "run-floorpost.sh $args says no why: $out"
done

# Station 1 of 一号线: its home, and the real Floorpost connects there.
station_file_is() {  # FILE LINE STATION
  [ "$(iconv -f GBK -t UTF-8 "$1" | tr -d '\r' | head -n 2 | tr '\n' ' ')" = "$2 $3 " ] ||
    fail "station file $1: $(iconv -f GBK -t UTF-8 "$1" | tr -d '\r' | tr '\n' '|')"
}
out=$(TOVIC_HOME="$work/plant" bash "$top/scripts/run-floorpost.sh" 1 一号线 2>&1) || fail "run-floorpost.sh 1 一号线: $out"
grep -q "Floorpost: connected" <<<"$out" || fail "Floorpost did not start at station 1: $out"
station_file_is "$work/plant/station-1/DB/inifile.txt" 4 21
[ "$(stat -c %a "$work/plant/station-1/Config.ini")" = 600 ] || fail "the station's Config.ini is readable by others"
[ "$(rows)" = "$before" ] || fail "the station command wrote rows"
if [ "$engine" = postgres ]; then
  # A station PC of its own: an empty home and the server's name.
  out=$(TOVIC_HOME="$work/stationpc" bash "$top/scripts/run-floorpost.sh" --server "$plant_server" 2 一号线 2>&1) ||
    fail "run-floorpost.sh --server: $out"
  grep -q "Floorpost: connected" <<<"$out" || fail "Floorpost did not start on the station PC: $out"
  station_file_is "$work/stationpc/station-2/DB/inifile.txt" 4 22
  grep -qi 'SvrPass' "$work/stationpc/station-2/Config.ini" && fail "the station PC's Config.ini holds a password"
fi

# --- The demo -----------------------------------------------------------------
out=$(TOVIC_HOME="$work/demo" TOVIC_ADMIN_PASSWORD=first bash "$top/scripts/run.sh" "${demo_args[@]}" 2>&1) ||
  fail "run.sh (demo): $out"
out=$(TOVIC_HOME="$work/demo" bash "$top/scripts/run-floorpost.sh" 2 2>&1) || fail "run-floorpost.sh 2 (demo): $out"
grep -q "Floorpost: connected" <<<"$out" || fail "Floorpost did not start at the demo's station 2: $out"
[ "$(q "$demo_db" "SELECT COUNT(*) FROM tabCrtCode WHERE TmpCode LIKE 'LOT%' OR TmpCode LIKE 'PART%'")" = 23 ] ||
  fail "the demo's station set-up registered no material codes"
[ "$(q "$demo_db" "SELECT COUNT(*) FROM tabProFile WHERE ProfileNO = 'PF-DEMO' AND AuditFlag = 1")" = 1 ] ||
  fail "the demo's station set-up made no process file"
step_of_station_1() {
  q "$demo_db" "SELECT w.modelNO, w.MinNum, w.MaxNum FROM tabWorkFlow w JOIN TabWorkProcedure s ON s.ID = w.proworkID
                JOIN tabProduct p ON p.ID = w.DuctID WHERE p.ProductNO = 'P001' AND s.WorkName = '上料'"
}
own=$(step_of_station_1)
[ "${own%%|*}" = 2 ] || fail "the demo's station 1 does not pass products on: $own"

# The stand-in Floorpost of a measuring run: notes the station's function,
# then the instrument goes away (its socat, the script's child, ends); then
# the program ends as the case says.
declare -f q > "$work/q.sh"
measuring_floorpost() {  # what the program does after the instrument is gone
  program Floorpost "$(declare -p as_admin 2>/dev/null || true)
. '$work/q.sh'
q '$demo_db' \"SELECT w.modelNO FROM tabWorkFlow w JOIN TabWorkProcedure s ON s.ID = w.proworkID
  JOIN tabProduct p ON p.ID = w.DuctID WHERE p.ProductNO = 'P001' AND s.WorkName = '上料'\" > '$work/during'
for pid in \$(ps -o pid= --ppid \$PPID); do
  [ \"\$(ps -o comm= -p \$pid)\" = socat ] && kill \$pid && while kill -0 \$pid 2>/dev/null; do sleep 0.1; done
done
$1"
}
for case in "exit 0" "exit 3" "signal"; do
  rm -f "$work/during" "$work/stand-in.pid"
  if [ "$case" = signal ]; then
    measuring_floorpost "echo \$\$ > '$work/stand-in.pid'; sleep 60"
    TOVIC_HOME="$work/demo" bash "$top/scripts/run-floorpost.sh" 1 weight > "$work/out" 2>&1 &
    script_pid=$!
    for _ in $(seq 300); do [ -s "$work/stand-in.pid" ] && break; sleep 0.1; done
    [ -s "$work/stand-in.pid" ] || fail "the measuring run did not start the program: $(cat "$work/out")"
    kill -TERM "$script_pid"
    kill -TERM "$(cat "$work/stand-in.pid")"
    set +e
    wait "$script_pid"
    set -e
  else
    measuring_floorpost "$case"
    set +e
    TOVIC_HOME="$work/demo" bash "$top/scripts/run-floorpost.sh" 1 weight > "$work/out" 2>&1
    rc=$?
    set -e
    [ "$rc" -eq "${case#exit }" ] || fail "measuring run ($case) ended with $rc: $(cat "$work/out")"
  fi
  [ "$(cat "$work/during" 2>/dev/null)" = 4 ] || fail "station 1 did not measure during the run ($case): $(cat "$work/out")"
  [ "$(step_of_station_1)" = "$own" ] ||
    fail "after the run ($case) station 1 keeps $(step_of_station_1), not its own $own: $(cat "$work/out")"
done
real_floorpost
echo "station runs ($engine): ok"
