#!/usr/bin/env bash
# Times `corvana-erp create-central --demo --scale N` for a few scales and reports the rows written.
#   bench/bench_create_central.sh [N ...]          (default: 1 10 50)
# The tool is taken from $CORVANA_ERP or build/programs/corvana-erp/corvana-erp. Each database is
# created in a temporary folder and removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

tool=${CORVANA_ERP:-build/programs/corvana-erp/corvana-erp}
if [ ! -x "$tool" ]; then
  echo "corvana-erp não encontrado em $tool (compile com: cmake --build build --target corvana-erp)" >&2
  exit 1
fi
scales=("$@")
[ ${#scales[@]} -gt 0 ] || scales=(1 10 50)

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-central-XXXXXX")
trap 'rm -rf "$work"' EXIT

count_rows() {
  # Sum of the rows of every user table, through isql when it is there.
  command -v isql-fb >/dev/null || { echo "?"; return; }
  local sql="$work/count.sql"
  {
    echo "set heading off;"
    echo "set term ^ ;"
    echo "execute block returns (total bigint) as declare n bigint; declare t varchar(63); begin total = 0;"
    echo "  for select trim(rdb\$relation_name) from rdb\$relations where coalesce(rdb\$system_flag, 0) = 0"
    echo "      and rdb\$view_blr is null into :t do begin"
    echo "    execute statement 'select count(*) from ' || t into :n; total = total + n; end"
    echo "  suspend; end^"
    echo "set term ; ^"
  } >"$sql"
  isql-fb -user SYSDBA -password plumbtide -q -i "$sql" "$1" | tr -d ' \n'
}

printf '%-8s %10s %10s %12s\n' scale seconds rows rows/s
for n in "${scales[@]}"; do
  db="$work/central-$n.fdb"
  start=$(date +%s%N)
  "$tool" create-central "$db" --demo --scale "$n" >/dev/null
  end=$(date +%s%N)
  rows=$(count_rows "$db")
  secs=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", (b - a) / 1e9 }')
  rate=$(awk -v r="$rows" -v s="$secs" 'BEGIN { if (r ~ /^[0-9]+$/ && s > 0) printf "%.0f", r / s; else print "?" }')
  printf '%-8s %10s %10s %12s\n' "$n" "$secs" "$rows" "$rate"
  rm -f "$db"
done
