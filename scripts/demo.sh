#!/usr/bin/env bash
# Builds the programs, sorts a scratch copy of the shipped example map file
# behind its four header lines, checks the result and draws its network.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/ensure_tools.sh"

cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" --target keldoran velcheck velmap >/dev/null

scratch=$(mktemp -d)
cp "$root/examples/velmark.txt" "$scratch/"
cd "$scratch"
echo "== keldoran velmark.txt 4   (in $scratch)"
"$root/build/sorter/keldoran" velmark.txt 4 </dev/null
echo "== velmark.txt, sorted"
cat velmark.txt
echo "== velcheck velmark.txt"
"$root/build/checker/velcheck" velmark.txt
echo "== VELMARK.ERR"
cat VELMARK.ERR
echo "== velmap --header 4 velmark.txt"
"$root/build/velmap/velmap" --header 4 velmark.txt || echo "(exit status $?: faulty lines were left out of the picture)"
echo "== open $scratch/velmark.html in a web browser"
