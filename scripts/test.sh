#!/usr/bin/env bash
# Builds the test build (Debug, AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test:
# unit tests, each benchmark for a moment, and each fuzz target over its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=${ONDRAVA_JOBS:-$(nproc)}
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DONDRAVA_SANITIZE=ON
cmake --build build/test -j "$jobs"
cd build/test
ctest --output-on-failure --no-label-summary --timeout 600 -j "$jobs"
