# Sourced by the benchmarks that run through the local Firebird server (as root: the programs run as
# `firebird`, the server's user). `bench_server_work PREFIX` starts the server when it is not running and
# makes a work folder the server's user owns; on exit the background helpers whose pids stand in ftp_pid
# and proxy_pid are ended, the folder removed (kept with CORVANA_BENCH_KEEP=1) and a server this script
# started stopped again.
password=plumbtide
server_dir=/var/lib/firebird/3.0/data
[ "$(id -u)" = 0 ] || { echo "execute como root (o servidor Firebird roda como firebird)" >&2; exit 1; }

bench_cleanup() {
  local p
  for p in "${ftp_pid:-}" "${proxy_pid:-}"; do
    if [ -n "$p" ]; then kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; fi
  done
  [ "${CORVANA_BENCH_KEEP:-0}" = 1 ] && echo "pasta mantida: $work" >&2 || rm -rf "$work"
  [ "$server" = started ] && bash scripts/firebird-server.sh stop
  return 0
}

bench_server_work() {
  server=$(bash scripts/firebird-server.sh start "$password")
  work=$(mktemp -d "$server_dir/$1-XXXXXX")
  chown firebird:firebird "$work"
  ftp_pid=
  proxy_pid=
  trap bench_cleanup EXIT
}
