#!/usr/bin/env bash
# What the programs leave when they are ended from outside (not a timed
# test; the tests stop a run at each of its system calls instead): each
# program is killed with SIGKILL at a random moment of its run on a map file
# of 300,000 lines, ROUNDS times, with no output there before, and the
# outputs left are counted as missing, complete, or empty and partial, beside
# any other file left in the folder. Then velfix --write and keldoran are
# started together on one small map file ROUNDS times, and the rounds where
# both end well but one change is missing are counted.
#
#   bash bench/killed_runs.sh [BUILD_DIR]   (default: build-bench in the repository)
#
# Environment: ROUNDS (default 50).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-bench}")
rounds=${ROUNDS:-50}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target keldoran velcheck velfix velmap make_map_file >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/bench/make_map_file" 300000 "$scratch/map.txt" --order shuffled --one-sided 1000 \
  --world /usr/share/zoneinfo/zone1970.tab >/dev/null

# A fresh folder with the map file, its path on standard output.
fresh_folder() {
  local folder
  folder=$(mktemp -d -p "$scratch")
  cp "$scratch/map.txt" "$folder/map.txt"
  echo "$folder"
}

# killed NAME OUTPUT COMMAND...: the run's own length is measured first, and
# each kill comes at a random moment within it.
killed() {
  local name=$1 output=$2
  shift 2
  local folder start took reference missing=0 complete=0 partial=0 others=0
  folder=$(fresh_folder)
  start=$(date +%s%N)
  (cd "$folder" && "$@" >/dev/null 2>&1 </dev/null) || true
  took=$((($(date +%s%N) - start) / 1000000 + 1))
  reference=$folder/$output
  for ((round = 0; round < rounds; ++round)); do
    local run
    run=$(fresh_folder)
    (cd "$run" && exec "$@" >/dev/null 2>&1 </dev/null) &
    local pid=$!
    local at=$((RANDOM % took))
    sleep "$(printf '%d.%03d' $((at / 1000)) $((at % 1000)))"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [[ ! -e $run/$output ]]; then
      missing=$((missing + 1))
    elif cmp -s "$run/$output" "$reference" ||
      { [[ $output == *.gpkg ]] && [[ $(stat -c %s "$run/$output") == $(stat -c %s "$reference") ]]; }; then
      complete=$((complete + 1)) # a GeoPackage records the moment of its writing
    else
      partial=$((partial + 1))
    fi
    if ls -A "$run" | grep -qvx -e map.txt -e "$output"; then others=$((others + 1)); fi
    rm -rf "$run"
  done
  echo "$name ($took ms a run): $rounds kills, $missing no output, $complete complete, $partial empty or partial, $others with another file left"
}

killed "keldoran map.txt out.txt" out.txt "$build/sorter/keldoran" map.txt out.txt
killed "velfix -o out.txt map.txt" out.txt "$build/velfix/velfix" -o out.txt map.txt
killed "velcheck map.txt" MAP.ERR "$build/checker/velcheck" map.txt
killed "velmap map.txt pic.svg" pic.svg "$build/velmap/velmap" map.txt pic.svg
killed "velmap map.txt pic.gpkg" pic.gpkg "$build/velmap/velmap" map.txt pic.gpkg

lost=0
for ((round = 0; round < rounds; ++round)); do
  folder=$(mktemp -d -p "$scratch")
  printf 'QQ2BB,JO31AB,1, , ,(),b\r\nQQ1AA,JO31AA,1, , ,(QQ2BB),a\r\n' >"$folder/m.txt"
  (cd "$folder" && "$build/velfix/velfix" --write m.txt >/dev/null 2>&1) &
  first=$!
  (cd "$folder" && "$build/sorter/keldoran" m.txt >/dev/null 2>&1 </dev/null) &
  second=$!
  wait "$first" && wait "$second" || { lost=$((lost + 1)); continue; }
  # Both changes: the link added back and the lines sorted.
  if [[ $(head -c 5 "$folder/m.txt") != QQ1AA ]] || ! grep -q 'QQ2BB,JO31AB,1, , ,(QQ1AA),b' "$folder/m.txt"; then
    lost=$((lost + 1))
  fi
  rm -rf "$folder"
done
echo "velfix --write and keldoran together: $rounds rounds, $lost with a change lost or a failed run"
