#!/usr/bin/env bash
# Sourced by run.sh and run-floorpost.sh: the settings of Config.ini's first
# line for a factory database on a PostgreSQL server named as
# ACCOUNT@HOST[:PORT]/DATABASE (--server). The password is not among them:
# the PostgreSQL client finds it in the PC user's ~/.pgpass.
# mes_server_items SPEC prints the items, or says why SPEC is no server and
# returns 2.
mes_server_items() {
  local spec=$1
  if ! [[ "$spec" =~ ^([A-Za-z0-9_.-]+)@([A-Za-z0-9_.-]+)(:([0-9]+))?/([A-Za-z0-9_.-]+)$ ]]; then
    echo "--server takes ACCOUNT@HOST[:PORT]/DATABASE (letters, digits, '_', '.', '-'), as mes@db1:5432/plant; not: $spec" >&2
    return 2
  fi
  local account=${BASH_REMATCH[1]} host=${BASH_REMATCH[2]} port=${BASH_REMATCH[4]:-5432} database=${BASH_REMATCH[5]}
  printf 'SvrDriver=QPSQL,SvrName=%s:%s,SvrDB=%s,SvrUser=%s' "$host" "$port" "$database" "$account"
}
