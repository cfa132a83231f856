#!/usr/bin/env bash
# Times velmark-lsp driven over a pipe as an editor drives it (bench/lsp_benchmark):
# for generated map files of 10,000, 1,000,000 and 10,000,000 shuffled lines
# with 100 one-sided links, opening each with its diagnostics, one-character
# edits spread over it (into comments, into callsigns, whose stations are
# judged again, and line breaks, which renumber the lines behind), each to
# its diagnostics, the requests an editor sends while one moves about in it
# (hover, definition, references, prepareRename, completion, documentSymbol)
# and the server's peak memory against the file's size; then a message of
# 180 MB of empty strings.
#
#   bench/lsp_benchmark.sh [BUILD_DIR]   (default: build-bench in the repository)
#
# Environment: EDITS per file (default 20), ONE_SIDED links per file (default
# 100), LINES (the files' sizes, default "10000 1000000 10000000"), SERVER (a
# velmark-lsp to time instead of the one built, such as an earlier build),
# SYMBOLS_UP_TO (no documentSymbol on larger files: one of 10,000,000 lines
# may take more memory than the machine has), EMPTY_STRINGS_MB (default 180).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${1:-$ROOT/build-bench}")
EDITS=${EDITS:-20}
ONE_SIDED=${ONE_SIDED:-100}
LINES=${LINES:-"10000 1000000 10000000"}
SYMBOLS_UP_TO=${SYMBOLS_UP_TO:-100000000}
EMPTY_STRINGS_MB=${EMPTY_STRINGS_MB:-180}

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target velmark-lsp lsp_benchmark make_map_file >/dev/null
SERVER=${SERVER:-$BUILD/lsp/velmark-lsp}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for lines in $LINES; do
  "$BUILD/bench/make_map_file" "$lines" "$work/map.txt" --order shuffled --seed 7 --one-sided "$ONE_SIDED"
  for place in comment callsign linebreak; do
    "$BUILD/bench/lsp_benchmark" "$SERVER" "$work/map.txt" "$EDITS" "$place"
  done
  "$BUILD/bench/lsp_benchmark" "$SERVER" "$work/map.txt" requests "$SYMBOLS_UP_TO"
done
rm -f "$work/map.txt"
"$BUILD/bench/lsp_benchmark" "$SERVER" --empty-strings "$EMPTY_STRINGS_MB"
