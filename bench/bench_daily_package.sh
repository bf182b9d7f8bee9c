#!/usr/bin/env bash
# The daily package (PcGeraArquivoDiaria, run by bench_daily_package for the open trip of kit 1) on a
# scaled demo central database reached through the local Firebird server ("localhost:", as in production),
# against a floor measured in the same run: a plain copy of the same rows by bench_daily_package floor (the
# same source queries streamed into the same tables of a template copy through prepared inserts, one
# transaction per table), zlib level 9 of the result and `curl -T` of that package to the same pyftpdlib
# server. Both are timed as whole processes. Target: the package within 2x of the floor. Pauses are 0.
#
#   bench/bench_daily_package.sh                (as root: it starts the server and runs as `firebird`)
#
# Environment: CORVANA_BENCH_SCALES (demo scales, default "125 250": 5,000 and 10,000 customers of the
# clean region, each with two addresses and two contacts), CORVANA_BENCH_RUNS (runs per size, default 5;
# medians are reported), CORVANA_BUILD_DIR (default build-perf), CORVANA_BENCH_KEEP=1 keeps the work
# folder. Every run starts from a fresh copy of the central database.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${CORVANA_BUILD_DIR:-build-perf}
build=$(realpath -m "$build") # an absolute folder as given, a relative one from here
read -r -a scales <<<"${CORVANA_BENCH_SCALES:-125 250}"
runs=${CORVANA_BENCH_RUNS:-5}
. bench/bench_server.sh

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANA_BUILD_GUI=OFF >/dev/null
fi
cmake --build "$build" --target corvana-erp bench_daily_package >/dev/null
erp=$build/programs/corvana-erp/corvana-erp
bench=$build/bench/bench_daily_package

bench_server_work corvana-bench-daily

as_fb() { runuser -u firebird -- "$@"; }
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.3f", b - a}'; }
median() { sort -g | awk '{v[NR]=$1} END{if (NR % 2) print v[(NR+1)/2]; else printf "%.3f\n", (v[NR/2]+v[NR/2+1])/2}'; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }

# One FTP server for everything, as the demo settings expect it (user and password "corvana").
mkdir -p "$work/ftp"
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
/usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$port" -w -d "$work/ftp" -u corvana -P corvana >"$work/ftp.log" 2>&1 &
ftp_pid=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

# Every customer of the clean region with two addresses (a second one for deliveries only) and two
# contacts (a second one for collection), as a real route has them; the pre-flight checks still pass.
# Then the open trip of kit 1: seller 10 on the clean region for company 1.
prepare_sql() {
  cat <<'SQL'
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE K INTEGER;
DECLARE P INTEGER;
BEGIN
  SELECT COALESCE(MAX(ID_END_PESSOA), 0) FROM CAD_END_PESSOA INTO :K;
  FOR SELECT C.ID_PESSOA FROM CAD_PESSOA C WHERE C.ID_REGIAO_VENDA = 1 AND C.CT_CLIENTE = 'S'
        AND (SELECT COUNT(*) FROM CAD_END_PESSOA E WHERE E.ID_PESSOA = C.ID_PESSOA) = 1 INTO :P DO
  BEGIN
    K = K + 1;
    INSERT INTO CAD_END_PESSOA (ID_END_PESSOA, ID_PESSOA, ID_CIDADE, NO_CEP, NM_LOGRADOURO, DS_NUMERO,
        DS_COMPLEMENTO, NM_BAIRRO, ST_FATURA, ST_ENTREGA, ST_COBRANCA, ST_CORRESP, ST_COMERCIAL,
        ST_RESIDENCIAL, ST_CONJUGE, SG_ORIGEM_CAD)
      SELECT FIRST 1 :K, E.ID_PESSOA, E.ID_CIDADE, E.NO_CEP, E.NM_LOGRADOURO, E.DS_NUMERO, 'Depósito',
        E.NM_BAIRRO, 'N', 'S', 'N', 'N', 'S', 'N', 'N', 'C' FROM CAD_END_PESSOA E WHERE E.ID_PESSOA = :P;
  END
  SELECT COALESCE(MAX(ID_CONTATO_PESSOA), 0) FROM CAD_CONTATO_PESSOA INTO :K;
  FOR SELECT C.ID_PESSOA FROM CAD_PESSOA C WHERE C.ID_REGIAO_VENDA = 1 AND C.CT_CLIENTE = 'S'
        AND (SELECT COUNT(*) FROM CAD_CONTATO_PESSOA T WHERE T.ID_PESSOA = C.ID_PESSOA) = 1 INTO :P DO
  BEGIN
    K = K + 1;
    INSERT INTO CAD_CONTATO_PESSOA (ID_CONTATO_PESSOA, ID_PESSOA, NO_FONE, NM_CONTATO, ST_FONE_PRINCIPAL,
        ST_CONTATO_COBRANCA, ST_CONTATO_COMERCIAL, ST_FAX_PRINCIPAL, NM_E_MAIL, ST_EMAIL_PRINCIPAL,
        ST_EMAIL_COMISSAO, ST_EMAIL_NFE, SG_ORIGEM_CAD)
      SELECT FIRST 1 :K, T.ID_PESSOA, T.NO_FONE, 'Financeiro D''Ávila', 'N', 'S', 'N', 'N',
        'financeiro' || T.ID_PESSOA || '@exemplo.com.br', 'N', 'N', 'N', 'C'
        FROM CAD_CONTATO_PESSOA T WHERE T.ID_PESSOA = :P;
  END
END^
SET TERM ; ^
INSERT INTO MOV_ATUALIZA_KIT (ID_ATUALIZA_KIT, NO_KIT, ID_VENDEDOR, ID_REGIAO_VENDA, ID_EMPRESA,
    DS_PLACA_VEICULO, DS_UF_PLACA, DH_ATUALIZA_INICIAL, ID_SITUACAO)
  VALUES (1, 1, 10, 1, 1, 'HMG4521', 'MG', CURRENT_TIMESTAMP, 1);
COMMIT;
SQL
}

