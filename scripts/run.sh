#!/usr/bin/env bash
# Builds the Release build and starts OndravaPc (arguments go to the program, e.g. a project file).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DONDRAVA_TESTS=OFF
cmake --build build/release -j "${ONDRAVA_JOBS:-$(nproc)}"
exec build/release/app/OndravaPc "$@"
