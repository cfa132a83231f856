#!/usr/bin/env bash
# Times velcheck, and keldoran once it is built, on generated map files, side
# by side with `LC_ALL=C sort -s --parallel=1` on the same files.
#
#   bench/run_benchmarks.sh [BUILD_DIR]        (default: build-bench in the repository)
#
# Environment: SIZES (default "10000 100000 1000000"), RUNS (default 3),
# KELDORAN_TIMEOUT in seconds per keldoran run (default 300).
# Each figure is the fastest of RUNS timed runs, with the highest peak memory
# seen in them; every file is first run once untimed, and that run's result
# is checked.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${1:-$ROOT/build-bench}")
SIZES=${SIZES:-"10000 100000 1000000"}
RUNS=${RUNS:-3}
KELDORAN_TIMEOUT=${KELDORAN_TIMEOUT:-300}

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" >/dev/null
GENERATE=$BUILD/bench/make_map_file
MEASURE=$BUILD/bench/measure
VELCHECK=$BUILD/checker/velcheck
KELDORAN=$BUILD/sorter/keldoran

SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
cd "$SCRATCH"  # velcheck and keldoran take DOS-style names relative to here
export LC_ALL=C

fail() { echo "run_benchmarks: $*" >&2; exit 1; }

# timed [--prepare CMD] [measure options] -- COMMAND...
# Runs COMMAND under measure RUNS times, CMD before each run. Prints
# "SECONDS MEGABYTES" (best time, highest peak) or "timeout".
timed() {
  local prepare=: options=() result figures=''
  while [[ $1 != -- ]]; do
    if [[ $1 == --prepare ]]; then prepare=$2; else options+=("$1" "$2"); fi
    shift 2
  done
  for ((run = 0; run < RUNS; run++)); do
    $prepare
    result=$("$MEASURE" "${options[@]}" "$@") || [[ $result == *timeout=1* ]] || fail "${*:2}: $result"
    if [[ $result == *timeout=1* ]]; then echo timeout; return; fi
    figures+=$result$'\n'
  done
  awk -F'[= ]' 'NF { if (t == "" || $2 < t) t = $2; if ($4 > m) m = $4 } END { print t, m }' <<<"$figures"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
megabytes() { awk -v s="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", s / 1048576 }'; }
sort_timed() { timed --stdout /dev/null -- sort -s --parallel=1 "$1"; }

row() { printf '%9s %-8s %8s | %10s %8s | %10s %8s | %8s\n' "$@"; }

echo "velcheck FILE: no header, so both phases run; best of $RUNS"
row lines order MB velcheck_s peak_MB sort_s peak_MB ratio
declare -A velcheck_time
declare -A prefix=([sorted]=s [reversed]=r [shuffled]=x)  # names of at most 8 characters
for order in sorted shuffled; do
  for lines in $SIZES; do
    file=${prefix[$order]}$lines.txt
    "$GENERATE" "$lines" "$file" --order "$order"
    awk 'length($0) > 256 { exit 1 }' "$file" || fail "$file has a line of more than 255 characters"
    summary=$("$VELCHECK" "$file" | tr '\r' '\n' | tail -n 1)
    [[ $summary == "No errors found" ]] || fail "velcheck on $file: $summary"
    figures=$(timed --stdout /dev/null -- "$VELCHECK" "$file")
    read -r vt vm <<<"$figures"
    figures=$(sort_timed "$file")
    read -r st sm <<<"$figures"
    velcheck_time[$order$lines]=$vt
    row "$lines" "$order" "$(megabytes "$file")" "$vt" "$vm" "$st" "$sm" "$(ratio "$vt" "$st")"
  done
  if [[ -n ${velcheck_time[${order}100000]:-} && -n ${velcheck_time[${order}1000000]:-} ]]; then
    echo "velcheck time 1000000 / 100000 lines, $order: $(ratio "${velcheck_time[${order}1000000]}" "${velcheck_time[${order}100000]}")"
  fi
done

if [[ ! -x $KELDORAN ]]; then
  echo "keldoran: $KELDORAN not built, skipped"
  exit 0
fi

echo
echo "keldoran FILE 5: 5 header lines, sorted in place on a fresh copy; best of $RUNS"
row lines order MB keldoran_s peak_MB sort_s peak_MB ratio
restore() { cp "$file.orig" "$file"; }
keldoran_timed() {
  timed --prepare restore --timeout "$KELDORAN_TIMEOUT" --stdin /dev/null --stdout /dev/null -- "$KELDORAN" "$file" 5
}
for order in sorted reversed shuffled; do
  for lines in $SIZES; do
    file=${prefix[$order]}$lines.txt
    "$GENERATE" "$lines" "$file.orig" --header 5 --order "$order"
    figures=$(RUNS=1 keldoran_timed)  # untimed: its result is checked
    if [[ $figures != timeout ]]; then
      cmp -s <(head -n 5 "$file.orig") <(head -n 5 "$file") || fail "keldoran changed the header of $file"
      tail -n +6 "$file" | sort -c || fail "keldoran left $file unsorted"
      [[ $(wc -l <"$file") == $(wc -l <"$file.orig") ]] || fail "keldoran changed the line count of $file"
      figures=$(keldoran_timed)
    fi
    read -r kt km <<<"$figures"
    figures=$(sort_timed "$file.orig")
    read -r st sm <<<"$figures"
    if [[ $kt == timeout ]]; then
      row "$lines" "$order" "$(megabytes "$file.orig")" ">$KELDORAN_TIMEOUT" - "$st" "$sm" -
      break  # a larger file of this order takes longer still
    fi
    row "$lines" "$order" "$(megabytes "$file.orig")" "$kt" "$km" "$st" "$sm" "$(ratio "$kt" "$st")"
  done
done
