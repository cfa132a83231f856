#!/usr/bin/env bash
# The line editor on a real terminal: tmux at 80 x 25 runs the probe in a
# plain shell, types keys with send-keys and reads the screen with
# capture-pane. Bells are counted in the pane's raw output (pipe-pane).
set -euo pipefail

probe=$1
work=$(mktemp -d)
source "$(dirname "${BASH_SOURCE[0]}")/../support/tmux_session.sh"

ln -s "$probe" "$work/probe"
start_session editor-terminal-test "$work"
write_runner ./probe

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
# line, which the way out ends, so the exit code follows on a line of its own.
clear_screen
run './run'
wait_line 'Willst Du Beispiele (J/N) ? N'
keys C-c
wait_line 'exit=130'
has_line 'Willst Du Beispiele (J/N) ? N' || fail "the field's line kept after the break key"
settings_restored

for signal in TERM HUP; do
  clear_screen
  run './run'
  wait_line 'Willst Du Beispiele (J/N) ? N'
  kill -s "$signal" "$(program_pid)"
  wait_line "exit=$((128 + $(kill -l "$signal")))"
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
