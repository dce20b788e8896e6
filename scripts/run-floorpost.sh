#!/usr/bin/env bash
# Builds Floorpost and starts it as station N on the database of the TovicMES
# home (./home unless TOVIC_HOME names another; start TovicMES once with
# scripts/run.sh to make it), or of the PostgreSQL server that --server names.
# Each station gets a home folder of its own (home/station-N) with Config.ini
# and DB/inifile.txt, made by FloorpostHome through the program's own
# database layer, so an SQLite and a PostgreSQL home are alike.
#
#   run-floorpost.sh [--server ACCOUNT@HOST[:PORT]/DATABASE] N LINE
#     a factory of your own: station N, counting the stations as
#     生产工位定义 [302] lists them, on the line named LINE (as 生产流水线定义
#     [301] names it). Nothing in the database is written.
#   run-floorpost.sh N [weight|height|resistance]
#     the demo line's station N (1-5). The demo alone gets its station set-up:
#     the second station ("装配") assembles one M001 per product, with an
#     audited process file, material batches LOT0001..LOT0003 to load in
#     TovicMES ("生产上料") and components PART0001..PART0020 to bind; the fifth
#     ("包装") packs and stores. Scan DEMO0001..DEMO0010, then 0001.
#     With weight, height or resistance station N measures while the program
#     runs: a pseudo-terminal pair (socat) is its serial port, and a simulated
#     instrument sends readings on the other end (a balance alternating 12.5g
#     and 13.2g against limits 12 to 13 g; a height gauge at 12.34 mm; a
#     resistance meter answering each poll with 12.5 kΩ). However the run ends,
#     the station gets its own function and limits back.
# Log in as Admin with the password that TOVIC_ADMIN_PASSWORD gave on the
# first start of TovicMES. The password of a server's account comes from the
# PC user's ~/.pgpass.
set -euo pipefail
usage() {
  echo "Usage: run-floorpost.sh [--server ACCOUNT@HOST[:PORT]/DATABASE] N LINE  (station N of the line named LINE)" >&2
  echo "   or: run-floorpost.sh N [weight|height|resistance], where N is the demo line's station 1, 2, 3, 4 or 5." >&2
  exit 2
}
server=
if [ "${1:-}" = --server ]; then
  [ $# -ge 2 ] || usage
  server=$2
  shift 2
fi
[ $# -ge 1 ] && [ $# -le 2 ] || usage
n=$1
line=
instrument=
case "${2:-}" in
  weight | height | resistance) instrument=$2 ;;
  *) line=${2:-} ;;
esac
if [ -z "$line" ]; then
  [[ "$n" =~ ^[1-5]$ ]] || usage
else
  [[ "$n" =~ ^[1-9][0-9]{0,3}$ ]] || usage
fi
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
home=${TOVIC_HOME:-$top/home}
station_home="$home/station-$n"
. "$top/scripts/server-line.sh"
if [ -n "$server" ]; then
  items=$(mes_server_items "$server") || exit 2
elif [ ! -f "$home/Config.ini" ]; then
  echo "No Config.ini in $home: start TovicMES there once first (TOVIC_ADMIN_PASSWORD=... bash scripts/run.sh)," >&2
  echo "or name the plant's server with --server." >&2
  exit 2
fi
build=${MES_BUILD_DIR:-$top/build}
target="Floorpost FloorpostHome"
. "$top/scripts/build-if-needed.sh"
mes_build_if_needed
home_tool="$build/apps/FloorpostHome"

# The station's home: its Config.ini on the same database, its station file.
mkdir -p "$station_home/DB"
if [ -n "$server" ]; then
  printf 'BookNo=001,Company=Demo,%s\r\n' "$items" > "$station_home/Config.ini"
  chmod 600 "$station_home/Config.ini"
  place=$("$home_tool" "$station_home" "$n" ${line:+"$line"}) || exit $?
else
  place=$("$home_tool" --from "$home" "$station_home" "$n" ${line:+"$line"}) || exit $?
fi
# The packing label prints to $station_home/tec-label.prn until the PC has a
# label printer of its own (DB/ZvTecPutUp.ini).
[ -f "$station_home/DB/ZvTecPutUp.ini" ] ||
  LC_ALL=C sed "s|@HOME@|$station_home|" db/demo/DB/ZvTecPutUp.ini > "$station_home/DB/ZvTecPutUp.ini"
echo "Floorpost: station $n ($place); log in as Admin (the password TovicMES was first started with)."
if [ -z "$instrument" ]; then
  TOVIC_HOME="$station_home" exec "$build/apps/Floorpost"
fi

# A measuring station for this run: function, limits and the instrument's script.
case $instrument in
  weight) fn=4 min=12 max=13
    talk='while :; do for w in 12.50 12.50 12.50 13.20 13.20 13.20; do for k in 1 2 3; do printf "+  %s g\r\n" $w; sleep 0.3; done; done; done' ;;
  height) fn=5 min=12.3 max=12.4
    talk='while :; do printf "+12.34\r\n"; sleep 0.3; done' ;;
  resistance) fn=7 min=12000 max=13000
    talk='while read -r q; do printf "+12.5 KO\r\n"; done' ;;
esac
socat_pid=
own=
# Whatever ends the run (the program, a failure, Ctrl-C, an instrument already
# gone), the station gets its own function and limits back.
give_back() {
  set +e
  [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null
  if [ -n "$own" ]; then
    # shellcheck disable=SC2086 # function, minimum and maximum
    "$home_tool" --restore $own "$station_home" "$n" ||
      echo "Station $n keeps the measuring function: give it back in 工位功能参数定义 [303] (function, limits: $own)." >&2
  fi
}
trap give_back EXIT
own=$("$home_tool" --measure "$fn" "$min" "$max" "$station_home" "$n")
port="$station_home/ttyMeter"
rm -f "$port"
printf '%s\n' "$talk" > "$station_home/instrument.sh"
socat pty,raw,echo=0,link="$port" EXEC:"sh $station_home/instrument.sh" &
socat_pid=$!
for _ in $(seq 50); do [ -e "$port" ] && break; sleep 0.1; done
printf 'ComName=%s,BaudRate=9600,Parity=None,ByteSize=8,StopBits=1\r\n' "$port" > "$station_home/DB/IniCom.ini"
echo "Station $n measures ($instrument) on $port until Floorpost ends; then it is a plain station again."
TOVIC_HOME="$station_home" "$build/apps/Floorpost"
