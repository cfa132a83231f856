#!/usr/bin/env bash
# Builds the programs and checks a scratch copy of the shipped example map file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/ensure_tools.sh"

cmake -S "$root" -B "$root/build" -G Ninja -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build" --target velcheck >/dev/null

scratch=$(mktemp -d)
cp "$root/examples/velmark.txt" "$scratch/"
cd "$scratch"
echo "== velcheck velmark.txt   (in $scratch)"
"$root/build/checker/velcheck" velmark.txt
echo "== VELMARK.ERR"
cat VELMARK.ERR
