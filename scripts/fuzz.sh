#!/usr/bin/env bash
# Longer fuzzing, by hand: a clang build with libFuzzer, ASan and UBSan; runs one target for the given
# number of seconds, growing its corpus in a scratch folder (copy new inputs worth keeping into
# fuzz/corpus/<target>/ by hand).
# Usage: scripts/fuzz.sh <target> [seconds]      e.g. scripts/fuzz.sh text 600
# ONDRAVA_FUZZ_BUILD names another build folder, so that two runs can go side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?name a fuzz target, e.g. text}
seconds=${2:-600}
scripts/install-deps.sh
build=${ONDRAVA_FUZZ_BUILD:-build/fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDRAVA_FUZZ=ON
cmake --build "$build" -j "${ONDRAVA_JOBS:-$(nproc)}" --target "fuzz_$target"
work=$build/corpus-$target
mkdir -p "$work" fuzz/artifacts
"$build"/fuzz/fuzz_$target -max_total_time="$seconds" -artifact_prefix=fuzz/artifacts/ \
  "$work" "fuzz/corpus/$target"
