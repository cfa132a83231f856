#!/usr/bin/env bash
# Neovim (Debian's, headless, its built-in client) edits a copy of the example
# map file through velmark-lsp: a diagnostic shows, the quick fix of the
# one-sided link and formatting are applied, the buffer is written. The file
# must then be what velfix and keldoran write one after the other. No user
# set-up takes part: --clean, and every XDG folder and HOME in a scratch
# folder. With "without-final-line-end" the copy lacks its last CR LF, which
# keldoran's sort has and the written buffer must have too.
#   neovim_test.sh VELMARK_LSP VELFIX KELDORAN EXAMPLE [without-final-line-end]
set -euo pipefail
lsp=$1 velfix=$2 keldoran=$3 example=$4 variant=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for folder in config data state cache runtime home; do mkdir -m 700 "$scratch/$folder"; done
cp "$example" "$scratch/original.txt"
if [[ $variant == without-final-line-end ]]; then
  head -c -2 "$example" >"$scratch/original.txt"
  [[ $(tail -c 2 "$example" | od -An -c | tr -d ' ') == '\r\n' ]] || { echo "FAILED: the example ends without CR LF"; exit 1; }
fi
cp "$scratch/original.txt" "$scratch/map.txt"

status=0
HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_STATE_HOME=$scratch/state \
  XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/runtime \
  VELMARK_LSP=$lsp VELMARK_MAP=$scratch/map.txt VELMARK_REPORT=$scratch/report \
  timeout 120 nvim --headless --clean -n -c "luafile $here/neovim_test.lua" </dev/null >/dev/null 2>&1 || status=$?
cat "$scratch/report" 2>/dev/null || true
((status == 0)) || { echo "FAILED: Neovim ended with status $status"; exit 1; }

# The same repair and sort from the batch programs.
(cd "$scratch" && { "$velfix" -o fixed.txt original.txt >/dev/null 2>&1 || true; } &&
  "$keldoran" fixed.txt expected.txt 4 </dev/null >/dev/null)
grep -qx "diagnostic 11:27 QQ7JK: not in QR1KA's linklist" "$scratch/report" || { echo "FAILED: the diagnostic"; exit 1; }
if ! cmp "$scratch/expected.txt" "$scratch/map.txt"; then
  echo "FAILED: the written buffer is not what velfix and keldoran write"
  diff <(tr -d '\r' <"$scratch/expected.txt") <(tr -d '\r' <"$scratch/map.txt") | head -20
  cat -A "$scratch/map.txt" | head -6
  exit 1
fi
echo "Neovim wrote what velfix and keldoran write"
