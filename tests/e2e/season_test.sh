#!/usr/bin/env bash
# Runs scripts/season.sh and checks its outcome: season_test.sh EXPECT BUILD WORK [season options]
#   EXPECT  "ok": exit status 0 and every invariant printed OK;
#           any other text: a non-zero exit status and that text on a line marked FALHOU.
set -uo pipefail
expect=$1 build=$2 work=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
out=$(bash "$here/../../scripts/season.sh" --build "$build" --dir "$work" "$@" 2>&1)
rc=$?
echo "$out"
if [ "$expect" = ok ]; then
  [ $rc -eq 0 ] || { echo "season_test: a temporada falhou (status $rc)"; exit 1; }
  echo "$out" | grep -q '^FALHOU' && { echo "season_test: uma invariante falhou"; exit 1; }
  [ "$(echo "$out" | grep -c '^OK ')" -ge 8 ] || { echo "season_test: faltam invariantes"; exit 1; }
else
  [ $rc -ne 0 ] || { echo "season_test: a temporada devia falhar"; exit 1; }
  echo "$out" | grep '^FALHOU' | grep -qF "$expect" || { echo "season_test: esperado FALHOU em: $expect"; exit 1; }
  # The season itself ran as it should: the failure is the checks' finding, not a broken run.
  echo "$out" | grep -q '^OK .*os programas terminaram' || { echo "season_test: a temporada não rodou inteira"; exit 1; }
fi
rm -rf "$work"
exit 0
