#!/usr/bin/env bash
# The daily jobs as the central database ages: a demo head office with 30 kits on the road, measured young
# and again after its history has grown to 10x and to 50x that of 30 kits (bench_aging grow: closed trips
# with their blocks, documents, items, movements, occurrences, reasons and messages, written with EXECUTE
# BLOCK, keys from the generators, index statistics recomputed), through the local Firebird server
# ("localhost:", as in an office) with the program's indexes in place (`corvana db-check --apply`). On each
# size, in one run, side by side:
#   - the import of a 1,000-document file (`daily-update --kit K --tipo 1`): its documents and the rest of
#     the file (occurrences, messages, expenses and the check) apart, from the program's progress lines;
#   - `daily-update --todos --tipo 0` for the 30 kits, each with one daily file of D documents, as it runs
#     by default (two kits side by side): the time per kit (the whole run / kits) and each kit's phases
#     (receive, documents, the rest, the daily package back, from its lines' own times); the import of a
#     daily-size file is the median of its documents and its rest over the 30 kits;
#   - the daily package of kit 2 (bench_daily_package package) against its batched floor (the same rows
#     and only the columns the package filled, many rows per execute, one transaction);
#   - prepare-kit of a new kit (median of 3; each trial's trip removed again and its blocks freed);
#   - the kits' board (bench_aging board) against the floor that reads what the board reads, over the open
#     trips as the first size left them (the documents later sizes import into them set aside for it),
#     and the database pages one board fetches (the server's own counter: what the seconds of a shared
#     machine blur, whether the board's work grows with the history).
# Then every job's ratio to the young database, the pages of the central database each job fetched (the
# server's counter, around the job: whether its work grows with the history, which the seconds of a shared
# machine blur), and the 500-kit projection of `--todos`.
#
#   bench/bench_aging.sh                 (as root: the programs run as `firebird`, the server's user)
#
# Environment: CORVANA_BUILD_DIR (default build-release; an absolute folder as given, a relative one from
# the checkout), CORVANA_BENCH_SIZES (history sizes, default "0 10 50"; each after the one before),
# CORVANA_BENCH_DOCS (documents of each kit's daily file, default 40), CORVANA_BENCH_KITS (kits on the
# road, default 30), CORVANA_BENCH_FORCED=1 keeps the central database's forced writes (off by default),
# CORVANA_BENCH_KEEP=1 keeps the work folder. The kits register no customers on the road, so that every
# size sends the same region back. The machine may be shared: read the ratios of one run, not the seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${CORVANA_BUILD_DIR:-build-release}
build=$(realpath -m "$build")
read -r -a sizes <<<"${CORVANA_BENCH_SIZES:-0 10 50}"
docs=${CORVANA_BENCH_DOCS:-40}
kits=${CORVANA_BENCH_KITS:-30}
. bench/bench_server.sh

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANA_BUILD_TESTS=OFF >/dev/null
fi
nice cmake --build "$build" -j2 --target corvana corvana-erp corvana-kitsim AtualizacaoDiaria bench_aging \
  bench_daily_package >/dev/null
corvana_exe=$build/programs/corvana/corvana
erp=$build/programs/corvana-erp/corvana-erp
kitsim_exe=$build/kitsim/corvana-kitsim
aging=$build/bench/bench_aging
pkbench=$build/bench/bench_daily_package

bench_server_work corvana-bench-aging

