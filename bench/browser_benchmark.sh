#!/usr/bin/env bash
# The browser benchmark of velmap's web page (not a timed test): builds a
# Release copy in build-bench/, generates world-spread maps of 10,000, 100,000
# and 1,000,000 stations (make_map_file --world, a thousandth of the links
# one-sided), times velmap on each (bench/measure: wall time and peak memory)
# and opens each page in headless Chromium at 1400x1000 (the browser
# test's --benchmark: time to the first frame drawn, wheel steps, memory).
#
#   bash bench/browser_benchmark.sh [STATIONS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/ensure_tools.sh" --browser
build=$root/build-bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target velmap make_map_file measure >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sizes=("$@")
((${#sizes[@]} > 0)) || sizes=(10000 100000 1000000)
pictures=()
for n in "${sizes[@]}"; do
  map=$scratch/world$n.txt
  "$build/bench/make_map_file" "$n" "$map" --world /usr/share/zoneinfo/zone1970.tab --one-sided $((n / 1000))
  result=$("$build/bench/measure" --stdout /dev/null -- "$build/velmap/velmap" "$map" "$scratch/world$n.html" || true)
  size=$(stat -c %s "$scratch/world$n.html")
  echo "velmap, $n stations: $result picture_mb=$(awk -v b="$size" 'BEGIN { printf "%.1f", b / 1048576 }')"
  pictures+=("$scratch/world$n.html")
done
PUPPETEER_SKIP_DOWNLOAD=1 node "$root/tests/browser/velmap_browser_test.js" --benchmark "${pictures[@]}"
