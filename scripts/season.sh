#!/usr/bin/env bash
# A season of the head office: N kits x M trips x D days driven through the real programs (corvana,
# corvana-kitsim, AtualizacaoDiaria, corvana-erp) on a demo with a real FTP server, with faults mixed in
# by the seed. At the end it checks and prints the invariants; exit status 0 only when every one holds.
#
#   scripts/season.sh [--kits N] [--trips M] [--days D] [--seed S] [--faults F] [--docs-per-day N]
#                     [--dir DIR] [--demo DIR] [--build DIR] [--port P] [--server HOST]
#                     [--inject duplicate|stranded|expense]
#
#   --dir DIR      working folder (default ./season): a new demo in DIR/demo, the kits in DIR/kits
#   --demo DIR     use the existing demo in DIR (built by corvana-erp demo) instead of a new one
#   --server HOST  the central and transfer databases through the Firebird server on HOST (localhost)
#                  instead of the embedded engine; DIR and the demo are opened to the server's user
#   --faults F     faults mixed in by the seed (default 2): a damaged package, a package sent twice,
#                  a late file reprocessed, a killed daily update run again
#   --inject KIND  after the season, spoil the central database on purpose (a duplicate document, a block
#                  left lent to a closed trip, or an expense changed after its trip's report was printed)
#                  to see the checks fail
set -uo pipefail

kits=3 trips=2 days=3 seed=1 faults=2 docs=6 dir=season demo_dir= build= port= inject= server=
while [ $# -gt 0 ]; do
  case "$1" in
    --kits) kits=$2; shift 2 ;;
    --trips) trips=$2; shift 2 ;;
    --days) days=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --faults) faults=$2; shift 2 ;;
    --docs-per-day) docs=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --demo) demo_dir=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --inject) inject=$2; shift 2 ;;
    --server) server=$2; shift 2 ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    *) echo "season: opção desconhecida: $1" >&2; exit 2 ;;
  esac
done
for n in "$kits" "$trips" "$days" "$seed" "$faults" "$docs"; do
  case "$n" in ''|*[!0-9]*) echo "season: número inválido: $n" >&2; exit 2 ;; esac
done
[ "$kits" -ge 1 ] && [ "$kits" -le 90 ] && [ "$trips" -ge 1 ] && [ "$days" -ge 1 ] ||
  { echo "season: --kits 1 a 90, --trips e --days 1 ou mais" >&2; exit 2; }
case "$server" in *[!A-Za-z0-9.-]*) echo "season: --server: nome de máquina inválido: $server" >&2; exit 2 ;; esac
case "$inject" in ''|duplicate|stranded|expense) ;; *) echo "season: --inject duplicate|stranded|expense" >&2; exit 2 ;; esac

root=$(cd "$(dirname "$0")/.." && pwd)
build=${build:-$root/build}
build=$(cd "$build" && pwd) || exit 2
corvana_exe=$build/programs/corvana/corvana
kitsim_exe=$build/kitsim/corvana-kitsim
erp_exe=$build/programs/corvana-erp/corvana-erp
for p in "$corvana_exe" "$kitsim_exe" "$erp_exe" "$build/programs/corvana/AtualizacaoDiaria"; do
  [ -x "$p" ] || { echo "season: falta $p (compile antes)" >&2; exit 2; }
done
command -v isql-fb >/dev/null || { echo "season: falta isql-fb" >&2; exit 2; }

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
log=$dir/season.log
: >"$log"
say() { echo "$*" | tee -a "$log"; }
run() { echo "+ $*" >>"$log"; "$@" >>"$log" 2>&1; }

# The demo: blocks of 500 numbers, 4 per scale unit and model; each kit takes 2 per model at a time.
if [ -z "$demo_dir" ]; then
  demo_dir=$dir/demo
  if [ ! -f "$demo_dir/CorvanaCentral.INI" ]; then
    scale=$(( (kits * 2 + 3) / 4 + 1 ))
    port=${port:-$(( 20000 + (seed * 7919 + $$) % 20000 ))}
    run "$erp_exe" demo "$demo_dir" --ftp-port "$port" --scale "$scale" || { say "season: demo não criado"; exit 1; }
  fi
