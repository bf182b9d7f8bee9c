#!/usr/bin/env bash
# Start-up to the login window on the demo database, five runs in fresh processes (offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${CORVANA_BUILD_DIR:-build-bench}
build=$(realpath -m "$build") # an absolute folder as given, a relative one from here
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_startup corvana-erp >/dev/null
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
"$build/programs/corvana-erp/corvana-erp" demo "$demo/demo" >/dev/null
export XDG_RUNTIME_DIR="$demo/run"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
for _ in 1 2 3 4 5; do
  QT_QPA_PLATFORM=offscreen "$build/bench/bench_startup" "$demo/demo/CorvanaCentral.INI"
done
