#!/usr/bin/env bash
# `corvana prepare-kit` on a scaled demo central database reached through the local Firebird server
# ("localhost:", as in production), against two floors measured in the same run: a plain copy of the
# same rows by bench_prepare_kit (the same source queries streamed into the same tables of a template
# copy, one transaction per table) with one prepared insert per row, and the same copy in EXECUTE BLOCKs
# of the batch writer's size; each plus zlib level 9 of the result and `curl -T` of that package to the
# same pyftpdlib server. prepare-kit runs as it is (its copies in blocks) and with CORVANA_BATCH=rows (one
# insert per row, as the copies were written before the batch writer). Target: prepare-kit within 1.3x
# of the batched floor, and all growing linearly with the region's size. Pauses are 0.
#
#   bench/bench_prepare_kit.sh                  (as root: it starts the server and runs as `firebird`)
#
# Environment: CORVANA_BENCH_SCALES (demo scales, default "125 250": 5,000 and 10,000 customers of the
# clean region, each with two addresses and two contacts), CORVANA_BENCH_RUNS (runs per size, default 5;
# medians are reported), CORVANA_BUILD_DIR (default build-perf), CORVANA_BENCH_KEEP=1 keeps the work
# folder, CORVANA_BENCH_DELAY_US (default 0): when set, every database connection goes through
# bench_delay_proxy on 127.0.0.1, which holds the data that long in each direction (250: round trips
# half a millisecond longer, as on a head office's network). Every run starts from a fresh copy of the
# central database.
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
cmake --build "$build" --target corvana corvana-erp bench_prepare_kit bench_delay_proxy >/dev/null
corvana=$build/programs/corvana/corvana
erp=$build/programs/corvana-erp/corvana-erp
bench=$build/bench/bench_prepare_kit
proxy=$build/bench/bench_delay_proxy
delay=${CORVANA_BENCH_DELAY_US:-0}

bench_server_work corvana-bench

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

# The database server as the programs reach it: directly, or through the delaying relay.
servidor=localhost
if [ "$delay" != 0 ]; then
  "$proxy" 127.0.0.1 3050 "$delay" >"$work/proxy.port" &
  proxy_pid=$!
  for _ in $(seq 50); do [ -s "$work/proxy.port" ] && break; sleep 0.1; done
  servidor=127.0.0.1/$(head -1 "$work/proxy.port")
fi

# Every customer of the clean region with two addresses (a second one for deliveries only) and two
# contacts (a second one for collection), as a real route has them; the pre-flight checks still pass.
widen_sql() {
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
COMMIT;
SQL
}