fi
demo_dir=$(cd "$demo_dir" && pwd)
ini=$demo_dir/CorvanaCentral.INI
central=$demo_dir/ERP/DADOS/CORVANA.FDB
hostftp=$(sed -n 's/^hostftp *= *//Ip' "$ini" | head -n1 | tr -d '\r')
port=${hostftp##*:}
ftp_user=$(sed -n 's/^usuarioftp *= *//Ip' "$ini" | head -n1 | tr -d '\r')
ftp_pass=$(sed -n 's/^senhaftp *= *//Ip' "$ini" | head -n1 | tr -d '\r')
if [ -n "$server" ]; then
  # The server runs as its own user: it must read and write the demo's databases, and those the programs
  # copy or receive later.
  umask 000
  chmod -R a+rwX "$dir" "$demo_dir"
  db_ini=$(sed -n 's/^nomearquivo *= *//Ip' "$ini" | head -n1 | tr -d '\r')
  for f in "$ini" "$db_ini"; do sed -i "s/^servidor *=[^\r]*/servidor=$server/I" "$f"; done
  central=$server:$central
fi

# The FTP server of the demo, unless one already listens on its port.
ftp_pid=
cleanup() { [ -n "$ftp_pid" ] && kill "$ftp_pid" 2>/dev/null; }
trap cleanup EXIT
if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  /usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$port" -d "$demo_dir/ftp" -w -u "$ftp_user" -P "$ftp_pass" \
    >"$dir/ftp.log" 2>&1 &
  ftp_pid=$!
  for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
fi

export CORVANA_SENHA=corvana
corvana() { "$corvana_exe" --ini "$ini" --usuario admin "$@"; }
kitsim() { local k=$1; shift; "$kitsim_exe" --settings "$ini" --kit "$k" --dir "$dir/kits/kit$k" "$@"; }
sql() { # sql DATABASE STATEMENT -> the values of the first row, one per line
  printf 'set heading off;\n%s;\n' "$2" | isql-fb -q -u SYSDBA -p plumbtide "$1" 2>>"$log" | tr -s ' \n' '\n\n' | sed '/^$/d'
}

# Faults mixed in by the seed: kind, trip, day, kit.
rand_state=$(( seed * 2654435761 % 4294967296 + 1 ))
# (sets r; called in the shell itself, not in a command substitution, so that the state moves on)
rand() { rand_state=$(( (rand_state * 1103515245 + 12345) % 2147483648 )); r=$(( (rand_state / 65536) % $1 )); }
kinds=(damaged twice late killed)
declare -A fault
fault_list=()
for i in $(seq 0 $(( faults - 1 ))); do
  kind=${kinds[$(( (i + seed) % 4 ))]}
  rand "$trips"; t=$(( r + 1 )); rand "$days"; d=$(( r + 1 )); rand "$kits"; k=$(( r + 2 ))
  fault["$t/$d/$k"]="${fault["$t/$d/$k"]:-} $kind"
  fault_list+=("$kind (viagem $t da temporada, dia $d, kit $k)")
done
declare -A faulty_trip # central trip keys with a fault injected

kit_sql=(
  "documentos|select count(*) from mov_nf_comercio where nr_nota_fiscal > 0|select count(*) from mov_nf_comercio where id_atualiza_kit = :T and id_modelo_doc in (83, 87)"
  "itens|select count(*) from mov_nf_comercio_item i join mov_nf_comercio d on d.id_nf_comercio = i.id_nf_comercio where d.nr_nota_fiscal > 0|select count(*) from mov_nf_comercio_item i join mov_nf_comercio d on d.id_nf_comercio = i.id_nf_comercio where d.id_atualiza_kit = :T and d.id_modelo_doc in (83, 87)"
  "financeiro|select count(*) from mov_financeiro where id_atualiza_kit = :T|select count(*) from mov_financeiro where id_atualiza_kit = :T"
  "despesas|select count(*) from mov_financeiro where id_nf_comercio is null and id_tp_mov_financ in (1, 3, 5) and id_atualiza_kit = :T|select count(*) from mov_financeiro where id_nf_comercio is null and id_tp_mov_financ in (1, 3, 5) and id_atualiza_kit = :T"
  "ocorrencias|select count(*) from mov_ocorrencia o where o.id_atualiza_kit = :T and exists (select 1 from mov_ocorrencia_motivo m where m.id_ocorrencia = o.id_ocorrencia)|select count(*) from mov_ocorrencia where id_atualiza_kit = :T"
  "motivos|select count(*) from mov_ocorrencia_motivo b join mov_ocorrencia o on o.id_ocorrencia = b.id_ocorrencia where o.id_atualiza_kit = :T|select count(*) from mov_ocorrencia_motivo b join mov_ocorrencia o on o.id_ocorrencia = b.id_ocorrencia where o.id_atualiza_kit = :T"
  "comunicacao|select count(*) from sis_comunicacao where id_atualiza_kit = :T and id_central is null|select count(*) from sis_comunicacao s join mov_atualiza_kit a on a.id_atualiza_kit = s.id_atualiza_kit join sis_usuario u on u.id_usuario = s.id_remetente and u.id_pessoa = a.id_vendedor where s.id_atualiza_kit = :T"
  "log|select count(*) from mov_log_controle l join mov_nf_comercio d on d.id_nf_comercio = l.id_log_registro where d.nr_nota_fiscal > 0|select count(*) from mov_log_controle l join mov_nf_comercio d on d.id_nf_comercio = l.id_log_registro where d.id_atualiza_kit = :T and d.id_modelo_doc in (83, 87)"
)
counts_file=$dir/kit-counts.txt
: >"$counts_file"
rm -rf "$dir/relatorios"

free_ranges() { # free_ranges NF|Pedido -> the two free blocks of lowest numbers, "a,b"
  corvana free-ranges --empresa 1 2>>"$log" | awk -F'\t' -v t="$1" '$1 == t { print $4 "\t" $2 }' |
    sort -n | head -n2 | cut -f2 | paste -sd,
}

started=$(date +%s)
failures=0
# The indexes the program creates on the office's database when it starts (the command line does not).
run corvana db-check --apply || { say "FALHOU: índices do banco central (corvana db-check --apply)"; failures=$((failures + 1)); }
imported_days=0
import_ns=0 # time of the evenings' unattended daily updates
say "Temporada: $kits kits x $trips viagens x $days dias, semente $seed, $faults falha(s) injetada(s); demo $demo_dir"
for f in "${fault_list[@]}"; do say "  falha: $f"; done

declare -A trip_of start_of
for t in $(seq 1 "$trips"); do
  # The trip's selling days lie in the past, one trip after the other.
  offset=$(( (trips - t + 1) * (days + 2) ))
  start_date=$(date -d "-$offset days" +%d/%m/%Y)
  say "== viagem $t da temporada: saída em $start_date"
  for k in $(seq 2 $(( kits + 1 ))); do
    vendedor=$(( k % 2 == 0 ? 10 : 11 ))
    nf=$(free_ranges NF); ped=$(free_ranges Pedido)
    out=$(corvana prepare-kit --empresa 1 --vendedor "$vendedor" --regiao 1 --kit "$k" --vencto "$(date -d '+10 days' +%d/%m/%Y)" \
      --faixas-nf "$nf" --faixas-pedido "$ped" --log "$dir" 2>&1)
    rc=$?; echo "$out" >>"$log"
    v=$(echo "$out" | sed -n 's/^viagem=//p')
    if [ $rc -ne 0 ] || [ -z "$v" ]; then say "FALHOU: atualização inicial do kit $k (viagem $t)"; failures=$((failures + 1)); continue; fi
    trip_of["$t/$k"]=$v; start_of[$v]=$start_date
    run "$erp_exe" ship-trip "$central" --viagem "$v"
    run kitsim "$k" receive --start "$start_date 07:00:00" || { say "FALHOU: kit $k não recebeu a remessa inicial"; failures=$((failures + 1)); }
  done
  for d in $(seq 1 "$days"); do
    killed=
    for k in $(seq 2 $(( kits + 1 ))); do
      [ -n "${trip_of["$t/$k"]:-}" ] || continue
      run kitsim "$k" receive
      run kitsim "$k" sell --days 1 --docs-per-day "$docs" --seed $(( seed * 1000 + k * 10 + t ))
      run kitsim "$k" send-daily
      for kind in ${fault["$t/$d/$k"]:-}; do
        faulty_trip[${trip_of["$t/$k"]}]=1
        case $kind in
          damaged) run kitsim "$k" corrupt truncated --name "Danificado_${t}_${d}.Zip" ;;
          twice) run kitsim "$k" send-daily --name "Repetido_${t}_${d}.Zip" ;;
          killed) killed="$killed $k" ;;
        esac
      done
    done
    for k in $killed; do # a daily update killed in the middle of its run, then run again below: the
      # kit's own, and the evening's with two kits side by side (each with the receive program it started,
      # as a machine that goes down takes both)
      setsid "$corvana_exe" --ini "$ini" --usuario admin daily-update --kit "$k" --tipo 1 >>"$log" 2>&1 &
      pid=$!; sleep 2; kill -KILL -- -"$pid" 2>/dev/null; wait "$pid" 2>/dev/null
      say "  falha: atualização diária do kit $k interrompida (SIGKILL)"
      # (killed as soon as its first kit is printed: the next kits are then in the middle of theirs)
      setsid "$corvana_exe" --ini "$ini" --usuario admin daily-update --todos --tipo 0 --vencto +10 >"$dir/morto.out" 2>&1 &
      pid=$!
      for _ in $(seq 1 3000); do grep -q "^== Kit" "$dir/morto.out" && break; kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
      kill -KILL -- -"$pid" 2>/dev/null; wait "$pid" 2>/dev/null
      cat "$dir/morto.out" >>"$log"
      say "  falha: atualização diária da noite (--todos) interrompida (SIGKILL)"
    done
    t0=$(date +%s%N)
    run corvana daily-update --todos --tipo 0 --vencto +10
    evening_rc=$?
    import_ns=$(( import_ns + $(date +%s%N) - t0 ))
    if [ $evening_rc -ne 0 ]; then
      expected=
      for k in $(seq 2 $(( kits + 1 ))); do
        case " ${fault["$t/$d/$k"]:-} " in *" damaged "*) expected=1 ;; esac
      done
      if [ -z "$expected" ]; then say "FALHOU: atualização diária da noite (viagem $t, dia $d)"; failures=$((failures + 1)); fi
    fi
    imported_days=$((imported_days + 1))
    # The office discards a damaged package once the kit's next one came in sound (the board counts the
    # files left in "erros" as a problem).
    for k in $(seq 2 $(( kits + 1 ))); do
      case " ${fault["$t/$d/$k"]:-} " in *" damaged "*)
        mkdir -p "$dir/descartados"
        mv "$demo_dir"/ERP/Transfer/Kit"$k"/AtualizacaoVendedor/erros/* "$dir/descartados/" 2>/dev/null ;;
      esac
    done
    for k in $(seq 2 $(( kits + 1 ))); do
      case " ${fault["$t/$d/$k"]:-} " in *" late "*)
        # A file taken in days ago is found again and reprocessed by hand.
        late=$(ls -t "$demo_dir"/ERP/Transfer/Kit"$k"/AtualizacaoVendedor/lidos/*.FDB 2>/dev/null | tail -n1)
        if [ -n "$late" ]; then
          cp "$late" "$dir/atrasado_${t}_${d}_${k}.FDB"
          run corvana reprocess "$dir/atrasado_${t}_${d}_${k}.FDB" || { say "FALHOU: reprocessar $late"; failures=$((failures + 1)); }
        fi ;;
      esac
    done
  done
  # End of the trip: the kits close and send their final remittance; the office closes the trips.
  for k in $(seq 2 $(( kits + 1 ))); do
    v=${trip_of["$t/$k"]:-}; [ -n "$v" ] || continue
    run kitsim "$k" receive
    run kitsim "$k" close --at "$(date -d "$(date -d "-$offset days" +%F) + $((days - 1)) days" +%d/%m/%Y) 20:00:00"
    for entry in "${kit_sql[@]}"; do
      IFS='|' read -r name kq _ <<<"$entry"
      echo "$v $name $(sql "$dir/kits/kit$k/DATATRANSFER.FDB" "${kq//:T/$v}")" >>"$counts_file"
    done
    run kitsim "$k" send-final || { say "FALHOU: remessa final do kit $k"; failures=$((failures + 1)); }
  done
  run corvana daily-update --todos --tipo 1 || { say "FALHOU: atualização das remessas finais (viagem $t)"; failures=$((failures + 1)); }
  for k in $(seq 2 $(( kits + 1 ))); do
    v=${trip_of["$t/$k"]:-}; [ -n "$v" ] || continue
    run "$erp_exe" return-trip "$central" --viagem "$v" || { say "FALHOU: nota de retorno da viagem $v"; failures=$((failures + 1)); }
  done
  # Between trips the office invoices the orders and prints the reports.
  run "$erp_exe" approve-orders "$central" --ate "$(date +%d/%m/%Y)"
  mkdir -p "$dir/relatorios"
  for k in $(seq 2 $(( kits + 1 ))); do
    v=${trip_of["$t/$k"]:-}; [ -n "$v" ] || continue
    today=$(date +%d/%m/%Y)
    if run corvana trip-report --viagem "$v" --de "$start_date" --ate "$today" --pdf "$dir/relatorios/viagem-$v.pdf"; then
      echo "$v $start_date $today" >>"$dir/relatorios/periodos.txt"
    else
      say "FALHOU: relatório da viagem $v"; failures=$((failures + 1))
    fi
  done
  # The period printed is kept with the report: the checks read it back, so that a season running past
  # midnight checks the days it printed.
  commission_end=$(date -d "-$(( offset - days + 1 )) days" +%d/%m/%Y)
  for vendedor in 10 11; do
    if run corvana commission-report --vendedor "$vendedor" --de "$start_date" --ate "$commission_end" \
      --pdf "$dir/relatorios/comissao-$vendedor-$t.pdf"; then
      echo "comissao-$vendedor-$t $start_date $commission_end" >>"$dir/relatorios/periodos-comissao.txt"
    else
      say "FALHOU: relatório de comissão do vendedor $vendedor (viagem $t)"; failures=$((failures + 1))
    fi
  done
done

case "$inject" in
  duplicate)
    sql "$central" "insert into mov_nf_comercio (id_nf_comercio, id_empresa, nr_nota_fiscal, ds_serie_nf, id_st_nf, dt_emissao, id_nat_operacao, id_modelo_doc, id_vendedor, id_atualiza_kit) select first 1 (select max(id_nf_comercio) + 1 from mov_nf_comercio), id_empresa, nr_nota_fiscal, ds_serie_nf, id_st_nf, dt_emissao, id_nat_operacao, id_modelo_doc, id_vendedor, id_atualiza_kit from mov_nf_comercio where id_modelo_doc = 83 order by id_nf_comercio; commit" >/dev/null
    say "injetado: um documento em dobro no banco central" ;;
  expense)
    sql "$central" "update mov_financeiro set vl_baixa = vl_baixa + 10 where id_financeiro = (select min(id_financeiro) from mov_financeiro where id_tp_mov_financ = 3 and id_atualiza_kit is not null); commit" >/dev/null
    say "injetado: uma despesa de viagem alterada depois de impresso o relatório" ;;
  stranded)
    sql "$central" "update mov_numera_kit set no_kit = 2, id_atualiza_kit = (select min(id_atualiza_kit) from mov_atualiza_kit), dh_atualiza_inicial = current_timestamp, dh_atualiza_final = null where id_numera_kit = (select max(id_numera_kit) from mov_numera_kit where no_kit is null); commit" >/dev/null
    say "injetado: uma faixa emprestada a uma viagem fechada" ;;
esac

# ---------------------------------------------------------------------------------------- invariants
elapsed=$(( $(date +%s) - started ))
say ""
say "== Invariantes"
ok=0 bad=0
check() { if [ "$1" = 0 ]; then say "OK      $2"; ok=$((ok + 1)); else say "FALHOU  $2"; bad=$((bad + 1)); fi; }

check "$failures" "os programas terminaram como esperado em cada passo ($failures falha(s))"

# 1. Every kit record in the central database exactly once, trip by trip and table by table.
mismatch=0 detail=
while read -r v name n; do
  for entry in "${kit_sql[@]}"; do
    IFS='|' read -r ename _ cq <<<"$entry"
    [ "$ename" = "$name" ] || continue
    c=$(sql "$central" "${cq//:T/$v}")
    if [ "$c" != "$n" ]; then mismatch=$((mismatch + 1)); detail="$detail viagem $v $name: kit $n central $c;"; fi
  done
done <"$counts_file"
dups=$(sql "$central" "select count(*) from (select id_atualiza_kit, id_modelo_doc, ds_serie_nf, nr_nota_fiscal from mov_nf_comercio where id_modelo_doc in (83, 87) and id_atualiza_kit is not null group by 1, 2, 3, 4 having count(*) > 1)")
trips_checked=$(cut -d' ' -f1 "$counts_file" | sort -u | wc -l)
check $(( mismatch + dups )) "cada registro dos kits está uma vez no banco central ($trips_checked viagens, ${#kit_sql[@]} tabelas cada; documentos em dobro: $dups)${detail:+ -$detail}"

# 2. No shortfall in any trip's notes but where a fault was injected.
short=0 shortlist=
for v in $(cut -d' ' -f1 "$counts_file" | sort -un); do
  n=$(sql "$central" "select count(*) from mov_atualiza_kit where id_atualiza_kit = $v and tx_fechamento containing 'Erro: Qtd'")
  if [ "$n" != 0 ] && [ -z "${faulty_trip[$v]:-}" ]; then short=$((short + 1)); shortlist="$shortlist $v"; fi
done
check "$short" "nenhuma falta nas notas de fechamento fora das falhas injetadas${shortlist:+ (viagens:$shortlist)}"

# 3. The numbering: no finding of check-numbering, every number used on a document in exactly one block.
corvana check-numbering >>"$log" 2>&1; numbering=$?
check "$numbering" "corvana check-numbering sem achados"
# (the orders' numbering is the issuing company's; its twin for new customers numbers from it too)
outside=$(sql "$central" "select count(*) from mov_nf_comercio d where d.id_modelo_doc in (83, 87) and d.id_atualiza_kit is not null and (select count(*) from mov_numera_kit b where b.id_modelo_doc = d.id_modelo_doc and b.ds_serie_nf = d.ds_serie_nf and d.nr_nota_fiscal between b.no_primeiro_num and b.no_ultimo_num) <> 1")
check "$outside" "cada número usado está em exatamente uma faixa ($outside fora disso)"

# 4. The printed totals: the commission report's sales equal the sum in the database.
total_bad=0
if command -v pdftotext >/dev/null; then
  for pdf in "$dir"/relatorios/comissao-*.pdf; do
    [ -f "$pdf" ] || continue
    printed=$(pdftotext -layout "$pdf" - 2>/dev/null | sed -n 's/.*Total das Vendas *\([-0-9.,]*\).*/\1/p' | head -n1 | tr -d '.' | tr ',' '.')
    base=$(basename "$pdf" .pdf); vend=$(echo "$base" | cut -d- -f2)
    read -r _ de ate < <(grep "^$base " "$dir/relatorios/periodos-comissao.txt")
    de=$(echo "$de" | awk -F/ '{print $3"-"$2"-"$1}'); ate=$(echo "$ate" | awk -F/ '{print $3"-"$2"-"$1}')
    sum=$(sql "$central" "select cast(coalesce(sum(mc.vl_total_nf), 0) as numeric(18,2)) from mov_nf_comercio mc join tab_parametro par on par.id_parametro = 1 where mc.id_vendedor = $vend and mc.id_st_nf in (3, 5) and mc.dt_emissao between '$de' and '$ate' and mc.id_nat_operacao in (par.id_nat_operacao_nf_vendedor, par.id_nat_operacao_fora, par.id_nat_operacao_bonificacao, par.id_nat_operacao_pedido_nfe, par.id_nat_operacao_pedido_vendedor)")
    [ "${printed:-x}" = "$sum" ] || { total_bad=$((total_bad + 1)); say "  $base: impresso ${printed:-?}, banco $sum"; }
  done
