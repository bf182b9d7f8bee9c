#!/usr/bin/env bash
# FTP over TLS against plain FTP: upload and download of a 60 MB package over loopback with our client,
# against one pure-ftpd that offers TLS without requiring it (so both runs meet the same server), with a
# certificate authority and a server certificate made here with openssl. Target: TLS within 1.5x of plain.
# Each timing is the best of CORVANA_BENCH_RUNS runs (3 by default), every run in a fresh process.
# pure-ftpd needs root.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${CORVANA_BUILD_DIR:-build}
build=$(realpath -m "$build") # an absolute folder as given, a relative one from here
size_mb=${CORVANA_BENCH_MB:-60}
runs=${CORVANA_BENCH_RUNS:-3}

cmake --build "$build" --target bench_transport >/dev/null
bin=$(realpath "$build/bench/bench_transport")
work=$(mktemp -d)
chmod 755 "$work"
ftp_pid=
cleanup() {
  if [ -n "$ftp_pid" ]; then kill "$ftp_pid" 2>/dev/null || true; wait "$ftp_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A package is compressed data: random bytes stand for it.
head -c $((size_mb * 1024 * 1024)) /dev/urandom >"$work/DATATRANSFER.Zip"

openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/ca.key" -out "$work/ca.pem" -days 2 \
  -subj "/CN=Autoridade do benchmark" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout "$work/server.key" -out "$work/server.csr" -subj "/CN=127.0.0.1" 2>/dev/null
echo "subjectAltName=IP:127.0.0.1" >"$work/server.ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
  -out "$work/server.pem" -days 2 -extfile "$work/server.ext" 2>/dev/null
mkdir -p "$work/root" "$work/down"
chown nobody:nogroup "$work/root"
printf 'bench\nbench\n' | pure-pw useradd bench -u nobody -g nogroup -d "$work/root" -m \
  -f "$work/users.passwd" -F "$work/users.pdb" >/dev/null

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
pasv=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
pure-ftpd -S "127.0.0.1,$port" -Y 1 -2 "$work/server.pem,$work/server.key" -l "puredb:$work/users.pdb" -E -j \
  -u 1 -H -P 127.0.0.1 -p "$pasv:$((pasv + 40))" >"$work/ftp.log" 2>&1 &
ftp_pid=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
best() {
  local best_s=
  for _ in $(seq "$runs"); do
    local s
    s=$("$bin" "$@" | field seconds)
    if [ -z "$best_s" ] || awk "BEGIN{exit !($s < $best_s)}"; then best_s=$s; fi
  done
  echo "$best_s"
}

export BENCH_FTP_PASSWORD=bench BENCH_FTP_CA=$work/ca.pem
host=127.0.0.1:$port
up_plain=$(BENCH_FTP_TLS=nao best upload "$host" bench "$work/DATATRANSFER.Zip" plain.Zip)
up_tls=$(BENCH_FTP_TLS=exigir best upload "$host" bench "$work/DATATRANSFER.Zip" tls.Zip)
down_plain=$(BENCH_FTP_TLS=nao best download "$host" bench plain.Zip "$work/down/plain.Zip")
down_tls=$(BENCH_FTP_TLS=exigir best download "$host" bench tls.Zip "$work/down/tls.Zip")
for f in "$work/root/plain.Zip" "$work/root/tls.Zip" "$work/down/plain.Zip" "$work/down/tls.Zip"; do
  cmp -s "$work/DATATRANSFER.Zip" "$f" || { echo "erro: $f não chegou inteiro" >&2; exit 1; }
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2fx", a / b}'; }
echo "pacote de $size_mb MB, loopback, pure-ftpd; melhor de $runs"
printf '%-10s %9s %9s %8s\n' operação "FTP" "FTP+TLS" razão
printf '%-10s %8ss %8ss %8s\n' envio "$up_plain" "$up_tls" "$(ratio "$up_tls" "$up_plain")"
printf '%-10s %8ss %8ss %8s\n' recepção "$down_plain" "$down_tls" "$(ratio "$down_tls" "$down_plain")"
