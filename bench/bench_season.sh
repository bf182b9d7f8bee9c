#!/usr/bin/env bash
# The large season: 30 kits x 4 trips x 5 days through the real programs (scripts/season.sh) and the local
# Firebird server, with its time, the invariants it printed and the time per imported document of the
# evenings' unattended daily updates, against the same figure of a single kit's single day (one import on
# its own, through the same server).
#   bench/bench_season.sh [BUILD_DIR] [WORK_DIR] [TRIPS]     (not part of CI)
# BUILD_DIR defaults to build-release/ (the optimised build of the programs); TRIPS to 4.
# CORVANA_BENCH_SERVER names the server (default localhost); empty: the embedded engine.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-release}" && pwd) || exit 2
work=${2:-/tmp/corvana-bench-season}
trips=${3:-4}
server=${CORVANA_BENCH_SERVER-localhost}
rm -rf "$work"; mkdir -p "$work"
opts=()
[ -n "$server" ] && opts=(--server "$server")
per_doc() { sed -n 's/^Atualizações diárias das noites: .*, \([0-9.]*\) ms por documento/\1/p' "$1"; }

echo "== uma importação isolada (1 kit x 1 viagem x 1 dia, 30 documentos)${server:+, servidor $server}"
bash "$here/../scripts/season.sh" --build "$build" --dir "$work/single" --kits 1 --trips 1 --days 1 --faults 0 \
  --docs-per-day 30 "${opts[@]}" >"$work/single.out" 2>&1
grep -E '^(Temporada em|Atualizações|Invariantes)' "$work/single.out"
echo
echo "== temporada grande (30 kits x $trips viagens x 5 dias, 4 falhas)${server:+, servidor $server}"
start=$(date +%s)
bash "$here/../scripts/season.sh" --build "$build" --dir "$work/large" --kits 30 --trips "$trips" --days 5 --faults 4 \
  --seed 7 "${opts[@]}" 2>&1 | grep -vE '^== viagem' | tee "$work/large.out"
rc=${PIPESTATUS[0]}
echo "tempo total: $(( $(date +%s) - start ))s, status $rc"
one=$(per_doc "$work/single.out") many=$(per_doc "$work/large.out")
[ -n "$one" ] && [ -n "$many" ] &&
  echo "por documento importado: $many ms na temporada, $one ms na importação isolada ($(awk -v a="$many" -v b="$one" 'BEGIN { printf "%.2f", a / b }')x)"
exit "$rc"
