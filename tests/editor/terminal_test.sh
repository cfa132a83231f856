#!/usr/bin/env bash
# The line editor on a real terminal: tmux at 80 x 25 runs the probe in a
# plain shell, types keys with send-keys and reads the screen with
# capture-pane. Bells are counted in the pane's raw output (pipe-pane).
# Every wait polls with a deadline, so a slow machine only makes it slower.
set -euo pipefail

probe=$1
work=$(mktemp -d)
socket="editor-terminal-test-$$-$RANDOM"
export LC_ALL=C.UTF-8

tm() { tmux -u -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

screen() { tm capture-pane -p; }
bells() { tr -dc '\a' <"$work/pane.bytes" | wc -c; }
fail() {
  echo "FAILED: $1"
  echo "--- screen ---"
  screen
  echo "--- bells: $(bells)"
  exit 1
}
wait_until() {
  local what=$1
  shift
  local deadline=$((SECONDS + 30))
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.1
  done
}
has_line() { screen | grep -qxF -- "$1"; }
has_text() { screen | grep -qF -- "$1"; }
line_count_is() { [[ $(screen | grep -cxF -- "$1") -eq $2 ]]; }
bells_are() { [[ $(bells) -eq $1 ]]; }
wait_line() { wait_until "the line \"$1\"" has_line "$1"; }
wait_text() { wait_until "the text \"$1\"" has_text "$1"; }
wait_bells() { wait_until "$1 bells" bells_are "$1"; }
keys() { tm send-keys "$@"; }
run() { keys -l "$1" && keys Enter; }
clear_screen() {
  run "printf '\\033[H\\033[2J'"
  wait_until "a cleared screen" has_line '$'
}
# The probe runs under ./run, a plain sh that takes the terminal's settings
# as the probe left them before the interactive shell could put back its
# own (bash does so after a job that a signal ended).
probe_pid() { pgrep -P "$(pgrep -P "$(tm display-message -p '#{pane_pid}')")"; }
settings_restored() {
  run 'cmp -s before after && echo stty-gleich || echo stty-anders'
  wait_line 'stty-gleich'
}

ln -s "$probe" "$work/probe"
cat >"$work/run" <<'RUN'
#!/bin/sh
rm -f after
trap : INT
./probe
echo "exit=$?"
stty -g >after
RUN
chmod +x "$work/run"
: >"$work/pane.bytes"
tm new-session -d -x 80 -y 25 -c "$work" \
  "env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 PS1='$ ' bash --norc --noprofile --noediting -i"
tm pipe-pane -o "cat >>'$work/pane.bytes'"
wait_until "the shell" has_line '$'

# Text on the screen already, and the probe starting in column 8 of row 5.
run "stty -g >before; printf 'eins\\nzwei\\n'"
wait_line 'zwei'
run "printf 'vorher '; ./run"
wait_line 'Willst Du Beispiele (J/N) ? N'

# Examples question: J lands in the last cell behind the N and rings;
# Home and Delete leave the J alone.
keys J
wait_line 'Willst Du Beispiele (J/N) ? NJ'
wait_bells 1
keys Home DC Enter
wait_line 'Antwort: J'

# Source prompt: every editing key, and F2 rings.
wait_line 'QuellDateiName      : ALT.TXT'
keys Home Right DC End Left BSpace F2 x
wait_line 'QuellDateiName      : AT.TxT'
wait_bells 2
keys Enter
wait_line 'Antwort: AT.TxT'

# Start prompt: a typed umlaut becomes its code-page code and is shown
# again as itself; Up rings.
wait_line 'Startzeile/Suchwort : 0'
keys BSpace
keys -l 'ä'
keys Up
wait_line 'Startzeile/Suchwort : ä'
wait_bells 3
keys Enter
wait_line 'Antwort: ä'

# Retry prompt: the 40-character default runs past the 31-cell field into
# the next row, the cursor is pulled back onto cell 31 with a bell, and a
# character typed there cuts the text to 31.
wait_line 'Bitte neuen Namen eingeben oder ESC druecken : ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456'
wait_bells 4
keys X
wait_line 'Bitte neuen Namen eingeben oder ESC druecken : ABCDEFGHIJKLMNOPQRSTUVWXYZ0123X'
wait_bells 5
keys Enter
wait_line 'Antwort: ABCDEFGHIJKLMNOPQRSTUVWXYZ0123X'

# Escape ends the program with its message and exit code 0.
wait_until "the second examples question" line_count_is 'Willst Du Beispiele (J/N) ? N' 1
keys Escape
wait_line 'exit=0'

expected="$work/expected"
cat >"$expected" <<'SCREEN'
$ stty -g >before; printf 'eins\nzwei\n'
eins
zwei
$ printf 'vorher '; ./run
vorher Start bei Spalte 8, Zeile 5
Willst Du Beispiele (J/N) ? J
Antwort: J
QuellDateiName      : AT.TxT
Antwort: AT.TxT
Startzeile/Suchwort : ä
Antwort: ä
Bitte neuen Namen eingeben oder ESC druecken : ABCDEFGHIJKLMNOPQRSTUVWXYZ0123X
Antwort: ABCDEFGHIJKLMNOPQRSTUVWXYZ0123X
Willst Du Beispiele (J/N) ? N
Programm abgebrochen!!!
exit=0
$
SCREEN
screen | head -n 17 | diff -u "$expected" - || fail "the screen after Escape"
bells_are 5 || fail "5 bells in all"

# The terminal works as before: the settings are the ones saved before the
# probe, and the typed command line is echoed by the terminal itself.
settings_restored
has_line '$ cmp -s before after && echo stty-gleich || echo stty-anders' || fail "echo of typed text"

# The break key and the signals TERM and HUP end the probe with their usual
# exit codes and restore the terminal too. They end it within the field's
# line, so the exit code follows on that line.
clear_screen
run './run'
wait_line 'Willst Du Beispiele (J/N) ? N'
keys C-c
wait_text 'exit=130'
settings_restored

for signal in TERM HUP; do
  clear_screen
  run './run'
  wait_line 'Willst Du Beispiele (J/N) ? N'
  kill -s "$signal" "$(probe_pid)"
  wait_text "exit=$((128 + $(kill -l "$signal")))"
  settings_restored
done

# On a wider terminal the console still wraps at column 80, so the long
# default runs on into the next row as before and the field stays in place.
tm resize-window -x 100 -y 25
clear_screen
run './run'
wait_line 'Willst Du Beispiele (J/N) ? N'
keys Enter
wait_line 'QuellDateiName      : ALT.TXT'
keys Enter
wait_line 'Startzeile/Suchwort : 0'
keys Enter
wait_line 'Bitte neuen Namen eingeben oder ESC druecken : ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456'
wait_line '789.TXT'
keys X
wait_line 'Bitte neuen Namen eingeben oder ESC druecken : ABCDEFGHIJKLMNOPQRSTUVWXYZ0123X'
keys Enter
wait_line 'Antwort: ABCDEFGHIJKLMNOPQRSTUVWXYZ0123X'
keys Escape
wait_line 'exit=0'

echo "terminal test passed"
