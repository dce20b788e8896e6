#!/usr/bin/env bash
# Builds TovicMES and starts it on the embedded SQLite database of a home
# folder (./home unless TOVIC_HOME names another), made on first start with
# a demo factory whose Admin password is TOVIC_ADMIN_PASSWORD.
#   --empty   a new database gets an empty factory instead: Admin alone.
set -euo pipefail
demo=--demo
for arg in "$@"; do
  case "$arg" in
    --empty) demo= ;;
    *) echo "usage: $0 [--empty]" >&2; exit 2 ;;
  esac
done
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
export TOVIC_HOME=${TOVIC_HOME:-$top/home}
# --empty makes a new factory only in a new home: an old database is never
# opened in its stead (checked before any build).
if [ -z "$demo" ] && [ -f "$TOVIC_HOME/mes.db" ]; then
  echo "$TOVIC_HOME already has a database (mes.db): --empty starts a new factory only in a new home." >&2
  echo "Start without --empty to open it, or name another home with TOVIC_HOME." >&2
  exit 2
fi
build=${MES_BUILD_DIR:-$top/build}
target=TovicMES
. "$top/scripts/build-if-needed.sh"
mes_build_if_needed

mkdir -p "$TOVIC_HOME/DB"
# The demo's label files (their first prints go to a file in the home folder) and report templates.
for f in "$top"/db/demo/DB/*.ini "$top"/db/demo/DB/*.html; do
  t="$TOVIC_HOME/DB/$(basename "$f")"
  [ -f "$t" ] || sed "s|@HOME@|$TOVIC_HOME|" "$f" > "$t"
done
# The office PC's station file (GBK): line 1 and station 1 of the demo; for
# an empty factory no line and no station yet (初始设定 [101] chooses them).
if [ ! -f "$TOVIC_HOME/DB/inifile.txt" ]; then
  if [ -n "$demo" ]; then
    cp "$top/db/demo/DB/inifile.txt" "$TOVIC_HOME/DB/inifile.txt"
  else
    printf '\r\n\r\n\r\n生产管理\r\n' | iconv -f UTF-8 -t GBK > "$TOVIC_HOME/DB/inifile.txt"
  fi
fi
if [ ! -f "$TOVIC_HOME/Config.ini" ]; then
  # The first line holds every setting; the database file lies in the home folder.
  printf 'BookNo=001,Company=Demo,StartDate=2026-01-01,SvrDriver=QSQLITE,SvrDB=mes.db\r\n' > "$TOVIC_HOME/Config.ini"
  chmod 600 "$TOVIC_HOME/Config.ini"
fi
if [ ! -f "$TOVIC_HOME/mes.db" ] && [ -z "${TOVIC_ADMIN_PASSWORD:-}" ]; then
  echo "A new database needs the first password of Admin: set TOVIC_ADMIN_PASSWORD." >&2
  exit 2
fi
echo "TovicMES: home $TOVIC_HOME; log in as Admin with the password given in TOVIC_ADMIN_PASSWORD on first start."
# The program makes the demo factory only when asked; it does so for a new database alone.
exec "$build/apps/TovicMES" $demo