fi
check "$total_bad" "os totais de vendas dos relatórios de comissão são a soma do banco"

# 5. The trip reports' totals: each section's count and value, the receipts' seller boletos and the sums
# by form of payment, against the same sums read from the database for the trip and the printed period.
trip_bad=0 trips_read=0
if command -v pdftotext >/dev/null && [ -f "$dir/relatorios/periodos.txt" ]; then
  iso() { echo "$1" | awk -F/ '{ print $3 "-" $2 "-" $1 }'; }
  while read -r v de ate; do
    pdf=$dir/relatorios/viagem-$v.pdf
    [ -f "$pdf" ] || continue
    trips_read=$((trips_read + 1))
    # The printed figures, a line per section: "section count value" ("-" where the report prints none).
    printed=$(pdftotext -layout "$pdf" - 2>/dev/null | awk '
      function num(s) { gsub(/\./, "", s); sub(/,/, ".", s); return s }
      /NOTAS EMITIDAS/ { sec = "notas" } /PEDIDOS EMITIDOS/ { sec = "pedidos" }
      /RESUMO DAS VENDAS POR FORMA DE PAGTO/ { sec = "formas-vendas" } /Recebimentos das Vendas/ { sec = "recebimentos" }
      /Despesas de Viagem/ { sec = "despesas" } /Resumo das Despesas por Forma/ { sec = "formas-despesas" }
      /CLIENTES NOVOS/ { sec = "clientes" } /OCORRÊNCIAS REGISTRADAS/ { sec = "ocorrencias" }
      /RESUMO DAS OPERAÇÕES POR PRODUTO/ { sec = "" }
      /Qtde Total:/ {
        q = $0; sub(/.*Qtde Total: */, "", q); sub(/ .*/, "", q)
        val = "-"; if ($0 ~ /Valor Total:/) { val = $0; sub(/.*Valor Total: */, "", val); sub(/ .*/, "", val); val = num(val) }
        print sec, q, val
        if ($0 ~ /Boletos Emitidos pelo Vendedor:/) { b = $0; sub(/.*Vendedor: */, "", b); sub(/ .*/, "", b); print "boletos", b, "-" }
        next
      }
      sec ~ /^formas-/ && /[0-9],[0-9][0-9] *$/ { soma[sec] += num($NF) }
      END { printf "formas-vendas - %.2f\nformas-despesas - %.2f\n", soma["formas-vendas"], soma["formas-despesas"] }')
    per="between '$(iso "$de")' and '$(iso "$ate")'"
    notas="from mov_nf_comercio mc join tab_nat_operacao n on n.id_nat_operacao = mc.id_nat_operacao where mc.id_atualiza_kit = $v and mc.dt_emissao $per and n.id_modelo_doc_fiscal is not null and mc.id_nat_operacao in (par.id_nat_operacao_fora, par.id_nat_operacao_nf_vendedor)"
    pedidos="from mov_nf_comercio mc join tab_nat_operacao n on n.id_nat_operacao = mc.id_nat_operacao where mc.id_atualiza_kit = $v and mc.dt_emissao $per and n.id_modelo_doc_fiscal is null and mc.id_nat_operacao in (par.id_nat_operacao_pedido_vendedor, par.id_nat_operacao_pedido_nfe)"
    receb="from mov_financeiro f where f.id_atualiza_kit = $v and f.id_tp_mov_financ = 2 and f.id_nf_comercio is not null and f.dt_emissao $per"
    desp="from mov_financeiro f where f.id_atualiza_kit = $v and f.id_tp_mov_financ = 3 and f.dt_emissao $per"
    money() { echo "cast(coalesce(sum($1), 0) as numeric(18,2))"; }
    # (a cancelled document is listed and counted, its value not summed)
    base=$(sql "$central" "select (select count(*) $notas), (select $(money mc.vl_total_nf) $notas and mc.id_st_nf <> 4),
      (select count(*) $pedidos), (select $(money mc.vl_total_nf) $pedidos and mc.id_st_nf <> 4),
      (select $(money mc.vl_total_nf) from mov_nf_comercio mc where mc.id_atualiza_kit = $v and mc.id_st_nf = 3 and mc.dt_emissao $per),
      (select count(*) $receb), (select $(money f.vl_baixa) $receb), (select count(*) $receb and f.id_tp_pagto = -2 and f.id_tp_cobranca = -1),
      (select count(*) $desp), (select $(money f.vl_baixa) $desp),
      (select count(*) from cad_pessoa p where p.id_atualiza_kit = $v),
      (select count(*) from mov_ocorrencia_motivo b join mov_ocorrencia o on o.id_ocorrencia = b.id_ocorrencia where o.id_atualiza_kit = $v and o.dt_registro $per)
      from tab_parametro par where par.id_parametro = 1" | paste -sd' ')
    read -r nq nv pq pv fv rq rv bq dq dv cq oq <<<"$base"
    expected=$(printf '%s\n' "notas $nq $nv" "pedidos $pq $pv" "formas-vendas - $fv" "recebimentos $rq $rv" "boletos $bq -" \
      "despesas $dq $dv" "formas-despesas - $dv" "clientes $cq -" "ocorrencias $oq -")
    diffs=$(diff <(echo "$printed" | sort) <(echo "$expected" | sort) | sed -n 's/^</impresso/p; s/^>/banco/p' | paste -sd';')
    if [ -z "$oq" ] || [ -n "$diffs" ]; then
      trip_bad=$((trip_bad + 1))
      say "  viagem $v: ${diffs:-o banco não respondeu}"
    fi
  done <"$dir/relatorios/periodos.txt"
fi
check "$trip_bad" "os totais dos relatórios de viagem são as somas do banco ($trips_read relatórios: documentos, formas de pagamento, recebimentos, boletos do vendedor, despesas, clientes novos, ocorrências)"

# 6. The board: every kit "OK".
corvana status >>"$log" 2>&1; board=$?
check "$board" "corvana status: todos os kits OK"

documents=$(sql "$central" "select count(*) from mov_nf_comercio where id_modelo_doc in (83, 87) and id_atualiza_kit is not null")
say ""
say "Temporada em ${elapsed}s: $documents documentos importados em $imported_days noites; $(awk -v e="$elapsed" -v d="$documents" 'BEGIN { if (d > 0) printf "%.1f ms", e * 1000 / d; else print "-" }') por documento (tudo incluído)"
say "Atualizações diárias das noites: $(awk -v n="$import_ns" 'BEGIN { printf "%.1f", n / 1e9 }')s, $(awk -v n="$import_ns" -v d="$documents" 'BEGIN { if (d > 0) printf "%.1f ms", n / 1e6 / d; else print "-" }') por documento"
say "Invariantes: $ok OK, $bad FALHOU (registro: $log)"
[ "$bad" -eq 0 ]
