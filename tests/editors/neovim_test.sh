#!/usr/bin/env bash
# Runs one of the Lua scripts here in a headless Neovim (Debian's) with the
# repository's editors/vim first on the runtimepath, as a user's package
# would be, and no other set-up: --clean, and every XDG folder and HOME in a
# scratch folder. The script writes what it checked to a report, one fact a
# line, and ends Neovim with status 1 on any failure.
#   neovim_test.sh SCRIPT.lua [VELMARK_LSP]
set -euo pipefail
script=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for folder in config data state cache runtime home files; do mkdir -m 700 "$scratch/$folder"; done

status=0
HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_STATE_HOME=$scratch/state \
  XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/runtime \
  VELMARK_TESTS=$here VELMARK_FILES=$scratch/files VELMARK_REPORT=$scratch/report VELMARK_LSP=${2:-} \
  timeout 120 nvim --headless --clean -n --cmd "set runtimepath^=$here/../../editors/vim" \
  -c "luafile $here/$script" </dev/null >/dev/null 2>&1 || status=$?
cat "$scratch/report" 2>/dev/null || true
((status == 0)) || { echo "FAILED: Neovim ended with status $status"; exit 1; }
grep -q '^passed$' "$scratch/report" || { echo "FAILED: the script did not finish"; exit 1; }
