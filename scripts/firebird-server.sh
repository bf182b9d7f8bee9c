#!/usr/bin/env bash
# Starts or stops the local Firebird server used by the remote-connection tests and the demo.
#   firebird-server.sh start PASSWORD   sets SYSDBA's password, starts the guardian when it is not running;
#                                       prints "started" when this call started it, "running" otherwise
#   firebird-server.sh stop             stops a server that `start` started
set -euo pipefail
security=/var/lib/firebird/3.0/system/security3.fdb
pidfile=/tmp/corvana-fbguard.started

case "${1:-}" in
start)
  password="${2:?password}"
  if pgrep -x firebird >/dev/null 2>&1; then echo running; exit 0; fi
  # The password goes through the embedded engine on the security database, before the server holds it.
  printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "${password//\'/\'\'}" \
    | isql-fb -q -user SYSDBA "$security" >/dev/null
  chown firebird:firebird "$security"
  mkdir -p /var/run/firebird && chown firebird:firebird /var/run/firebird
  if command -v runuser >/dev/null; then
    runuser -u firebird -- /usr/sbin/fbguard -daemon -forever
  else
    su -s /bin/sh firebird -c "/usr/sbin/fbguard -daemon -forever"
  fi
  for _ in $(seq 1 50); do
    if pgrep -x firebird >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  pgrep -x firebird >/dev/null || { echo "firebird server did not start" >&2; exit 1; }
  touch "$pidfile"
  echo started
  ;;
stop)
  if [ -f "$pidfile" ]; then
    pkill -x fbguard 2>/dev/null || true
    pkill -x firebird 2>/dev/null || true
    rm -f "$pidfile"
  fi
  ;;
*)
  echo "usage: $0 start PASSWORD | stop" >&2
  exit 2
  ;;
esac