declare -A pk_med floor_med copy_med zlib_med curl_med customers
for n in "${scales[@]}"; do
  d=$work/s$n
  "$erp" demo "$d" --scale "$n" --ftp-port "$port" >/dev/null
  prepare_sql | isql-fb -q -user SYSDBA -password "$password" "$d/ERP/DADOS/CORVANA.FDB"
  ini=$d/CorvanaCentral.INI
  sed -i -e 's/^servidor=.*/servidor=localhost/' "$ini" "$d/ERP/DADOS/VELMORA.INI"
  sed -i -e "s/^pastaftp=.*/pastaftp=s$n/" -e 's/^\[Database\]$/[Database]\npausams=0/' "$ini"
  mkdir -p "$work/ftp/s$n/Kit1/AtualizacaoCentral" "$d/floor" "$d/check"
  cp -p "$d/ERP/DADOS/CORVANA.FDB" "$d/pristine.fdb"
  chown -R firebird:firebird "$d"
  central=$d/ERP/DADOS/CORVANA.FDB
  vencto=$(date -d '+10 days' +%d/%m/%Y)

  pk_times=() floor_times=() copy_times=() zlib_times=() curl_times=()
  run_pk() {
    cp -p "$d/pristine.fdb" "$central"
    local t0 t1
    t0=$(now)
    if ! as_fb "$bench" package "$ini" 1 "$vencto" 1 >"$d/pk.out" 2>"$d/pk.err"; then
      echo "erro: pacote diário falhou (escala $n):" >&2; cat "$d/pk.err" >&2; exit 1
    fi
    t1=$(now)
    pk_times+=("$(elapsed "$t0" "$t1")")
  }
  run_floor() {
    rm -f "$d/floor/floor.FDB" "$d/floor/floor.Zip"
    local t0 t1 t2 out
    t0=$(now)
    out=$(as_fb "$bench" floor "localhost:$central" "$d/ERP/Transfer/DATATRANSFERVAZIO.FDB" \
          "$d/floor/floor.FDB" "$d/floor/floor.Zip" 1 10)
    t1=$(now)
    curl -s -S -T "$d/floor/floor.Zip" --user corvana:corvana "ftp://127.0.0.1:$port/s$n/floor.Zip"
    t2=$(now)
    floor_times+=("$(elapsed "$t0" "$t2")")
    copy_times+=("$(echo "$out" | field copia_s)")
    zlib_times+=("$(echo "$out" | field zlib_s)")
    curl_times+=("$(elapsed "$t1" "$t2")")
  }
  for r in $(seq "$runs"); do
    if [ $((r % 2)) = 1 ]; then run_pk; run_floor; else run_floor; run_pk; fi
  done

  # Both wrote the same rows: the package on the server unpacked against the floor's database.
  "$bench" unpack "$work/ftp/s$n/Kit1/AtualizacaoCentral/DATATRANSFER.Zip" "$d/check/DATATRANSFER.FDB"
  "$bench" count "$d/check/DATATRANSFER.FDB" >"$d/rows.kit"
  as_fb "$bench" count "localhost:$d/floor/floor.FDB" >"$d/rows.floor"
  if ! cmp -s "$d/rows.kit" "$d/rows.floor"; then
    echo "erro: o piso não copiou as mesmas linhas (pacote | piso):" >&2
    paste "$d/rows.kit" "$d/rows.floor" >&2
    exit 1
  fi
  customers[$n]=$(sed -n 's/^CAD_PESSOA=//p' "$d/rows.kit")
  echo "escala $n: $(paste -sd' ' "$d/rows.kit")"
  pk_med[$n]=$(printf '%s\n' "${pk_times[@]}" | median)
  floor_med[$n]=$(printf '%s\n' "${floor_times[@]}" | median)
  copy_med[$n]=$(printf '%s\n' "${copy_times[@]}" | median)
  zlib_med[$n]=$(printf '%s\n' "${zlib_times[@]}" | median)
  curl_med[$n]=$(printf '%s\n' "${curl_times[@]}" | median)
  echo "  pacote diário: ${pk_times[*]}"
  echo "  piso:          ${floor_times[*]}"
done

echo
echo "medianas de $runs execuções; banco central e de transferência por localhost:, pausas 0"
printf '%-9s %-8s %14s %14s %26s %7s\n' escala pessoas "pacote diário" piso "(cópia + zlib + curl)" razão
for n in "${scales[@]}"; do
  printf '%-9s %-8s %13ss %13ss %26s %6.2fx\n' "$n" "${customers[$n]}" "${pk_med[$n]}" "${floor_med[$n]}" \
    "(${copy_med[$n]} + ${zlib_med[$n]} + ${curl_med[$n]})" \
    "$(awk -v a="${pk_med[$n]}" -v b="${floor_med[$n]}" 'BEGIN{print a / b}')"
done
