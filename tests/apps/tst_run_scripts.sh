#!/usr/bin/env bash
# The run scripts as a user starts them: a start with nothing changed goes
# straight to the program (no set-up check, configure or build), and
# run-floorpost.sh refuses a station number the demo line does not have.
set -euo pipefail
top=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A built program newer than every source: run.sh starts it at once.
mkdir -p "$work/build/apps"
printf '#!/bin/sh\necho "program started in $TOVIC_HOME with [$*]"\n' > "$work/build/apps/TovicMES"
chmod +x "$work/build/apps/TovicMES"
touch -d '+1 hour' "$work/build/apps/TovicMES"
# setup.sh, cmake and ninja would be found first here: none may run.
mkdir -p "$work/bin"
for tool in cmake ninja dpkg-query apt-get sudo; do
  printf '#!/bin/sh\necho "%s was run" >&2\nexit 9\n' "$tool" > "$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
out=$(PATH="$work/bin:$PATH" MES_BUILD_DIR="$work/build" TOVIC_HOME="$work/home" TOVIC_ADMIN_PASSWORD=x \
      bash "$top/scripts/run.sh" 2>&1) || fail "run.sh failed: $out"
grep -q "program started in $work/home" <<<"$out" || fail "run.sh did not start the program: $out"
grep -q "was run" <<<"$out" && fail "run.sh checked or built although nothing changed: $out"
# The office PC's demo files are in place, the station file among them.
[ -f "$work/home/DB/inifile.txt" ] || fail "no station file for the office PC"
[ -f "$work/home/DB/TaskDay.html" ] || fail "no report template"

# --empty in a new home: no demo asked for, and the office PC's station file
# names no line or station of the demo.
out=$(PATH="$work/bin:$PATH" MES_BUILD_DIR="$work/build" TOVIC_HOME="$work/empty" TOVIC_ADMIN_PASSWORD=x \
      bash "$top/scripts/run.sh" --empty 2>&1) || fail "run.sh --empty failed: $out"
grep -q "program started in $work/empty with \[\]" <<<"$out" || fail "run.sh --empty started otherwise: $out"
[ -f "$work/empty/DB/inifile.txt" ] || fail "no station file for the empty factory's office PC"
cmp -s "$work/empty/DB/inifile.txt" "$top/db/demo/DB/inifile.txt" && fail "--empty copied the demo's station file"
[ "$(head -c 2 "$work/empty/DB/inifile.txt" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "the empty factory's station file names a line"
# --empty in a home that has a database refuses, saying why, and opens nothing.
touch "$work/empty/mes.db"
set +e
out=$(PATH="$work/bin:$PATH" MES_BUILD_DIR="$work/build" TOVIC_HOME="$work/empty" bash "$top/scripts/run.sh" --empty 2>&1)
rc=$?
set -e
[ "$rc" -eq 2 ] || fail "run.sh --empty on a home with a database ended with $rc: $out"
grep -q "already has a database" <<<"$out" || fail "run.sh --empty says no why: $out"
grep -q "program started" <<<"$out" && fail "run.sh --empty opened the old database: $out"

# Station numbers outside 1..5 are refused, not taken as station 1.
for n in 0 6 -1 x; do
  set +e
  out=$(TOVIC_HOME="$work/home" bash "$top/scripts/run-floorpost.sh" "$n" 2>&1)
  rc=$?
  set -e
  [ "$rc" -eq 2 ] || fail "run-floorpost.sh $n ended with $rc: $out"
  grep -q "1, 2, 3, 4 or 5" <<<"$out" || fail "run-floorpost.sh $n says no why: $out"
done
echo "run scripts: ok"
