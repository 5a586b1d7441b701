#!/usr/bin/env bash
# Benchmark figures, by hand: a Release build with the benchmarks, each run in full.
# Usage: scripts/bench.sh [benchmark name filter]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/bench -j "${ONDRAVA_JOBS:-$(nproc)}"
for b in build/bench/bench/bench_*; do
  [ -x "$b" ] || continue
  case "$(basename "$b")" in *"${1:-}"*) ;; *) continue ;; esac
  echo "== $(basename "$b")"
  "$b"
done
