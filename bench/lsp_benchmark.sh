#!/usr/bin/env bash
# Times velmark-lsp driven over a pipe as an editor drives it (bench/lsp_benchmark):
# opening a generated map file of 100,000 and of 1,000,000 lines with its
# diagnostics, one-character edits spread over it (into comments, into
# callsigns, whose stations are judged again, and line breaks, which
# renumber the lines behind), each to its diagnostics, and the server's
# peak memory against the file's size.
#
#   bench/lsp_benchmark.sh [BUILD_DIR]   (default: build-bench in the repository)
#
# Environment: EDITS per file (default 20), ONE_SIDED links per file (default 100).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${1:-$ROOT/build-bench}")
EDITS=${EDITS:-20}
ONE_SIDED=${ONE_SIDED:-100}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target velmark-lsp lsp_benchmark make_map_file >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for lines in 100000 1000000; do
  "$BUILD/bench/make_map_file" "$lines" "$work/map.txt" --order shuffled --seed 7 --one-sided "$ONE_SIDED"
  for place in comment callsign linebreak; do
    "$BUILD/bench/lsp_benchmark" "$BUILD/lsp/velmark-lsp" "$work/map.txt" "$EDITS" "$place"
  done
done
