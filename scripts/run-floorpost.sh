#!/usr/bin/env bash
# Builds Floorpost and starts it as station N (1-4) of the demo line, on the
# database of the TovicMES home (./home unless TOVIC_HOME names another;
# start TovicMES once with scripts/run.sh to make it). Each station gets a
# home folder of its own (home/station-N) with Config.ini and DB/inifile.txt.
# The demo factory has the line's shift and ten registered product barcodes
# DEMO0001..DEMO0010 to scan. Log in as Admin with the password that
# TOVIC_ADMIN_PASSWORD gave on the first start of TovicMES.
set -euo pipefail
n=${1:-1}
if ! [[ "$n" =~ ^[1-4]$ ]]; then
  echo "Usage: run-floorpost.sh N, where N is the demo line's station 1, 2, 3 or 4 (not \"$n\")." >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
home=${TOVIC_HOME:-$top/home}
db="$home/mes.db"
if [ ! -f "$db" ]; then
  echo "No database at $db: start TovicMES once first (TOVIC_ADMIN_PASSWORD=... bash scripts/run.sh)." >&2
  exit 2
fi
build=${MES_BUILD_DIR:-$top/build}
target=Floorpost
. "$top/scripts/build-if-needed.sh"
mes_build_if_needed

line=$(sqlite3 "$db" "SELECT ID FROM tabLine ORDER BY ID LIMIT 1")
station=$(sqlite3 "$db" "SELECT ID FROM TabWorkProcedure ORDER BY ID LIMIT 1 OFFSET $((n - 1))")
if [ -z "$line" ] || [ -z "$station" ]; then
  echo "The demo line has no station $n." >&2
  exit 2
fi

station_home="$home/station-$n"
mkdir -p "$station_home/DB"
printf 'BookNo=001,Company=Demo,SvrDriver=QSQLITE,SvrDB=%s\r\n' "$db" > "$station_home/Config.ini"
chmod 600 "$station_home/Config.ini"
# The station file is GBK text: line, station, status text, caption.
printf '%s\r\n%s\r\n一号线 工位%s\r\nFloorpost\r\n' "$line" "$station" "$n" | iconv -f UTF-8 -t GBK > "$station_home/DB/inifile.txt"
echo "Floorpost: station $n of the demo line; log in as Admin (the password TovicMES was first started with); scan DEMO0001 .. DEMO0010, then 0001."
TOVIC_HOME="$station_home" exec "$build/apps/Floorpost"
