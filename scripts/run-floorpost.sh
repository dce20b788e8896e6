#!/usr/bin/env bash
# Builds Floorpost and starts it as station N (1-5, 5 packs) of the demo line, on the
# database of the TovicMES home (./home unless TOVIC_HOME names another;
# start TovicMES once with scripts/run.sh to make it). Each station gets a
# home folder of its own (home/station-N) with Config.ini and DB/inifile.txt.
# The demo factory has the line's shift and ten registered product barcodes
# DEMO0001..DEMO0010 to scan. Log in as Admin with the password that
# TOVIC_ADMIN_PASSWORD gave on the first start of TovicMES.
# The second station ("装配") is an assembly station that takes one M001 per
# product, with an audited process file, material batches LOT0001..LOT0003 to
# load in TovicMES ("生产上料") and components PART0001..PART0020 to bind; the
# fifth ("包装") packs and stores.
# With a second argument (weight, height or resistance) station N measures
# while the program runs: a pseudo-terminal pair (socat) is its serial port,
# and a simulated instrument sends readings on the other end (a balance
# alternating 12.50 g and 13.20 g against limits 12 to 13 g; a height gauge
# at 12.34 mm; a resistance meter answering each poll with 12.5 kΩ).
set -euo pipefail
n=${1:-1}
instrument=${2:-}
if ! [[ "$n" =~ ^[1-5]$ ]] || ! [[ "$instrument" =~ ^(|weight|height|resistance)$ ]]; then
  echo "Usage: run-floorpost.sh N [weight|height|resistance], where N is the demo line's station 1, 2, 3, 4 or 5." >&2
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
product=$(sqlite3 "$db" "SELECT ID FROM tabProduct WHERE ProductNO = 'P001'")
if [ -z "$line" ] || [ -z "$station" ]; then
  echo "The demo line has no station $n." >&2
  exit 2
fi
sqlite3 "$db" <<SQL
UPDATE tabWorkFlow SET modelNO = 1 WHERE DuctID = $product AND OrderID = 2 AND modelNO = 2
  AND NOT EXISTS (SELECT 1 FROM tabProFile WHERE DuctID = $product);
INSERT INTO tabProFile (ProfileNO, DuctID, editionNO, isdel, AuditFlag, CurDate)
  SELECT 'PF-DEMO', $product, 'V1.0', 0, 1, date('now', 'localtime')
  WHERE NOT EXISTS (SELECT 1 FROM tabProFile WHERE DuctID = $product);
INSERT INTO tabProFileSub (PID, WorkID, DuctID, Number, isAuto)
  SELECT f.ID, w.ID, m.ID, 1, 1 FROM tabProFile f, tabWorkFlow w, tabProduct m
  WHERE f.ProfileNO = 'PF-DEMO' AND w.DuctID = $product AND w.OrderID = 2 AND m.ProductNO = 'M001'
    AND NOT EXISTS (SELECT 1 FROM tabProFileSub WHERE PID = f.ID);
WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 23)
INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag)
  SELECT CASE WHEN i <= 3 THEN printf('LOT%04d', i) ELSE printf('PART%04d', i - 3) END,
         date('now', 'localtime'), (SELECT ID FROM tabProduct WHERE ProductNO = 'M001'), 0 FROM k
  WHERE NOT EXISTS (SELECT 1 FROM tabCrtCode WHERE TmpCode LIKE 'LOT%');
SQL

station_home="$home/station-$n"
mkdir -p "$station_home/DB"
printf 'BookNo=001,Company=Demo,SvrDriver=QSQLITE,SvrDB=%s\r\n' "$db" > "$station_home/Config.ini"
chmod 600 "$station_home/Config.ini"
# The station file is GBK text: line, station, status text, caption.
printf '%s\r\n%s\r\n一号线 工位%s\r\nFloorpost\r\n' "$line" "$station" "$n" | iconv -f UTF-8 -t GBK > "$station_home/DB/inifile.txt"
# The packing label of station 5 prints to $station_home/tec-label.prn.
LC_ALL=C sed "s|@HOME@|$station_home|" db/demo/DB/ZvTecPutUp.ini > "$station_home/DB/ZvTecPutUp.ini"
echo "Floorpost: station $n of the demo line; log in as Admin (the password TovicMES was first started with); scan DEMO0001 .. DEMO0010, then 0001."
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
step="SELECT ID FROM tabWorkFlow WHERE DuctID = $product AND proworkID = $station ORDER BY OrderID, ID LIMIT 1"
old_fn=$(sqlite3 "$db" "SELECT modelNO FROM tabWorkFlow WHERE ID = ($step)")
sqlite3 "$db" "UPDATE tabWorkFlow SET modelNO = $fn, MinNum = $min, MaxNum = $max WHERE ID = ($step)"
port="$station_home/ttyMeter"
rm -f "$port"
printf '%s\n' "$talk" > "$station_home/instrument.sh"
socat pty,raw,echo=0,link="$port" EXEC:"sh $station_home/instrument.sh" &
socat_pid=$!
trap 'kill $socat_pid 2>/dev/null; sqlite3 "$db" "UPDATE tabWorkFlow SET modelNO = $old_fn WHERE ID = ($step)"' EXIT
for _ in $(seq 50); do [ -e "$port" ] && break; sleep 0.1; done
printf 'ComName=%s,BaudRate=9600,Parity=None,ByteSize=8,StopBits=1\r\n' "$port" > "$station_home/DB/IniCom.ini"
echo "Station $n measures ($instrument) on $port until Floorpost ends; then it is a plain station again."
TOVIC_HOME="$station_home" "$build/apps/Floorpost"
