#!/usr/bin/env bash
# Benchmark figures, by hand: a Release build with the benchmarks, each run in full.
# Usage: scripts/bench.sh [benchmark name filter]
# ONDRAVA_BENCH_BUILD names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${ONDRAVA_BENCH_BUILD:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "${ONDRAVA_JOBS:-$(nproc)}"
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  case "$(basename "$b")" in *"${1:-}"*) ;; *) continue ;; esac
  echo "== $(basename "$b")"
  "$b"
done
