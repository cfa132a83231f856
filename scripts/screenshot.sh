#!/usr/bin/env bash
# Draws the example map file with velmap and photographs the picture the way a
# browser shows it, with headless Chromium (installed when missing).
# Usage: scripts/screenshot.sh [OUTPUT.png]   (default build/velmark-browser.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
output=$(realpath -m "${1:-$root/build/velmark-browser.png}")
bash "$root/scripts/ensure_tools.sh" --browser

cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" --target velmap >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$root/build/velmap/velmap" "$root/examples/velmark.txt" "$scratch/velmark.svg" || [[ $? == 1 ]]
size=$(grep -o -m1 '<svg [^>]*' "$scratch/velmark.svg" | sed -E 's/.*width="([0-9]+)" height="([0-9]+)".*/\1,\2/')
# Chromium wants a home and a profile it may write to, and no sandbox as root.
HOME=$scratch chromium --headless --no-sandbox --disable-gpu --hide-scrollbars \
  --user-data-dir="$scratch/profile" --window-size="$size" --screenshot="$output" \
  "file://$scratch/velmark.svg" 2>/dev/null
echo "$output"