log=$work/aging.log
as_fb() { runuser -u firebird -- "$@"; }
run() { echo "+ $*" >>"$log"; as_fb "$@" >>"$log" 2>&1; }
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.3f", b - a}'; }
median() { sort -g | awk '{v[NR]=$1} END{if (NR % 2) print v[(NR+1)/2]; else printf "%.3f\n", (v[NR/2]+v[NR/2+1])/2}'; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%.2f", a / b; else print "-" }'; }
# Each line of a program's output with the moment it came (the program flushes its progress lines).
stamp() { /usr/bin/python3 -u -c 'import sys, time
for l in sys.stdin: sys.stdout.write("%.4f %s" % (time.monotonic(), l))'; }

# ------------------------------------------------------------------------------------------- the office
d=$work/demo
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# Blocks for every kit: the 30 on the road, one 1,000-document kit per size and the prepare-kit trials
# (which free theirs again); 40 customers per unit of scale, fewer than the 1,000 numbers a kit takes.
scale=$(( (kits + ${#sizes[@]} + 1) / 2 + 2 ))
as_fb "$erp" demo "$d" --scale "$scale" --ftp-port "$port" >>"$log" 2>&1
ini=$d/CorvanaCentral.INI
central=$d/ERP/DADOS/CORVANA.FDB
# Forced writes off: every commit point would wait for this shared machine's disk, whose delays vary
# far more than the work measured (CORVANA_BENCH_FORCED=1 keeps them).
[ "${CORVANA_BENCH_FORCED:-0}" = 1 ] || as_fb gfix -write async -user SYSDBA -password "$password" "$central"
sed -i -e 's/^servidor=.*/servidor=localhost/' "$ini" "$d/ERP/DADOS/VELMORA.INI"
sed -i -e 's/^\[Database\]$/[Database]\npausams=0/' "$ini"
mkdir -p "$d/ftp"; chown -R firebird:firebird "$d"
/usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$port" -w -d "$d/ftp" -u corvana -P corvana >"$work/ftp.log" 2>&1 &
ftp_pid=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

export CORVANA_SENHA=corvana
corvana() { as_fb env CORVANA_SENHA=corvana "$corvana_exe" --ini "$ini" --usuario admin "$@"; }
kitsim() { local k=$1; shift; run "$kitsim_exe" --settings "$ini" --kit "$k" --dir "$work/kits/kit$k" "$@"; }
sql() { printf 'set heading off;\n%s;\ncommit;\n' "$1" | isql-fb -q -user SYSDBA -password "$password" "localhost:$central"; }
free_ranges() { # the two free blocks of lowest numbers of the model, "a,b"
  corvana free-ranges --empresa 1 2>>"$log" | awk -F'\t' -v t="$1" '$1 == t { print $4 "\t" $2 }' |
    sort -n | head -n2 | cut -f2 | paste -sd,
}
vencto=$(date -d '+10 days' +%d/%m/%Y)
start=$(date -d "-$(( ${#sizes[@]} + 3 )) days" +%d/%m/%Y)
mkdir -p "$work/kits"; chown firebird:firebird "$work/kits"

# The blocks to lend start at 50,000,001, above the history `bench_aging grow` writes later (from
# 20,000,001 on): in an office's database the older blocks hold the lower numbers, since every new block
# is lent from the highest number on. History numbered above the current blocks would have every read of
# "the blocks from this number on" walk it.
sql "update mov_numera_kit set no_primeiro_num = no_primeiro_num + 50000000,
     no_ultimo_num = no_ultimo_num + 50000000 where no_kit is null and id_atualiza_kit is null" >>"$log"
corvana db-check --apply >>"$log" 2>&1 || { echo "erro: db-check --apply" >&2; tail -20 "$log" >&2; exit 1; }

# The central database's page counter (every attachment's pages fetched so far, from the server's cache or
# the disk): the pages of a job are the difference around it — what the seconds of a shared machine blur.
coproc PAGES { as_fb "$aging" pages "localhost:$central"; }
pages() { local f r; echo >&"${PAGES[1]}"; read -r f r <&"${PAGES[0]}"; echo "$f"; }

declare -A trip_of
prepared_s=
prepare() { # prepare KIT: its trip in trip_of[KIT], the seconds in prepared_s
  local k=$1 nf ped t0 t1 out
  nf=$(free_ranges NF); ped=$(free_ranges Pedido)
  t0=$(now)
  out=$(corvana prepare-kit --empresa 1 --vendedor $(( k % 2 == 0 ? 10 : 11 )) --regiao 1 --kit "$k" \
        --vencto "$vencto" --faixas-nf "$nf" --faixas-pedido "$ped" --log "$work" 2>&1) ||
    { echo "erro: prepare-kit do kit $k: $out" >&2; exit 1; }
  t1=$(now)
  echo "$out" >>"$log"
  trip_of[$k]=$(echo "$out" | sed -n 's/^viagem=//p')
  prepared_s=$(elapsed "$t0" "$t1")
}
close_trip() { # the trip closed and its blocks returned, as if its kit had come back
  sql "update mov_numera_kit set dh_atualiza_final = current_timestamp where id_atualiza_kit = $1;
       update mov_atualiza_kit set dh_atualiza_final = current_timestamp where id_atualiza_kit = $1" >>"$log"
}
undo_trip() { # a trial's trip gone and its blocks free again, as before it
  sql "update mov_numera_kit set no_kit = null, id_atualiza_kit = null, dh_atualiza_inicial = null,
       dh_atualiza_final = null where id_atualiza_kit = $1;
       update sis_comunicacao set id_atualiza_kit = null where id_atualiza_kit = $1;
       delete from mov_atualiza_kit where id_atualiza_kit = $1" >>"$log"
}
on_road() { # on_road KIT: the initial package taken in by the kit
  run "$erp" ship-trip "$central" --viagem "${trip_of[$1]}"
  kitsim "$1" receive --start "$start 07:00:00"
}

echo "escritório de demonstração (escala $scale) com $kits kits na estrada..." >&2
for k in $(seq 2 $(( kits + 1 ))); do prepare "$k"; on_road "$k"; done

# The lines of `daily-update --todos --horarios` ("hh:mm:ss,mmm text") as "SECONDS text", as stamp writes
# them; a line without its time (the summary) takes the time of the line before.
seconds() {
  awk '{ if ($1 ~ /^[0-9][0-9]:[0-9][0-9]:[0-9][0-9],[0-9][0-9][0-9]$/) {
           split($1, a, /[:,]/); s = a[1] * 3600 + a[2] * 60 + a[3] + a[4] / 1000
           if (s < last - 43200) s += 86400
           last = s; $1 = ""; print s $0
         } else print last, $0 }'
}

# Phases of each kit from a stamped run of daily-update: "kit total receive documents rest package". A
# kit ends with its last line (kits run side by side print their lines a kit at a time).
phases() {
  awk '
    function flush() { if (kit != "") printf "%s %.3f %.3f %.3f %.3f %.3f\n", kit, t - k0, r1 - r0, d1 - d0, e1 - e0, t - p0 * (p0 > 0) - (p0 == 0) * t; }
    / == Kit / || / resumo:$/ { flush(); kit = ""; if ($3 == "Kit") { kit = $4; k0 = $1; r0 = r1 = d0 = d1 = e0 = e1 = p0 = 0 } }
    { t = $1 }
    /Recebendo Dados do Vendedor/ { r0 = $1 }
    /Verificando banco\(s\) do vendedor/ { r1 = $1 }
    /Atualizando Nf Comercio/ { d0 = $1 }
    /Atualizando Ocorr/ { if (!e0) { d1 = $1; e0 = $1 } }
    /Verificando se Kit foi finalizado/ { e1 = $1 }
    /Gerando Arquivo para Vendedor/ { p0 = $1 }
    END { flush() }'
}

declare -A R # R[job/size]
big=$(( kits + 2 ))
pk_kit=$(( kits + 10 ))
for size in "${sizes[@]}"; do
  if [ "$size" -gt 0 ]; then
    grown=$(as_fb "$aging" grow "localhost:$central" "$(( size - ${last_size:-0} ))")
    echo "$grown" >>"$log"
    echo "== história ${size}x: $(echo "$grown" | tail -1)"
  else
    echo "== banco novo: $(as_fb "$aging" grow "localhost:$central" 0 | tail -1)"
  fi
  last_size=$size

  # Each kit's day: the package of the evening before taken in, a day of sales, its daily file sent.
  for k in $(seq 2 $(( kits + 1 ))); do
    kitsim "$k" receive || true # (nothing new before the first evening)
    # (no customers registered on the road: every size sends the same region back)
    kitsim "$k" sell --days 1 --docs-per-day "$docs" --new-customer-every 0 --seed $(( k * 100 + size ))
    kitsim "$k" send-daily
  done

  # A 1,000-document file on a kit of its own.
  prepare "$big"; on_road "$big"
  kitsim "$big" sell --days 1 --docs-per-day 1000 --new-customer-every 0 --seed "$big"
  kitsim "$big" send-daily
  p0=$(pages)
  { echo "== Kit $big =="; corvana daily-update --kit "$big" --tipo 1 2>>"$log"; echo "resumo:"; } |
    stamp >"$work/big-$size.out"
  R[big_pages/$size]=$(( $(pages) - p0 ))
  read -r _ _ _ bdocs brest _ < <(phases <"$work/big-$size.out")
  R[big_docs/$size]=$bdocs R[big_rest/$size]=$brest
  close_trip "${trip_of[$big]}"
  big=$(( big + 1 ))

  # The evening: every kit's daily update with its daily package back.
  p0=$(pages)
  t0=$(now)
  corvana daily-update --todos --tipo 0 --vencto +10 --horarios 2>>"$log" | seconds >"$work/todos-$size.out"
  t1=$(now)
  R[kit_pages/$size]=$(( ($(pages) - p0) / kits ))
  grep -q "^[0-9.]* $kits de $kits kit(s) atualizado(s)" "$work/todos-$size.out" ||
    { echo "erro: --todos não atualizou todos os kits (tamanho $size):" >&2; grep -A40 'resumo:' "$work/todos-$size.out" >&2; exit 1; }
  phases <"$work/todos-$size.out" >"$work/phases-$size.txt"
  R[todos/$size]=$(elapsed "$t0" "$t1")
  R[kit/$size]=$(awk -v n="$kits" -v s="${R[todos/$size]}" 'BEGIN{printf "%.3f", s / n}')
  for c in 2:total 3:recv 4:docs 5:rest 6:pkg; do
    R[${c#*:}/$size]=$(cut -d' ' -f"${c%%:*}" "$work/phases-$size.txt" | median)
  done

  # The daily package of kit 2 against its floor, three times in turns.
  pk=() fl=()
  trip2=${trip_of[2]}
  ref=$work/ref-$size.fdb
  for r in 1 2 3; do
    p0=$(pages)
    out=$(as_fb "$pkbench" package "$ini" 2 "$vencto" "$trip2") || { echo "erro: pacote diário" >&2; exit 1; }
    [ "$r" = 1 ] && R[package_pages/$size]=$(( $(pages) - p0 ))
    pk+=("$(echo "$out" | field pacote_s)")
    # The floor writes the columns the package filled (its first run of this size, unpacked).
    [ "$r" = 1 ] && as_fb "$pkbench" unpack "$d/ftp/Vendedores/Kit2/AtualizacaoCentral/DATATRANSFER.Zip" "$ref"
    rm -f "$work/floor.FDB" "$work/floor.Zip"
    # (timed as the package times itself: from the connections to the upload, without the process start)
    out=$(as_fb "$pkbench" floor "localhost:$central" "$d/ERP/Transfer/DATATRANSFERVAZIO.FDB" "$work/floor.FDB" \
      "$work/floor.Zip" 1 10 "$ref")
    echo "$out" >>"$log"
    t0=$(now)
    curl -s -S -T "$work/floor.Zip" --user corvana:corvana "ftp://127.0.0.1:$port/floor-$size.Zip"
    t1=$(now)
    fl+=("$(awk -v c="$(echo "$out" | field copia_s)" -v z="$(echo "$out" | field zlib_s)" -v u="$(elapsed "$t0" "$t1")" 'BEGIN{printf "%.3f", c + z + u}')")
  done
  as_fb "$pkbench" count "$ref" >"$work/rows.pk"
  as_fb "$pkbench" count "localhost:$work/floor.FDB" >"$work/rows.floor"
  cmp -s "$work/rows.pk" "$work/rows.floor" ||
    { echo "erro: o piso do pacote não copiou as mesmas linhas:" >&2; paste "$work/rows.pk" "$work/rows.floor" >&2; exit 1; }
  R[package/$size]=$(printf '%s\n' "${pk[@]}" | median)
  R[package_floor/$size]=$(printf '%s\n' "${fl[@]}" | median)

  # prepare-kit of a new kit, three times (each trial undone).
  pks=()
  for r in 1 2 3; do
    p0=$(pages)
    prepare "$pk_kit"
    [ "$r" = 1 ] && R[prepare_pages/$size]=$(( $(pages) - p0 ))
    pks+=("$prepared_s")
    undo_trip "${trip_of[$pk_kit]}"
  done
  R[prepare/$size]=$(printf '%s\n' "${pks[@]}" | median)

  # The board, over the open trips as the first size left them: the documents the later sizes' own
  # measurements imported into them are set aside for its timing (the board sums each open trip's
  # documents; the history is what is measured).
  out=$(as_fb "$aging" board "$ini" ${board_docs:+"$board_docs"})
  board_docs=${board_docs:-$(echo "$out" | field docs)}
  R[board/$size]=$(echo "$out" | field board_s)
  R[board_floor/$size]=$(echo "$out" | field piso_s)
  R[board_pages/$size]=$(echo "$out" | field paginas)

  echo "  --todos: ${R[todos/$size]} s, ${R[kit/$size]} s por kit; mediana por kit: total ${R[total/$size]}, recepção ${R[recv/$size]}, documentos ${R[docs/$size]}, resto ${R[rest/$size]}, pacote diário ${R[pkg/$size]}"
  echo "  arquivo de 1.000 documentos: documentos ${R[big_docs/$size]} s, resto ${R[big_rest/$size]} s"
  echo "  pacote diário (kit 2): ${pk[*]} | piso: ${fl[*]}"
  echo "  prepare-kit: ${pks[*]}"
  echo "  painel: $out"
  echo "  carga: $(cut -d' ' -f1-3 /proc/loadavg)"
done

y=${sizes[0]}
echo
echo "Medido pelo servidor local (localhost), build $(basename "$build"), $kits kits com $docs documentos por arquivo diário;"
echo "máquina compartilhada: leia as razões de uma mesma execução, não os segundos. Razão = tamanho / banco novo."
printf '%-44s' "tarefa"; for s in "${sizes[@]}"; do printf '%12s' "${s}x"; done
for s in "${sizes[@]:1}"; do printf '%9s' "${s}x/novo"; done; echo
unit=s
row() { # row LABEL KEY
  printf '%-44s' "$1"
  for s in "${sizes[@]}"; do printf '%11s%s' "${R[$2/$s]}" "$unit"; done
  for s in "${sizes[@]:1}"; do printf '%8sx' "$(ratio "${R[$2/$s]}" "${R[$2/$y]}")"; done; echo
}
row "arquivo diário ($docs docs): documentos" docs
row "arquivo diário ($docs docs): resto" rest
row "arquivo de 1.000 docs: documentos" big_docs
row "arquivo de 1.000 docs: resto" big_rest
row "prepare-kit" prepare
row "pacote diário" package
row "  piso do pacote diário" package_floor
row "painel dos kits" board
row "  piso do painel" board_floor
row "--todos: por kit (total / $kits)" kit
row "  recepção (mediana por kit)" recv
row "  pacote diário no --todos (mediana)" pkg
echo "páginas do banco central lidas (contador do servidor, não segundos):"
unit=
row "  arquivo de 1.000 docs" big_pages
row "  --todos, por kit" kit_pages
row "  pacote diário" package_pages
row "  prepare-kit" prepare_pages
row "  painel dos kits" board_pages
printf '%-44s' "pacote / piso"; for s in "${sizes[@]}"; do printf '%11sx' "$(ratio "${R[package/$s]}" "${R[package_floor/$s]}")"; done; echo
printf '%-44s' "painel / piso"; for s in "${sizes[@]}"; do printf '%11sx' "$(ratio "${R[board/$s]}" "${R[board_floor/$s]}")"; done; echo
printf '%-44s' "projeção de --todos para 500 kits"
for s in "${sizes[@]}"; do printf '%11s ' "$(awk -v k="${R[kit/$s]}" 'BEGIN{printf "%.1fmin", k * 500 / 60}')"; done; echo
