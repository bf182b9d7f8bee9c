#!/usr/bin/env bash
# The large season: 30 kits x 4 trips x 5 days through the real programs (scripts/season.sh), with its
# time, the invariants it printed and the time per imported document of the evenings' unattended daily
# updates, against the same figure of a single kit's single day (one import on its own).
#   bench/bench_season.sh [BUILD_DIR] [WORK_DIR]     (not part of CI)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd) || exit 2
work=${2:-/tmp/corvana-bench-season}
rm -rf "$work"; mkdir -p "$work"

echo "== uma importação isolada (1 kit x 1 viagem x 1 dia)"
bash "$here/../scripts/season.sh" --build "$build" --dir "$work/single" --kits 1 --trips 1 --days 1 --faults 0 \
  --docs-per-day 30 | grep -E '^(Temporada em|Atualizações|Invariantes)'
echo
echo "== temporada grande (30 kits x 4 viagens x 5 dias, 4 falhas)"
start=$(date +%s)
bash "$here/../scripts/season.sh" --build "$build" --dir "$work/large" --kits 30 --trips 4 --days 5 --faults 4 --seed 7 \
  | grep -vE '^== viagem'
rc=${PIPESTATUS[0]}
echo "tempo total: $(( $(date +%s) - start ))s, status $rc"
exit "$rc"
