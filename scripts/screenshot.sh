#!/usr/bin/env bash
# Photographs velmap's web pages the way a browser shows them, with headless
# Chromium (installed when missing, with puppeteer-core for --large).
# Usage: scripts/screenshot.sh [OUTPUT.png]   the example in a 1400x1000 window
#                                              (default build/velmark-browser.png)
#        scripts/screenshot.sh --large FOLDER  a world-spread 10,000-station map:
#                                              FOLDER/velmap-world-opening.png,
#                                              FOLDER/velmap-world-zoomed.png and,
#                                              on a phone, FOLDER/velmap-phone.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/ensure_tools.sh" --browser

cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" --target velmap make_map_file >/dev/null

if [[ "${1:-}" == --large ]]; then
  folder=$(realpath -m "${2:?a folder for the screenshots}")
  exec node "$root/tests/browser/velmap_browser_test.js" --velmap "$root/build/velmap/velmap" \
    --make-map "$root/build/bench/make_map_file" --screenshots "$folder"
fi

output=$(realpath -m "${1:-$root/build/velmark-browser.png}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$root/build/velmap/velmap" "$root/examples/velmark.txt" "$scratch/velmark.html" || [[ $? == 1 ]]
# Chromium wants a home and a profile it may write to, and no sandbox as root.
sandbox=()
[[ $(id -u) -eq 0 ]] && sandbox=(--no-sandbox)
HOME=$scratch chromium --headless "${sandbox[@]}" --disable-gpu --hide-scrollbars --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$scratch/profile" --window-size=1400,1000 --screenshot="$output" \
  "file://$scratch/velmark.html" 2>/dev/null
echo "$output"
