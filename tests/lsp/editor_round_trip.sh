#!/usr/bin/env bash
# An editor with the repository's own set-up edits a copy of the example map
# file through velmark-lsp: Neovim (Debian's, headless, its built-in client,
# editors/vim on the runtimepath) or Emacs (Debian's, in batch, eglot,
# editors/emacs/velmark-mode.el). The file is read as code page 437 with DOS
# line ends, a diagnostic shows, the quick fix of the one-sided link and
# formatting are applied, the buffer is written. The file must then be what
# velfix and keldoran write one after the other. The copy's comments hold
# code-page letters (u with diaeresis and sharp s as 0x81 and 0xE1). No other
# set-up takes part: --clean or -Q, and every XDG folder and HOME in a
# scratch folder. With "without-final-line-end" the copy lacks its last CR
# LF, which keldoran's sort has and the written buffer must have too.
#   editor_round_trip.sh neovim|emacs VELMARK_LSP VELFIX KELDORAN EXAMPLE [without-final-line-end]
set -euo pipefail
editor=$1 lsp=$2 velfix=$3 keldoran=$4 example=$5 variant=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
editors=$(cd "$here/../../editors" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for folder in config data state cache runtime home; do mkdir -m 700 "$scratch/$folder"; done
# "Old mill" becomes "M\x81hle am Flu\xE1", "Lighthouse" "Leuchtt\x81rme".
LC_ALL=C sed -e 's/Old mill/M\x81hle am Flu\xe1/' -e 's/Lighthouse/Leuchtt\x81rme/' "$example" >"$scratch/original.txt"
if [[ $variant == without-final-line-end ]]; then
  [[ $(tail -c 2 "$example" | od -An -c | tr -d ' ') == '\r\n' ]] || { echo "FAILED: the example ends without CR LF"; exit 1; }
  truncate -s -2 "$scratch/original.txt"
fi
LC_ALL=C grep -q $'\x81' "$scratch/original.txt" || { echo "FAILED: no code-page letter in the copy"; exit 1; }
cp "$scratch/original.txt" "$scratch/velmark.txt"

status=0
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_STATE_HOME=$scratch/state \
  XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/runtime \
  VELMARK_LSP=$lsp VELMARK_MAP=$scratch/velmark.txt VELMARK_REPORT=$scratch/report
case $editor in
  neovim)
    timeout 120 nvim --headless --clean -n --cmd "set runtimepath^=$editors/vim" -c "luafile $here/neovim_test.lua" \
      </dev/null >/dev/null 2>&1 || status=$?
    read_as="fileencoding cp437 fileformat dos"
    diagnostic="diagnostic 11:27 QQ7JK: not in QR1KA's linklist"
    ;;
  emacs)
    timeout 120 emacs --batch -Q -l "$editors/emacs/velmark-mode.el" -l "$here/../support/eglot_support.el" \
      -l "$here/emacs_test.el" \
      </dev/null >/dev/null 2>&1 || status=$?
    read_as="coding cp437-dos"
    diagnostic="diagnostic 11 QQ7JK: not in QR1KA's linklist"
    ;;
  *) echo "usage: editor_round_trip.sh neovim|emacs ..." >&2; exit 2 ;;
esac
cat "$scratch/report" 2>/dev/null || true
((status == 0)) || { echo "FAILED: $editor ended with status $status"; exit 1; }

# The same repair and sort from the batch programs.
(cd "$scratch" && { "$velfix" -o fixed.txt original.txt >/dev/null 2>&1 || true; } &&
  "$keldoran" fixed.txt expected.txt 4 </dev/null >/dev/null)
grep -qxF "$diagnostic" "$scratch/report" || { echo "FAILED: the diagnostic"; exit 1; }
grep -qxF "$read_as" "$scratch/report" || { echo "FAILED: the file was not read as the set-up reads it"; exit 1; }
if ! cmp "$scratch/expected.txt" "$scratch/velmark.txt"; then
  echo "FAILED: the written buffer is not what velfix and keldoran write"
  diff <(tr -d '\r' <"$scratch/expected.txt") <(tr -d '\r' <"$scratch/velmark.txt") | head -20
  cat -A "$scratch/velmark.txt" | head -6
  exit 1
fi
echo "$editor wrote what velfix and keldoran write"
