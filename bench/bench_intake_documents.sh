#!/usr/bin/env bash
# The daily import benchmark (bench_intake_documents) through the local Firebird server ("localhost:", as
# in production), and through bench_delay_proxy when CORVANA_BENCH_DELAY_US is set (250: round trips half
# a millisecond longer, as on a head office's network).
#
#   bench/bench_intake_documents.sh [bench_intake_documents options]   (as root: it starts the server and
#                                                                       runs as `firebird`)
#
# Environment: CORVANA_BUILD_DIR (default build-perf), CORVANA_BENCH_DELAY_US (default 0).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${CORVANA_BUILD_DIR:-build-perf}
build=$(realpath -m "$build") # an absolute folder as given, a relative one from here
delay=${CORVANA_BENCH_DELAY_US:-0}
[ "$(id -u)" = 0 ] || { echo "execute como root (o servidor Firebird roda como firebird)" >&2; exit 1; }
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANA_BUILD_GUI=OFF >/dev/null
fi
cmake --build "$build" --target bench_intake_documents bench_delay_proxy >/dev/null

server=$(bash scripts/firebird-server.sh start plumbtide)
work=$(mktemp -d /var/lib/firebird/3.0/data/corvana-bench-XXXXXX)
chown firebird:firebird "$work"
proxy_pid=
cleanup() {
  if [ -n "$proxy_pid" ]; then kill "$proxy_pid" 2>/dev/null || true; wait "$proxy_pid" 2>/dev/null || true; fi
  rm -rf "$work"
  [ "$server" = started ] && bash scripts/firebird-server.sh stop
  return 0
}
trap cleanup EXIT

servidor=localhost
if [ "$delay" != 0 ]; then
  "$build/bench/bench_delay_proxy" 127.0.0.1 3050 "$delay" >"$work/proxy.port" &
  proxy_pid=$!
  for _ in $(seq 50); do [ -s "$work/proxy.port" ] && break; sleep 0.1; done
  servidor=127.0.0.1/$(head -1 "$work/proxy.port")
  echo "relé com atraso de $delay µs em cada sentido: $servidor"
fi
runuser -u firebird -- "$build/bench/bench_intake_documents" --servidor "$servidor" --pasta "$work" "$@"
