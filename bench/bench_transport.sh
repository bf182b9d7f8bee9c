#!/usr/bin/env bash
# Package and FTP benchmarks of the transport, on a real Firebird database file (200 MB by default):
#  - our package writer and reader against zlib's own level-9 streaming compression and decompression of
#    the same bytes (target: ours within 1.1x of zlib's time);
#  - the peak memory of writer and reader, on the whole file and on a tenth of it (target: under 64 MiB,
#    not growing with the file);
#  - our FTP upload of the package over loopback against `curl -T` of the same file to the same pyftpdlib
#    server (target: within 1.5x).
# Each timing is the best of CORVANA_BENCH_RUNS runs (3 by default), every run in a fresh process.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${CORVANA_BUILD_DIR:-build}
build=$(realpath -m "$build") # an absolute folder as given, a relative one from here
size_mb=${CORVANA_BENCH_MB:-200}
runs=${CORVANA_BENCH_RUNS:-3}
data=${CORVANA_BENCH_DIR:-$build/bench-data}

cmake --build "$build" --target bench_transport >/dev/null
bin=$build/bench/bench_transport
mkdir -p "$data"
work=$(mktemp -d)
ftp_pid=
cleanup() {
  if [ -n "$ftp_pid" ]; then kill "$ftp_pid" 2>/dev/null || true; wait "$ftp_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A transfer-like Firebird database: item rows with codes, names with accents, addresses, amounts, dates
# and keys, grown 100,000 rows at a time until it reaches the size asked for.
db=$data/transfer-${size_mb}MB.FDB
if [ ! -f "$db" ]; then
  echo "criando $db ..." >&2
  rm -f "$db.tmp"
  isql-fb -q <<SQL
SET NAMES UTF8;
CREATE DATABASE '$db.tmp' USER 'SYSDBA' PASSWORD 'plumbtide' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252;
CREATE TABLE MOV_ITEM (ID INTEGER NOT NULL PRIMARY KEY, ID_NF INTEGER, CD_PRODUTO VARCHAR(20),
  DS_PRODUTO VARCHAR(80), NM_CLIENTE VARCHAR(60), DS_ENDERECO VARCHAR(100), VL_UNITARIO NUMERIC(18,2),
  QT_ITEM NUMERIC(18,3), DT_EMISSAO DATE, DS_CHAVE VARCHAR(44), TX_OBS VARCHAR(200));
CREATE INDEX IX_ITEM_NF ON MOV_ITEM (ID_NF);
COMMIT;
SQL
  while [ "$(stat -c %s "$db.tmp")" -lt $((size_mb * 1024 * 1024)) ]; do
    isql-fb -q <<SQL
SET NAMES UTF8;
CONNECT '$db.tmp' USER 'SYSDBA' PASSWORD 'plumbtide';
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER;
DECLARE N INTEGER;
BEGIN
  SELECT COALESCE(MAX(ID), 0) FROM MOV_ITEM INTO :I;
  N = I + 100000;
  WHILE (I < N) DO BEGIN
    I = I + 1;
    INSERT INTO MOV_ITEM VALUES (:I, :I / 7, 'P' || LPAD(MOD(:I * 7919, 5000), 6, '0'),
      'PRODUTO ' || MOD(:I * 31, 977) || ' CAIXA C/ ' || MOD(:I, 24) || ' UN',
      'CLIENTE D''ÁVILA ' || MOD(:I * 13, 20011),
      'RUA DAS FLORES, ' || MOD(:I * 17, 3000) || ' - CENTRO - SÃO PAULO',
      CAST(RAND() * 1000 AS NUMERIC(18,2)), CAST(RAND() * 50 AS NUMERIC(18,3)),
      DATEADD(MOD(:I, 365) DAY TO DATE '2024-01-01'), REPLACE(UUID_TO_CHAR(GEN_UUID()), '-', ''),
      CASE WHEN MOD(:I, 5) = 0 THEN 'ENTREGAR PELA MANHÃ ' || UUID_TO_CHAR(GEN_UUID()) ELSE NULL END);
  END
END^
SET TERM ; ^
COMMIT;
SQL
  done
  mv "$db.tmp" "$db"
fi
small=$work/small.FDB
head -c $(( $(stat -c %s "$db") / 10 )) "$db" >"$small"

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
# best TIME and its peak memory over $runs runs of: bench_transport ARGS...
best() {
  local best_s= best_k=
  for _ in $(seq "$runs"); do
    local out s k
    out=$("$bin" "$@")
    s=$(echo "$out" | field seconds)
    k=$(echo "$out" | field peak_kib)
    if [ -z "$best_s" ] || awk "BEGIN{exit !($s < $best_s)}"; then best_s=$s; best_k=$k; fi
  done
  echo "$best_s $best_k"
}

mkdir -p "$work/ours" "$work/zlib"
read -r zd_s _ < <(best zlib-deflate "$db" "$work/zlib.z")
read -r pk_s pk_k < <(best pack "$work/DATATRANSFER.Zip" "$db")
read -r zi_s _ < <(best zlib-inflate "$work/zlib.z" "$work/zlib/out.FDB")
read -r un_s un_k < <(best unpack "$work/DATATRANSFER.Zip" "$work/ours")
cmp -s "$db" "$work/ours/DATATRANSFER.FDB" || { echo "erro: o pacote não devolveu o arquivo" >&2; exit 1; }
read -r _ pks_k < <(best pack "$work/small.Zip" "$small")
read -r _ uns_k < <(best unpack "$work/small.Zip" "$work/ours")

# FTP: Debian's pyftpdlib on a free loopback port, the package sent by us and by curl.
ftproot=$work/ftp
mkdir -p "$ftproot"
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
/usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$port" -w -d "$ftproot" -u bench -P bench >"$work/ftp.log" 2>&1 &
ftp_pid=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
export BENCH_FTP_PASSWORD=bench
read -r up_s _ < <(best upload "127.0.0.1:$port" bench "$work/DATATRANSFER.Zip" ours.Zip)
curl_s=
for _ in $(seq "$runs"); do
  t0=$(date +%s.%N)
  curl -s -S -T "$work/DATATRANSFER.Zip" --user bench:bench "ftp://127.0.0.1:$port/curl.Zip"
  t=$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN{printf "%.3f", b - a}')
  if [ -z "$curl_s" ] || awk "BEGIN{exit !($t < $curl_s)}"; then curl_s=$t; fi
done
cmp -s "$work/DATATRANSFER.Zip" "$ftproot/ours.Zip" || { echo "erro: o envio não chegou inteiro" >&2; exit 1; }

mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN{printf "%.1f MB", b / 1048576}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2fx", a / b}'; }
mib() { awk -v k="$1" 'BEGIN{printf "%.1f MiB", k / 1024}'; }
echo "arquivo: $db ($(mb "$db")), pacote $(mb "$work/DATATRANSFER.Zip"); melhor de $runs"
printf '%-34s %9s %9s %8s\n' operação nosso referência razão
printf '%-34s %8ss %8ss %8s\n' "compressão nível 9 (zlib)" "$pk_s" "$zd_s" "$(ratio "$pk_s" "$zd_s")"
printf '%-34s %8ss %8ss %8s\n' "descompressão (zlib)" "$un_s" "$zi_s" "$(ratio "$un_s" "$zi_s")"
printf '%-34s %8ss %8ss %8s\n' "envio FTP loopback (curl -T)" "$up_s" "$curl_s" "$(ratio "$up_s" "$curl_s")"
echo "memória de pico: Comprimir $(mib "$pk_k") ($(mib "$pks_k") com 1/10 do arquivo), Descomprimir $(mib "$un_k") ($(mib "$uns_k") com 1/10)"
