#!/usr/bin/env bash
# Start-up time of OndravaPc under Xvfb: the median of several launches, from the launch of the
# process to the main window's first paint and to the end of the silent update check.
# Usage: bench/startup_time.sh <build folder> [runs]   (ONDRAVA_UPDATE_URL chooses the update address)
set -euo pipefail
build=${1:?build folder}
runs=${2:-9}
program="$build/bench/startup_time"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ONDRAVA_DATA_DIR="$work/data" XDG_DATA_HOME="$work/xdg" QT_QPA_PLATFORM=xcb
export ONDRAVA_UPDATE_URL="${ONDRAVA_UPDATE_URL-}"
xvfb-run -a -s "-screen 0 1600x900x24" bash -c '
  for i in $(seq "$2"); do ONDRAVA_LAUNCH_NS=$(date +%s%N) "$1" 2>/dev/null || true; done' _ "$program" "$runs" >"$work/times"
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "runs $(wc -l <"$work/times")" \
  "median first paint $(awk '{ print $2 }' "$work/times" | median) ms" \
  "median ready $(awk '{ print $4 }' "$work/times" | median) ms" \
  "(first paint: $(awk '{ print $2 }' "$work/times" | sort -n | tr '\n' ' '))"
