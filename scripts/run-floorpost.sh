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
set -euo pipefail
n=${1:-1}
if ! [[ "$n" =~ ^[1-5]$ ]]; then
  echo "Usage: run-floorpost.sh N, where N is the demo line's station 1, 2, 3, 4 or 5 (not \"$n\")." >&2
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
TOVIC_HOME="$station_home" exec "$build/apps/Floorpost"
