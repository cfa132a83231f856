#!/usr/bin/env bash
# Times velfix repairing a generated map file against the budget of one
# velcheck run plus one keldoran save of the same file, on all cores and on
# one core (`taskset -c 0`), and checks the repaired file with velcheck.
#
#   bench/velfix_benchmark.sh [BUILD_DIR]   (default: build-bench in the repository)
#
# Environment: RUNS (default 5), LINES (default 1000000), ONE_SIDED, the links
# made one-sided (default 1000), TIMEOUT in seconds per run (default 300).
#
# Each time is the fastest of RUNS runs (bench/measure). velfix --write gets a
# fresh copy of the file before each run (not timed); velfix -o writes a
# second file, as keldoran FILE OUT does. Ends with status 1 when velfix
# --write takes longer than velcheck and keldoran together.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${1:-$ROOT/build-bench}")
RUNS=${RUNS:-5}
LINES=${LINES:-1000000}
ONE_SIDED=${ONE_SIDED:-1000}
TIMEOUT=${TIMEOUT:-300}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" >/dev/null
MEASURE=$BUILD/bench/measure
VELFIX=$BUILD/velfix/velfix
VELCHECK=$BUILD/checker/velcheck
KELDORAN=$BUILD/sorter/keldoran

SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
cd "$SCRATCH"
export LC_ALL=C

fail() { echo "velfix_benchmark: $*" >&2; exit 1; }

"$BUILD/bench/make_map_file" "$LINES" map.txt --order shuffled --one-sided "$ONE_SIDED"

# best [PREFIX...] -- COMMAND...: the fastest of RUNS runs, in seconds; with
# FRESH set, map.txt is copied to fixed.txt before each run.
best() {
  local prefix=() result times=''
  while [[ $1 != -- ]]; do
    prefix+=("$1")
    shift
  done
  shift
  for ((run = 0; run < RUNS; run++)); do
    [[ -z ${FRESH:-} ]] || cp map.txt fixed.txt
    result=$("$MEASURE" --timeout "$TIMEOUT" --stdin /dev/null --stdout /dev/null -- "${prefix[@]}" "$@") ||
      [[ $result == *exit=1* ]] || fail "$*: $result"
    times+=$result$'\n'
  done
  awk -F'[= ]' 'NF { if (t == "" || $2 < t) t = $2 } END { print t }' <<<"$times"
}

cp map.txt fixed.txt
summary=$("$VELFIX" --write fixed.txt 2>/dev/null) || fail "velfix --write: $summary"
[[ $summary == "$ONE_SIDED one-sided links added back, "* ]] || fail "velfix repaired: $summary"
[[ $("$VELCHECK" fixed.txt | tr '\r' '\n' | tail -n 1) == "No errors found" ]] || fail "velcheck finds faults left"

row() { printf '%-10s %9s %9s %9s %9s %9s %7s\n' "$@"; }
echo "best of $RUNS; $(nproc) cores; $LINES lines, $ONE_SIDED one-sided links repaired"
row cores "velfix -w" "velfix -o" velcheck keldoran budget ratio
over=0
for cores in all one; do
  prefix=()
  [[ $cores == all ]] || prefix=(taskset -c 0)
  write=$(FRESH=1 best "${prefix[@]}" -- "$VELFIX" --write fixed.txt)
  output=$(best "${prefix[@]}" -- "$VELFIX" -o out.txt map.txt)
  check=$(best "${prefix[@]}" -- "$VELCHECK" map.txt)
  save=$(best "${prefix[@]}" -- "$KELDORAN" map.txt sorted.txt)
  budget=$(awk -v a="$check" -v b="$save" 'BEGIN { printf "%.6f", a + b }')
  ratio=$(awk -v a="$write" -v b="$budget" 'BEGIN { printf "%.2f", a / b }')
  row "$cores" "$write" "$output" "$check" "$save" "$budget" "$ratio"
  awk -v r="$ratio" 'BEGIN { exit !(r > 1) }' && over=1
done
((over == 0)) || fail "velfix --write took longer than velcheck and keldoran together"
