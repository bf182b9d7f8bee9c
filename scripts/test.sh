#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing, builds, starts the services the tests need
# (the local Firebird server), runs ctest, and stops what it started.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

build=${CORVANA_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j"$(nproc)"

# The remote-connection tests use the local server with the configured password, on a folder that the
# server's user owns.
password=${CORVANA_SENHADB:-plumbtide}
server_state=$(bash scripts/firebird-server.sh start "$password" || echo failed)
cleanup() {
  if [ "$server_state" = started ]; then bash "$root/scripts/firebird-server.sh" stop; fi
}
trap cleanup EXIT
if [ "$server_state" = started ] || [ "$server_state" = running ]; then
  export CORVANA_TEST_SERVER=1
  export CORVANA_TEST_SERVER_DIR=/var/lib/firebird/3.0/data/corvana-tests
  mkdir -p "$CORVANA_TEST_SERVER_DIR"
  chown firebird:firebird "$CORVANA_TEST_SERVER_DIR"
  chmod 777 "$CORVANA_TEST_SERVER_DIR"
else
  echo "aviso: servidor Firebird local indisponível; os testes de conexão remota serão pulados" >&2
fi

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j2 --timeout 600

# The core modules once more under AddressSanitizer and UndefinedBehaviorSanitizer.
if [ "${CORVANA_SKIP_SANITIZE:-0}" != 1 ]; then
  asan=${build}-asan
  cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANA_SANITIZE=ON -DCORVANA_BUILD_GUI=OFF >/dev/null
  cmake --build "$asan" -j"$(nproc)"
  ASAN_OPTIONS=detect_leaks=0 ctest --test-dir "$asan" --output-on-failure -j2 --timeout 600
fi