declare -A pk_med pkrows_med floor_med bfloor_med copy_med bcopy_med zlib_med curl_med customers
for n in "${scales[@]}"; do
  d=$work/s$n
  "$erp" demo "$d" --scale "$n" --ftp-port "$port" >/dev/null
  widen_sql | isql-fb -q -user SYSDBA -password "$password" "$d/ERP/DADOS/CORVANA.FDB"
  ini=$d/CorvanaCentral.INI
  sed -i -e "s|^servidor=.*|servidor=$servidor|" "$ini" "$d/ERP/DADOS/VELMORA.INI"
  # A server other than "localhost" reaches the transfer folders through the network folder setting.
  [ "$servidor" = localhost ] || sed -i -e "s|^\[Database\]\$|[Database]\npastarede=$d/ERP/|" "$ini"
  sed -i -e "s/^pastaftp=.*/pastaftp=s$n/" -e 's/^\[Database\]$/[Database]\npausams=0/' "$ini"
  mkdir -p "$work/ftp/s$n" "$d/floor" "$d/check"
  cp -p "$d/ERP/DADOS/CORVANA.FDB" "$d/pristine.fdb"
  chown -R firebird:firebird "$d"
  central=$d/ERP/DADOS/CORVANA.FDB
  nf=$(as_fb env CORVANA_SENHA=corvana "$corvana" --ini "$ini" --usuario admin free-ranges --empresa 1 \
       | awk '$1 == "NF" {print $2}' | tail -2 | paste -sd,)
  ped=$(as_fb env CORVANA_SENHA=corvana "$corvana" --ini "$ini" --usuario admin free-ranges --empresa 1 \
       | awk '$1 == "Pedido" {print $2}' | tail -2 | paste -sd,)
  vencto=$(date -d '+10 days' +%d/%m/%Y)

  pk_times=() pkrows_times=() floor_times=() bfloor_times=() copy_times=() bcopy_times=() zlib_times=() curl_times=()
  run_pk() { # [rows]: the copies with one insert per row
    cp -p "$d/pristine.fdb" "$central"
    local t0 t1 batch=${1:-}
    t0=$(now)
    if ! as_fb env CORVANA_SENHA=corvana ${batch:+CORVANA_BATCH=rows} "$corvana" --ini "$ini" --usuario admin prepare-kit --empresa 1 \
        --vendedor 10 --regiao 1 --kit 1 --vencto "$vencto" --faixas-nf "$nf" --faixas-pedido "$ped" \
        --log "$d" >"$d/pk.out" 2>"$d/pk.err"; then
      echo "erro: prepare-kit falhou (escala $n):" >&2; cat "$d/pk.err" >&2; exit 1
    fi
    t1=$(now)
    if [ -n "$batch" ]; then pkrows_times+=("$(elapsed "$t0" "$t1")"); else pk_times+=("$(elapsed "$t0" "$t1")"); fi
  }
  run_floor() { # [blocks]
    rm -f "$d/floor/floor.FDB" "$d/floor/floor.Zip"
    local t0 t1 t2 out
    t0=$(now)
    out=$(as_fb "$bench" floor "$servidor:$central" "$d/ERP/Transfer/DATATRANSFERVAZIO.FDB" \
          "$d/floor/floor.FDB" "$d/floor/floor.Zip" 1 10 1 ${1:-})
    t1=$(now)
    curl -s -S -T "$d/floor/floor.Zip" --user corvana:corvana "ftp://127.0.0.1:$port/s$n/floor.Zip"
    t2=$(now)
    if [ -n "${1:-}" ]; then
      bfloor_times+=("$(elapsed "$t0" "$t2")")
      bcopy_times+=("$(echo "$out" | field copia_s)")
    else
      floor_times+=("$(elapsed "$t0" "$t2")")
      copy_times+=("$(echo "$out" | field copia_s)")
      zlib_times+=("$(echo "$out" | field zlib_s)")
      curl_times+=("$(elapsed "$t1" "$t2")")
    fi
  }
  for r in $(seq "$runs"); do
    if [ $((r % 2)) = 1 ]; then run_pk; run_floor blocks; run_pk rows; run_floor
    else run_floor; run_pk rows; run_floor blocks; run_pk; fi
  done

  # Both copies wrote the same rows: the kit's package unpacked against the floor's database.
  "$corvana" unpack "$d/ERP/Transfer/Kit1/RemessaCentral/DATATRANSFER.Zip" "$d/check" >/dev/null
  "$bench" count "$d/check/DATATRANSFER.FDB" >"$d/rows.kit"
  as_fb "$bench" count "localhost:$d/floor/floor.FDB" >"$d/rows.floor"
  if ! cmp -s "$d/rows.kit" "$d/rows.floor"; then
    echo "erro: o piso não copiou as mesmas linhas (kit | piso):" >&2
    paste "$d/rows.kit" "$d/rows.floor" >&2
    exit 1
  fi
  customers[$n]=$(sed -n 's/^CAD_PESSOA=//p' "$d/rows.kit")
  echo "escala $n: $(paste -sd' ' "$d/rows.kit")"
  pk_med[$n]=$(printf '%s\n' "${pk_times[@]}" | median)
  pkrows_med[$n]=$(printf '%s\n' "${pkrows_times[@]}" | median)
  floor_med[$n]=$(printf '%s\n' "${floor_times[@]}" | median)
  bfloor_med[$n]=$(printf '%s\n' "${bfloor_times[@]}" | median)
  copy_med[$n]=$(printf '%s\n' "${copy_times[@]}" | median)
  bcopy_med[$n]=$(printf '%s\n' "${bcopy_times[@]}" | median)
  zlib_med[$n]=$(printf '%s\n' "${zlib_times[@]}" | median)
  curl_med[$n]=$(printf '%s\n' "${curl_times[@]}" | median)
  echo "  prepare-kit:           ${pk_times[*]}"
  echo "  prepare-kit por linha: ${pkrows_times[*]}"
  echo "  piso em blocos:        ${bfloor_times[*]}"
  echo "  piso por linha:        ${floor_times[*]}"
