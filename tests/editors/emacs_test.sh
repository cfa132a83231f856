#!/usr/bin/env bash
# Emacs (Debian's, in batch, no user set-up: -Q and HOME in a scratch folder)
# with the repository's editors/emacs/velmark-mode.el.
#   emacs_test.sh mode VELMARK_LSP   the tests of emacs_test.el
#   emacs_test.sh compile            a copy of the mode byte-compiled, every
#                                    warning an error
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=$here/../../editors/emacs/velmark-mode.el
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/home" "$scratch/files"
export HOME=$scratch/home

case $1 in
  mode)
    VELMARK_TESTS=$here VELMARK_FILES=$scratch/files VELMARK_LSP=$2 \
      timeout 120 emacs --batch -Q -l "$mode" -l "$here/../support/eglot_support.el" -l "$here/emacs_test.el" \
        -f ert-run-tests-batch-and-exit </dev/null
    ;;
  compile)
    cp "$mode" "$scratch/files/"
    timeout 60 emacs --batch -Q --eval '(setq byte-compile-error-on-warn t)' \
      -f batch-byte-compile "$scratch/files/velmark-mode.el" </dev/null
    [[ -f $scratch/files/velmark-mode.elc ]] || { echo "FAILED: no velmark-mode.elc"; exit 1; }
    echo "velmark-mode.el compiled without a warning"
    ;;
  *)
    echo "usage: emacs_test.sh mode VELMARK_LSP | compile" >&2
    exit 2
    ;;
esac
