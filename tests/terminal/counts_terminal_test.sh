#!/usr/bin/env bash
# The running line counts on a pseudo-terminal (`script`): far fewer counts
# than lines are shown, in ascending order, and the last one always, before
# whatever follows it.
set -euo pipefail

velcheck=$(realpath "$1")
keldoran=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

lines=60000
awk -v n=$lines 'BEGIN { for (i = 1; i <= n; i++) printf "QQ%d,JO31AB,2,438.125,25,(),comment\r\n", i }' >map.txt
{ cat map.txt; printf 'QQ0 (QQ1\r\n'; } >faulty.txt

fail() { echo "counts_terminal_test: $*" >&2; exit 1; }

# check TRANSCRIPT LAST FOLLOWER: the counts "N\r" in it ascend, there are
# fewer than a tenth of LAST, and "LAST\r" is the last of them, followed by FOLLOWER.
check() {
  local transcript=$1 last=$2 follower=$3 counts
  counts=$(grep -aoE '[0-9]+'$'\r' "$transcript" | tr -d '\r' || true)
  [[ -n $counts ]] || fail "$transcript: no count shown"
  sort -n -c <<<"$counts" 2>/dev/null || fail "$transcript: counts out of order"
  (($(wc -l <<<"$counts") < last / 10)) || fail "$transcript: $(wc -l <<<"$counts") counts shown for $last lines"
  [[ $(tail -n 1 <<<"$counts") == "$last" ]] || fail "$transcript: the last count shown is $(tail -n 1 <<<"$counts")"
  grep -aq "$last"$'\r'".*$follower" "$transcript" || fail "$transcript: '$follower' does not follow the last count"
}

script -qc "$velcheck map.txt" /dev/null </dev/null >velcheck.screen
check velcheck.screen $lines "$lines records in $lines lines"

script -qc "$keldoran map.txt out.txt" /dev/null </dev/null >keldoran.screen
check keldoran.screen $lines ""
cmp -s out.txt <(LC_ALL=C sort map.txt) || fail "keldoran's sorted file differs"

script -qc "$keldoran faulty.txt out2.txt" /dev/null </dev/null >fault.screen
check fault.screen $((lines + 1)) "Fehlende Klammer-Zu in Zeile $((lines + 1))!"
[[ ! -e out2.txt ]] || fail "keldoran wrote a file despite the fault"
echo "counts_terminal_test: passed"
