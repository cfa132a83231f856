#!/usr/bin/env bash
# The browser benchmark of velmap's web page (not a timed test): builds a
# Release copy in build-bench/, draws the example (examples/velmark.txt, 38
# stations on its map) and world-spread maps of 10,000 and 1,000,000 stations
# (make_map_file --world, a thousandth of the links one-sided), times velmap
# on each (bench/measure: wall time and peak memory) and opens each page in
# headless Chromium at 1400x1000 (the browser test's --benchmark: time to the
# first frame drawn, arrow-key pans and wheel steps over the busiest place,
# memory). A size of 0 stands for the example.
#
#   bash bench/browser_benchmark.sh [--keep FOLDER] [--pages-only] [STATIONS...]
#
# --keep leaves the pages in FOLDER (to time them again later, say against
# another build's); --pages-only draws them without opening a browser.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
keep='' pagesOnly=0 sizes=()
while (($# > 0)); do
  case $1 in
    --keep) keep=$2; shift 2 ;;
    --pages-only) pagesOnly=1; shift ;;
    *) sizes+=("$1"); shift ;;
  esac
done
((${#sizes[@]} > 0)) || sizes=(0 10000 1000000)
bash "$root/scripts/ensure_tools.sh" --browser
build=$root/build-bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j6 --target velmap make_map_file measure >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
pages=${keep:-$scratch}
mkdir -p "$pages"
pictures=()
for n in "${sizes[@]}"; do
  if ((n == 0)); then
    map=$root/examples/velmark.txt
    name=velmark
  else
    map=$scratch/world$n.txt
    name=world$n
    "$build/bench/make_map_file" "$n" "$map" --world /usr/share/zoneinfo/zone1970.tab --one-sided $((n / 1000))
  fi
  result=$("$build/bench/measure" --stdout /dev/null -- "$build/velmap/velmap" "$map" "$pages/$name.html" || true)
  size=$(stat -c %s "$pages/$name.html")
  echo "velmap, $name: $result picture_mb=$(awk -v b="$size" 'BEGIN { printf "%.1f", b / 1048576 }')"
  pictures+=("$pages/$name.html")
done
((pagesOnly)) && exit 0
PUPPETEER_SKIP_DOWNLOAD=1 node "$root/tests/browser/velmap_browser_test.js" --benchmark "${pictures[@]}"
