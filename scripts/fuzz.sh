#!/usr/bin/env bash
# Longer fuzzing, by hand: a clang build with libFuzzer, ASan and UBSan; runs one target for the given
# number of seconds, growing its corpus in a scratch folder (copy new inputs worth keeping into
# fuzz/corpus/<target>/ by hand).
# Usage: scripts/fuzz.sh <target> [seconds]      e.g. scripts/fuzz.sh text 600
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?name a fuzz target, e.g. text}
seconds=${2:-600}
scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDRAVA_FUZZ=ON
cmake --build build/fuzz -j "${ONDRAVA_JOBS:-$(nproc)}" --target "fuzz_$target"
work=build/fuzz/corpus-$target
mkdir -p "$work" fuzz/artifacts
build/fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -artifact_prefix=fuzz/artifacts/ \
  "$work" "fuzz/corpus/$target"
