#!/usr/bin/env bash
# Builds the programs and the tests twice, plainly and with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs the whole suite on both builds.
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
