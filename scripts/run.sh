#!/usr/bin/env bash
# Builds TovicMES and starts it on the database of a home folder (./home
# unless TOVIC_HOME names another): the embedded SQLite database mes.db,
# made on first start with a demo factory whose Admin password is
# TOVIC_ADMIN_PASSWORD.
#   --empty   a new database gets an empty factory instead: Admin alone.
#   --server ACCOUNT@HOST[:PORT]/DATABASE
#             a new home's database is that one on a PostgreSQL server
#             (the plant's; made empty by the server's administrator); the
#             password comes from ~/.pgpass, never from this command.
set -euo pipefail
demo=--demo
server=
while [ $# -gt 0 ]; do
  case "$1" in
    --empty) demo= ;;
    --server) [ $# -ge 2 ] || { echo "usage: $0 [--empty] [--server ACCOUNT@HOST[:PORT]/DATABASE]" >&2; exit 2; }
              server=$2; shift ;;
    *) echo "usage: $0 [--empty] [--server ACCOUNT@HOST[:PORT]/DATABASE]" >&2; exit 2 ;;
  esac
  shift
done
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
export TOVIC_HOME=${TOVIC_HOME:-$top/home}
. "$top/scripts/server-line.sh"
items=
if [ -n "$server" ]; then
  items=$(mes_server_items "$server") || exit 2
  # A home keeps the database it was made for.
  if [ -f "$TOVIC_HOME/Config.ini" ] && ! head -n 1 "$TOVIC_HOME/Config.ini" | grep -qF "$items"; then
    echo "$TOVIC_HOME/Config.ini names another database than $server: name another home with TOVIC_HOME." >&2
    exit 2
  fi
fi
# --empty makes a new factory only in a new home: an old database is never
# opened in its stead (checked before any build).
if [ -z "$demo" ] && [ -z "$server" ] && [ -f "$TOVIC_HOME/mes.db" ]; then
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
  # The first line holds every setting; the database file lies in the home
  # folder, or the database is the plant's on its server.
  printf 'BookNo=001,Company=Demo,StartDate=2026-01-01,%s\r\n' "${items:-SvrDriver=QSQLITE,SvrDB=mes.db}" > "$TOVIC_HOME/Config.ini"
  chmod 600 "$TOVIC_HOME/Config.ini"
fi
# A server's new database is told by the program itself.
if [ -z "$server" ] && ! grep -qi 'SvrDriver=QPSQL' "$TOVIC_HOME/Config.ini" && [ ! -f "$TOVIC_HOME/mes.db" ] \
   && [ -z "${TOVIC_ADMIN_PASSWORD:-}" ]; then
  echo "A new database needs the first password of Admin: set TOVIC_ADMIN_PASSWORD." >&2
  exit 2
fi
echo "TovicMES: home $TOVIC_HOME; log in as Admin with the password given in TOVIC_ADMIN_PASSWORD on first start."
# The program makes the demo factory only when asked; it does so for a new database alone.
exec "$build/apps/TovicMES" $demo
