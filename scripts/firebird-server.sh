#!/usr/bin/env bash
# Starts and stops the Firebird 3 server that the server-mode tests use on
# 127.0.0.1:3050.
#
#   bash scripts/firebird-server.sh start   # as root
#   bash scripts/firebird-server.sh stop
#
# start sets the SYSDBA password of the server's security database through the
# embedded engine (LGX_FB_PASSWORD, default "masterkey"), starts the server
# process as root, so that it can open the database files tests create in their
# own temporary folders, waits until the port accepts connections and writes
# the process id to $LGX_FB_STATE_DIR/firebird.pid. stop ends that process (and
# its children) and waits for it. The server listens on the loopback address
# only (RemoteBindAddress = localhost in firebird.conf).
set -euo pipefail

PASSWORD="${LGX_FB_PASSWORD:-masterkey}"
HOST=127.0.0.1
PORT=3050
STATE_DIR="${LGX_FB_STATE_DIR:-/tmp/lgx-firebird}"
PIDFILE="$STATE_DIR/firebird.pid"
LOGFILE="$STATE_DIR/firebird.out"
SECURITY_DB="${LGX_FB_SECURITY_DB:-/var/lib/firebird/3.0/system/security3.fdb}"
SERVER_BIN="${LGX_FB_SERVER_BIN:-/usr/sbin/firebird}"

port_open() { (exec 3<>"/dev/tcp/$HOST/$PORT") 2>/dev/null; }

running_pid() {
  [ -f "$PIDFILE" ] || return 1
  local pid
  pid="$(cat "$PIDFILE")"
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && echo "$pid"
}

start() {
  if pid="$(running_pid)"; then
    echo "firebird-server: already running (pid $pid)"
    return 0
  fi
  if port_open; then
    echo "firebird-server: $HOST:$PORT is already served by another process; using it"
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "firebird-server: start must run as root (it sets the SYSDBA password and serves test files in temporary folders)" >&2
    return 1
  fi
  mkdir -p "$STATE_DIR"
  local quoted="${PASSWORD//\'/\'\'}"
  # The embedded engine opens the security database directly: no server needed.
  if ! echo "create or alter user SYSDBA password '$quoted' using plugin Srp; commit;" |
      isql-fb -q -user SYSDBA "$SECURITY_DB" >"$STATE_DIR/isql.out" 2>&1; then
    echo "firebird-server: could not set the SYSDBA password:" >&2
    cat "$STATE_DIR/isql.out" >&2
    return 1
  fi
  setsid "$SERVER_BIN" >"$LOGFILE" 2>&1 </dev/null &
  local pid=$!
  echo "$pid" >"$PIDFILE"
  for _ in $(seq 1 150); do
    if port_open; then
      echo "firebird-server: listening on $HOST:$PORT (pid $pid)"
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "firebird-server: the server ended at start:" >&2
      cat "$LOGFILE" >&2 || true
      rm -f "$PIDFILE"
      return 1
    fi
    sleep 0.2
  done
  echo "firebird-server: $HOST:$PORT does not accept connections after 30 s" >&2
  stop
  return 1
}

stop() {
  local pid
  if ! pid="$(running_pid)"; then
    rm -f "$PIDFILE"
    echo "firebird-server: not running"
    return 0
  fi
  local children
  children="$(pgrep -P "$pid" || true)"
  kill "$pid" $children 2>/dev/null || true
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid" $children 2>/dev/null || true
  fi
  rm -f "$PIDFILE"
  echo "firebird-server: stopped"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
