#!/usr/bin/env bash
# Times velcheck and keldoran on generated map files (no header), each beside
# `LC_ALL=C sort -s --parallel=1 -o OUT FILE` on the same file in the same
# run, and prints one table of ratios.
#
#   bench/run_benchmarks.sh [--growth] [BUILD_DIR]   (default: build-bench in the repository)
#
# --growth adds the 10,000,000-line files (slow) for the growth from 1M to 10M
# lines. Environment: RUNS (default 3), LINES (default 1000000), FEW (default
# 10000), FEWEST (default 1000), SMALL_RUNS for the FEW and FEWEST files
# (default 21: a run takes milliseconds, and the machine's noise is larger),
# TIMEOUT in seconds per run (default 300).
#
# Each time is the fastest of RUNS runs (bench/measure), each peak memory the
# highest seen in them. Every file is first run once untimed and that run's
# result is checked. The rows:
#   shuffled, sorted   all the cores the process may use
#   two cores          program and sort under `taskset -c 0,1`
#   one core           program and sort under `taskset -c 0`
#   terminal           standard output a pseudo-terminal (`script`), against
#                      the same run with standard output a file
#   shuffled 10M       (--growth) the 10,000,000-line file beside sort
#   growth             10M lines against 1M lines, both shuffled
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
GROWTH=0
if [[ ${1:-} == --growth ]]; then
  GROWTH=1
  shift
fi
BUILD=$(realpath -m "${1:-$ROOT/build-bench}")
RUNS=${RUNS:-3}
LINES=${LINES:-1000000}
FEW=${FEW:-10000}
FEWEST=${FEWEST:-1000}
SMALL_RUNS=${SMALL_RUNS:-21}
TIMEOUT=${TIMEOUT:-300}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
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

# timed [measure options] -- COMMAND...
# Runs COMMAND under measure RUNS times; prints "SECONDS MEGABYTES" (best
# time, highest peak).
timed() {
  local options=() result figures=''
  while [[ $1 != -- ]]; do
    options+=("$1" "$2")
    shift 2
  done
  for ((run = 0; run < RUNS; run++)); do
    result=$("$MEASURE" --timeout "$TIMEOUT" "${options[@]}" "$@") || fail "${*:2}: $result"
    figures+=$result$'\n'
  done
  awk -F'[= ]' 'NF { if (t == "" || $2 < t) t = $2; if ($4 > m) m = $4 } END { print t, m }' <<<"$figures"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

# The map file of LINES lines in ORDER, made once.
map_file() {
  local lines=$1 order=$2 name=$2
  name=${name:0:1}  # at most 8 characters before the dot: x10m.txt, s10k.txt
  if ((lines % 1000000 == 0)); then
    name+=$((lines / 1000000))m.txt
  elif ((lines % 1000 == 0)); then
    name+=$((lines / 1000))k.txt
  else
    name+=$lines.txt
  fi
  if [[ ! -f $name ]]; then
    "$GENERATE" "$lines" "$name" --order "$order"
    awk 'length($0) > 256 { exit 1 }' "$name" || fail "$name has a line of more than 255 characters"
  fi
  echo "$name"
}

# The command that runs PROGRAM on FILE, as the table times it.
program_command() {
  case $1 in
    velcheck) echo "$VELCHECK $2" ;;
    keldoran) echo "$KELDORAN $2 out.txt" ;;
  esac
}

check_result() {
  local program=$1 file=$2 summary
  case $program in
    velcheck)
      summary=$("$VELCHECK" "$file" | tr '\r' '\n' | tail -n 1)
      [[ $summary == "No errors found" ]] || fail "velcheck on $file: $summary"
      ;;
    keldoran)
      "$KELDORAN" "$file" out.txt </dev/null >/dev/null
      [[ $(wc -l <out.txt) == $(wc -l <"$file") ]] || fail "keldoran changed the line count of $file"
      sort -c out.txt || fail "keldoran left $file unsorted"
      ;;
  esac
}

row() { printf '%-9s %-18s %9s %8s | %-8s %9s %8s | %6s %6s\n' "$@"; }

# against_sort PROGRAM LINES ORDER LABEL [PREFIX...]: one row, program beside sort.
against_sort() {
  local program=$1 lines=$2 order=$3 label=$4 file pt pm st sm
  shift 4
  file=$(map_file "$lines" "$order")
  check_result "$program" "$file"
  # shellcheck disable=SC2046
  read -r pt pm <<<"$(timed --stdin /dev/null --stdout /dev/null -- "$@" $(program_command "$program" "$file"))"
  read -r st sm <<<"$(timed --stdout /dev/null -- "$@" sort -s --parallel=1 -o sorted.out "$file")"
  row "$program" "$label" "$pt" "$pm" sort "$st" "$sm" "$(ratio "$pt" "$st")" "$(ratio "$pm" "$sm")"
}

# on_terminal PROGRAM: the shuffled file with standard output a pseudo-terminal
# and with standard output a file.
on_terminal() {
  local program=$1 file command tt tm ft fm
  file=$(map_file "$LINES" shuffled)
  command=$(program_command "$program" "$file")
  read -r tt tm <<<"$(timed --stdin /dev/null --stdout /dev/null -- script -qc "$command" /dev/null)"
  # shellcheck disable=SC2086
  read -r ft fm <<<"$(timed --stdin /dev/null --stdout console.out -- $command)"
  row "$program" "terminal $LINES" "$tt" - file "$ft" "$fm" "$(ratio "$tt" "$ft")" -
}

# growth PROGRAM: 10 times the lines against LINES lines, shuffled.
growth() {
  local program=$1 small large bt bm lt lm
  small=$(map_file "$LINES" shuffled)
  large=$(map_file "$((LINES * 10))" shuffled)
  check_result "$program" "$large"
  # shellcheck disable=SC2046
  read -r lt lm <<<"$(timed --stdin /dev/null --stdout /dev/null -- $(program_command "$program" "$large"))"
  # shellcheck disable=SC2046
  read -r bt bm <<<"$(timed --stdin /dev/null --stdout /dev/null -- $(program_command "$program" "$small"))"
  row "$program" "growth x10 lines" "$lt" "$lm" "$LINES" "$bt" "$bm" "$(ratio "$lt" "$bt")" "$(ratio "$lm" "$bm")"
}

echo "best of $RUNS ($SMALL_RUNS for the small files); $(nproc) cores; velcheck FILE, keldoran FILE out.txt, sort -s --parallel=1 -o OUT FILE"
row program case time_s peak_MB against time_s peak_MB time× mem×
for program in velcheck keldoran; do
  against_sort "$program" "$LINES" shuffled "shuffled $LINES"
  against_sort "$program" "$LINES" sorted "sorted $LINES"
  against_sort "$program" "$LINES" shuffled "two cores $LINES" taskset -c 0,1
  against_sort "$program" "$LINES" shuffled "one core $LINES" taskset -c 0
  RUNS=$SMALL_RUNS against_sort "$program" "$FEW" shuffled "shuffled $FEW"
  RUNS=$SMALL_RUNS against_sort "$program" "$FEWEST" shuffled "shuffled $FEWEST"
  on_terminal "$program"
  if ((GROWTH)); then
    against_sort "$program" "$((LINES * 10))" shuffled "shuffled $((LINES * 10))"
    growth "$program"
  fi
done
