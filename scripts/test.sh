#!/usr/bin/env bash
# Builds the programs and the tests twice, plainly and with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs the whole suite on both builds.
# Then builds the fuzz targets with clang and runs each for FUZZ_SECONDS
# (20 by default) from its committed corpus; any finding fails the command.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/ensure_tools.sh" --tests

jobs=$(nproc)
run_suite() {
  local folder=$1
  shift
  cmake -S "$root" -B "$folder" -G Ninja -DBUILD_TESTING=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null
  cmake --build "$folder" -j "$jobs"
  ctest --test-dir "$folder" --output-on-failure --no-tests=error -j "$jobs"
}

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
run_suite "$root/build" -DCMAKE_BUILD_TYPE=Release
run_suite "$root/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON

# Each target runs on a fresh copy of its corpus, all at once; a finding is
# kept in build-fuzz/findings/<target>/ and its log shown.
fuzz_seconds=${FUZZ_SECONDS:-20}
fuzz_build=$root/build-fuzz
cmake -S "$root" -B "$fuzz_build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSANITIZE=ON -DFUZZ=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$fuzz_build" -j "$jobs" --target fuzz_targets
targets=()
for corpus in "$root"/tests/fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
rm -rf "$fuzz_build/runs" "$fuzz_build/findings"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$fuzz_build/runs/$target" "$fuzz_build/findings/$target"
  "$fuzz_build/tests/fuzz/fuzz_$target" -max_total_time="$fuzz_seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$fuzz_build/findings/$target/" "$fuzz_build/runs/$target" "$root/tests/fuzz/corpus/$target" \
    >"$fuzz_build/runs/$target.log" 2>&1 &
  pids+=($!)
done
failed=0
for index in "${!targets[@]}"; do
  target=${targets[$index]}
  log=$fuzz_build/runs/$target.log
  if wait "${pids[$index]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    seconds=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
    coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    echo "fuzz $target: $runs executions in $seconds s, $coverage"
  else
    echo "fuzz $target: FINDING, see $fuzz_build/findings/$target/"
    tail -40 "$log"
    failed=1
  fi
done
exit "$failed"