done

# Text blobs through the server: the region's person notes read through the blob API and inline.
last=${scales[-1]}
api=() inl=() count=
for _ in $(seq "$runs"); do
  out=$(as_fb "$bench" blobs "$servidor:$work/s$last/ERP/DADOS/CORVANA.FDB" 1)
  count=$(echo "$out" | field blobs)
  api+=("$(echo "$out" | field api_s)")
  inl+=("$(echo "$out" | field inline_s)")
done
api_m=$(printf '%s\n' "${api[@]}" | median)
inl_m=$(printf '%s\n' "${inl[@]}" | median)

echo
echo "medianas de $runs execuções; bancos por $servidor: (atraso de ${delay} us em cada sentido), pausas 0; carga: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-7s %-8s %12s %12s %12s %12s %9s %9s\n' escala pessoas prepare-kit pk-por-linha piso-blocos piso-linha pk/blocos pk/linha
for n in "${scales[@]}"; do
  printf '%-7s %-8s %11ss %11ss %11ss %11ss %8.2fx %8.2fx\n' "$n" "${customers[$n]}" "${pk_med[$n]}" "${pkrows_med[$n]}" \
    "${bfloor_med[$n]}" "${floor_med[$n]}" \
    "$(awk -v a="${pk_med[$n]}" -v b="${bfloor_med[$n]}" 'BEGIN{print a / b}')" \
    "$(awk -v a="${pk_med[$n]}" -v b="${pkrows_med[$n]}" 'BEGIN{print a / b}')"
  echo "        cópias: piso em blocos ${bcopy_med[$n]} s, piso por linha ${copy_med[$n]} s; zlib ${zlib_med[$n]} s, curl ${curl_med[$n]} s"
done
if [ ${#scales[@]} -ge 2 ]; then
  a=${scales[0]} b=${scales[-1]}
  awk -v ca="${customers[$a]}" -v cb="${customers[$b]}" -v pa="${pk_med[$a]}" -v pb="${pk_med[$b]}" \
      -v fa="${bfloor_med[$a]}" -v fb="${bfloor_med[$b]}" -v ra="${pkrows_med[$a]}" -v rb="${pkrows_med[$b]}" 'BEGIN{
    printf "linearidade (escala %s -> %s): pessoas %.2fx, prepare-kit %.2fx, piso em blocos %.2fx, prepare-kit por linha %.2fx\n", "'"$a"'", "'"$b"'", cb / ca, pb / pa, fb / fa, rb / ra
    printf "por 1.000 pessoas: prepare-kit %.2f s -> %.2f s, piso em blocos %.2f s -> %.2f s\n", 1000 * pa / ca, 1000 * pb / cb, 1000 * fa / ca, 1000 * fb / cb }'
fi
awk -v n="$count" -v a="$api_m" -v i="$inl_m" 'BEGIN{
  printf "textos (blob) das pessoas da região, escala '"$last"': %d blobs; API de blob %.3f s (%.0f us por blob), em linha %.3f s\n", n, a, 1e6 * a / n, i }'
