#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo environment under ./demo (once), starts its FTP
# server on 127.0.0.1 in the background and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh demo
# Only the programs the demo runs, optimised, in a folder of their own: the test suite's build (build/,
# Debug) is neither used nor invalidated.
build=${CORVANA_DEMO_BUILD_DIR:-build-demo}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCORVANA_BUILD_TESTS=OFF -DCORVANA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target CorvanaCentral corvana AtualizacaoDiaria CorvanaAtualizador corvana-erp corvana-kitsim

demo=${CORVANA_DEMO_DIR:-$root/demo}
port=${CORVANA_DEMO_FTP_PORT:-2121}
ini=$demo/CorvanaCentral.INI
if [ ! -f "$ini" ]; then
  "$build/programs/corvana-erp/corvana-erp" demo "$demo" --ini "$ini" --ftp-port "$port"
fi

# The FTP server of the demo: Debian's interpreter, which sees Debian's pyftpdlib.
if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  ftp_user=$(sed -n 's/^usuarioftp *= *//Ip' "$ini" | head -n1 | tr -d '\r')
  ftp_pass=$(sed -n 's/^senhaftp *= *//Ip' "$ini" | head -n1 | tr -d '\r')
  nohup /usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$port" -d "$demo/ftp" -w \
    -u "$ftp_user" -P "$ftp_pass" >"$demo/ftp.log" 2>&1 &
  echo "servidor FTP do demo: 127.0.0.1:$port (pid $!, registro em $demo/ftp.log)"
fi

# The update folder beside the demo's ERP holds this build, so that the start finds no other version.
mkdir -p "$demo/ERP/Update"
cp -p "$build/programs/CorvanaCentral/CorvanaCentral" "$build/programs/CorvanaAtualizador/CorvanaAtualizador" "$demo/ERP/Update/"

echo
"$build/programs/corvana/corvana" --ini "$ini" paths
echo
cat "$demo/LEIAME.txt" 2>/dev/null || true
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/programs/CorvanaCentral/CorvanaCentral" --ini "$ini"
fi
echo "Sem tela gráfica nesta sessão. Para abrir o programa numa tela virtual:"
echo "  Xvfb :99 & DISPLAY=:99 $build/programs/CorvanaCentral/CorvanaCentral --ini $ini"
echo "Pela linha de comando: CORVANA_SENHA=corvana $build/programs/corvana/corvana --ini $ini --usuario admin login"

