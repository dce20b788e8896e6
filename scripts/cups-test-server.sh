#!/usr/bin/env bash
# A private CUPS server for tests: its own ServerRoot, spool, cache and state
# in one folder, listening only on a Unix socket in that folder, so it never
# meets the machine's own printing.
#
#   cups-test-server.sh start DIR           start cupsd; prints the socket path
#                                           (clients use it as CUPS_SERVER)
#   cups-test-server.sh queue DIR NAME URI  add an enabled raw queue NAME on the
#                                           device URI, e.g. socket://127.0.0.1:9100
#   cups-test-server.sh stop DIR            stop that cupsd by the pid in
#                                           DIR/cupsd.pid and remove DIR
#
# Run as root (cupsd refuses "User root", so its jobs run as lp); as another
# user cupsd runs everything as that user. `start` returns once cupsd accepts
# requests: in daemon mode its parent process waits for that.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { sed -n '5,12p' "$0" >&2; exit 2; }
cupsd=${CUPSD:-/usr/sbin/cupsd}
sock="$dir/cups.sock"

# The process that holds the listening socket $sock, found by the socket's
# inode (only cupsd processes are looked at, to keep the search short).
socket_owner() {
  local inode comm pid fd
  inode=$(awk -v p="$sock" '$8 == p { print $7; exit }' /proc/net/unix)
  [ -n "$inode" ] || return 1
  for comm in /proc/[0-9]*/comm; do
    [ "$(cat "$comm" 2>/dev/null)" = cupsd ] || continue
    pid=${comm#/proc/}
    pid=${pid%/comm}
    for fd in /proc/"$pid"/fd/*; do
      if [ "$(readlink "$fd" 2>/dev/null)" = "socket:[$inode]" ]; then
        echo "$pid"
        return 0
      fi
    done
  done
  return 1
}

start() {
  [ -x "$cupsd" ] || { echo "cups-test-server: $cupsd not installed" >&2; exit 3; }
  mkdir -p "$dir"/spool "$dir"/cache "$dir"/state "$dir"/log "$dir"/ppd
  chmod 755 "$dir"
  local identity
  if [ "$(id -u)" -eq 0 ]; then
    identity=$'User lp\nGroup lp\nSystemGroup root'
    chown lp:lp "$dir"/spool "$dir"/cache "$dir"/state "$dir"/log
  else
    identity="SystemGroup $(id -gn)"
  fi
  cat >"$dir/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $dir
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/spool
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
$identity
CONF
  cat >"$dir/cupsd.conf" <<CONF
Listen $sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
  if ! "$cupsd" -c "$dir/cupsd.conf" -s "$dir/cups-files.conf"; then
    echo "cups-test-server: cupsd did not start; $dir/log/error_log:" >&2
    cat "$dir/log/error_log" >&2 2>/dev/null || true
    exit 1
  fi
  local pid
  pid=$(socket_owner) || { echo "cups-test-server: no cupsd listens on $sock" >&2; exit 1; }
  echo "$pid" >"$dir/cupsd.pid"
  echo "$sock"
}

queue() {
  local name=${3:?queue name} uri=${4:?device uri}
  lpadmin -h "$sock" -p "$name" -v "$uri" -E 2>&1 | grep -v -i 'deprecated' >&2 || true
  # lpadmin's exit code is lost in the pipe: check that the queue exists.
  lpstat -h "$sock" -p "$name" >/dev/null
}

stop() {
  local pid
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    # Only the cupsd of this folder, never a process that reused the pid.
    if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$dir/cupsd.conf"; then
      kill -TERM "$pid"
      tail --pid="$pid" -s 0.05 -f /dev/null
    fi
  fi
  rm -rf "$dir"
}

case "$cmd" in
  start) start ;;
  queue) queue "$@" ;;
  stop) stop ;;
  *) sed -n '5,12p' "$0" >&2; exit 2 ;;
esac
