#!/usr/bin/env bash
# One manual page, as the build filled it in: groff with every warning on,
# man's own rendering with warnings in two locales, and the NAME line that whatis and
# apropos read. Any word on standard error fails the test.
set -euo pipefail
page=$1
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT

groff -man -Tutf8 -ww -z "$page" 2>"$warnings"
# In a plain ASCII locale as in a UTF-8 one, whichever the machine has set.
for locale in C C.UTF-8; do
  LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" >/dev/null 2>>"$warnings"
done
lexgrog "$page" >/dev/null 2>>"$warnings" || echo "no NAME line that lexgrog can read" >>"$warnings"
if [[ -s $warnings ]]; then
  echo "FAILED: $page"
  cat "$warnings"
  exit 1
fi
echo "$page renders without warnings"
