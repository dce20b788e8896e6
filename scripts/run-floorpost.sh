#!/usr/bin/env bash
# Builds Floorpost and starts it as station N (1-5, 5 packs) of the demo line, on the
# database of the TovicMES home (./home unless TOVIC_HOME names another;
# start TovicMES once with scripts/run.sh to make it). Each station gets a
# home folder of its own (home/station-N) with Config.ini and DB/inifile.txt.
# The first run also schedules the demo product on the line and registers
# ten product barcodes DEMO0001..DEMO0010 to scan. It makes the second
# station ("装配") an assembly station that takes one M001 per product, with
# an open task, an audited process file, material batches LOT0001..LOT0003
# to load in TovicMES ("生产上料") and components PART0001..PART0020 to bind.
set -euo pipefail
n=${1:-1}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
home=${TOVIC_HOME:-$top/home}
db="$home/mes.db"
if [ ! -f "$db" ]; then
  echo "No database at $db: start TovicMES once first (TOVIC_ADMIN_PASSWORD=... bash scripts/run.sh)." >&2
  exit 2
fi
bash scripts/setup.sh
build=${MES_BUILD_DIR:-$top/build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target Floorpost -j "$(nproc)"

line=$(sqlite3 "$db" "SELECT ID FROM tabLine ORDER BY ID LIMIT 1")
station=$(sqlite3 "$db" "SELECT ID FROM TabWorkProcedure ORDER BY ID LIMIT 1 OFFSET $((n - 1))")
product=$(sqlite3 "$db" "SELECT ID FROM tabProduct WHERE ProductNO = 'P001'")
if [ -z "$line" ] || [ -z "$station" ] || [ -z "$product" ]; then
  echo "The demo line has no station $n." >&2
  exit 2
fi
sqlite3 "$db" <<SQL
INSERT INTO tabSetWrkGrp (Curdate, WorkTxt, GroupNo, ManName, DuctID)
  SELECT strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'), CAST(proworkID AS TEXT), $line, 'Admin', $product
  FROM tabWorkFlow WHERE DuctID = $product
    AND NOT EXISTS (SELECT 1 FROM tabSetWrkGrp WHERE GroupNo = $line AND DuctID IS NOT NULL);
WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 10)
INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag)
  SELECT printf('DEMO%04d', i), date('now', 'localtime'), $product, 1 FROM k
  WHERE NOT EXISTS (SELECT 1 FROM tabCrtCode WHERE TmpCode = printf('DEMO%04d', i));
UPDATE tabWorkFlow SET modelNO = 1 WHERE DuctID = $product AND OrderID = 2 AND modelNO = 2
  AND NOT EXISTS (SELECT 1 FROM tabProFile WHERE DuctID = $product);
INSERT INTO tabCurTask (DuctId, sNumber, DoNumber, finish, GrupNum, NowDate)
  SELECT $product, 10, 0, 0, $line, date('now', 'localtime')
  WHERE NOT EXISTS (SELECT 1 FROM tabCurTask WHERE DuctId = $product);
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
echo "Floorpost: station $n of the demo line; log in as Admin; scan DEMO0001 .. DEMO0010, then 0001."
TOVIC_HOME="$station_home" exec "$build/apps/Floorpost"
