#!/usr/bin/env bash
# keldoran on a real terminal: tmux at 80 x 25 runs it in a plain shell in a
# folder of small map files, types the answers with send-keys and reads rows,
# cursor and bells. Covered: the dialogue's rows and fields, a rejected
# source name, names typed with '/', '-' and '_', Escape, the examples
# question of the help text, the save question of an unchanged input and the
# prompt for another target name.
set -euo pipefail

keldoran=$1
work=$(mktemp -d)
source "$(dirname "${BASH_SOURCE[0]}")/../support/tmux_session.sh"

maps="$work/karten"
mkdir "$maps"
ln -s "$keldoran" "$maps/keldoran"

# A header line and three station lines out of order, with callsign groups
# to normalise; and what sorting them gives.
crlf() { printf '%s\r\n' "$@"; }
stations=(
  'qq3ef,JO31AB,2,438.125,25,(qq1ab),Sued'
  '  qq1ab,JO31AB,2,438.125,25,(qq3ef, QQ2CD#),Relay north'
  'QQ2CD,JO31AB,2,438.125,25,(QQ1AB#),Ost'
)
sorted_stations=(
  '  QQ1AB,JO31AB,2,438.125,25,(QQ2CD#,QQ3EF),Relay north'
  'QQ2CD,JO31AB,2,438.125,25,(QQ1AB#),Ost'
  'QQ3EF,JO31AB,2,438.125,25,(QQ1AB),Sued'
)
crlf 'Karte Nord' "${stations[@]}" >"$maps/karte.txt"
crlf 'Karte Nord' "${sorted_stations[@]}" >"$work/karte.sorted"
crlf "${stations[@]}" >"$maps/liste.txt"
crlf "${sorted_stations[@]}" >"$work/liste.sorted"
crlf 'Kopf eins' 'Kopf zwei' 'Kopf drei' >"$maps/klein.txt"
mkdir "$maps/ordner"
mkdir "$maps/sub"
crlf 'Karte Nord' "${stations[@]}" >"$maps/sub/net-1_x.txt"
cp "$maps/sub/net-1_x.txt" "$work/net.unsorted"

start_session keldoran-terminal-test "$maps"
write_runner './keldoran "$@"'

row() { screen | sed -n "$1p"; }
# keldoran sleeps in its read of the next key; before that it may still drop
# keys typed ahead of the field.
waits_for_key() {
  local pid
  pid=$(program_pid) && [[ $(ps -o stat= -p "$pid") == S* ]]
}
field_ready() { waits_for_key && [[ $(row "$1") == "$2" && $(cursor) == "$3 $4" ]]; }
# wait_field ROW TEXT X Y: row ROW (from 1) reads TEXT, trailing blanks
# dropped, the cursor stands at X, Y (from 0) and keldoran waits for a key.
wait_field() { wait_until "row $1 \"$2\" with the cursor at $3 $4" field_ready "$@"; }
# The pane's terminal settings, read from outside the pane.
tty_settings() { stty -g -F "$(tm display-message -p '#{pane_tty}')"; }
# The run has ended once ./run has written the exit code; the raw output
# then holds every bell that keldoran sounded, and the terminal is back in
# the shell's settings.
wait_exit() {
  wait_line "exit=$1"
  wait_until "the exit code in the raw output" output_has "exit=$1"
  [[ $(tty_settings) == "$shell_tty" ]] || fail "the terminal settings after keldoran: $(tty_settings), before: $shell_tty"
}
# same_screen FILE WHAT: the whole screen is FILE followed by empty rows.
same_screen() {
  local rows
  { cat "$1"; for ((rows = $(wc -l <"$1"); rows < 25; rows++)); do echo; done; } | diff -u --label expected --label screen - <(screen) || fail "$2"
}
folder_state() {
  (cd "$maps" && find . -mindepth 1 \( -name before -o -name after \) -prune -o -printf '%p %y %s %T@ %m\n' | sort)
}

shell_tty=$(tty_settings)

# --- The dialogue: three prompts on rows 3 to 5, fields from column 23 -----
# It starts on a cleared screen.
mark_output
run 'seq 1 30; ./run'
wait_field 3 'QuellDateiName      :' 22 2
cat >"$work/expected" <<'SCREEN'
KELDORAN written by ZANDO (QZ0QQQ)

QuellDateiName      :


SCREEN
same_screen "$work/expected" "the dialogue's first screen"

# A name that does not open brings back the same prompt, its field empty,
# and nothing on rows 4 and 5.
keys -l fehlt.txt
wait_field 3 'QuellDateiName      : fehlt.txt' 31 2
keys Enter
wait_field 3 'QuellDateiName      :' 22 2
same_screen "$work/expected" "the source prompt after a name that does not open"

keys -l karte.txt
wait_field 3 'QuellDateiName      : karte.txt' 31 2
keys Enter
wait_field 4 'ZielDateiName       : karte.txt' 31 3
keys Enter
wait_field 5 'Startzeile/Suchwort : 0' 23 4
cat >"$work/expected" <<'SCREEN'
KELDORAN written by ZANDO (QZ0QQQ)

QuellDateiName      : karte.txt
ZielDateiName       : karte.txt
Startzeile/Suchwort : 0

SCREEN
same_screen "$work/expected" "the three prompts with their defaults"

# One header line: the file is sorted into itself from its second line on.
keys BSpace
wait_field 5 'Startzeile/Suchwort :' 22 4
keys 1
wait_field 5 'Startzeile/Suchwort : 1' 23 4
keys Enter
wait_exit 0
# The running count on row 6 ends with the cursor at its start; the way out
# ends that line, so the last count stays above what follows.
cat >"$work/expected" <<'SCREEN'
KELDORAN written by ZANDO (QZ0QQQ)

QuellDateiName      : karte.txt
ZielDateiName       : karte.txt
Startzeile/Suchwort : 1
4
exit=0
$
SCREEN
same_screen "$work/expected" "the screen after the dialogue's run"
cmp "$work/karte.sorted" "$maps/karte.txt" || fail "karte.txt sorted from its second line"
bells_are 0 || fail "no bell in the dialogue"

# --- Names as a Linux user types them: a folder, '-' and '_' ---------------
# The source in a subfolder is read and the result saved under the typed
# target name; the source keeps its lines.
clear_screen
mark_output
run './run'
wait_field 3 'QuellDateiName      :' 22 2
keys -l sub/net-1_x.txt
wait_field 3 'QuellDateiName      : sub/net-1_x.txt' 37 2
keys Enter
wait_field 4 'ZielDateiName       : sub/net-1_x.txt' 37 3
keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
wait_field 4 'ZielDateiName       :' 22 3
keys -l my-map_1.txt
wait_field 4 'ZielDateiName       : my-map_1.txt' 34 3
keys Enter
wait_field 5 'Startzeile/Suchwort : 0' 23 4
keys BSpace
wait_field 5 'Startzeile/Suchwort :' 22 4
keys 1
wait_field 5 'Startzeile/Suchwort : 1' 23 4
keys Enter
wait_exit 0
cat >"$work/expected" <<'SCREEN'
KELDORAN written by ZANDO (QZ0QQQ)

QuellDateiName      : sub/net-1_x.txt
ZielDateiName       : my-map_1.txt
Startzeile/Suchwort : 1
4
exit=0
$
SCREEN
same_screen "$work/expected" "the screen after names with '/', '-' and '_'"
cmp "$work/karte.sorted" "$maps/my-map_1.txt" || fail "sub/net-1_x.txt sorted into my-map_1.txt"
cmp "$work/net.unsorted" "$maps/sub/net-1_x.txt" || fail "sub/net-1_x.txt unchanged"

# --- The last count above the shell's prompt -------------------------------
# keldoran started straight from the shell, with no line between its end and
# the prompt.
clear_screen
prompt_below_count() { [[ $(row 3) == 3 && $(row 4) == '$' ]]; }
run './keldoran liste.txt'
wait_until "the prompt on row 4, below the count" prompt_below_count
cat >"$work/expected" <<'SCREEN'
$ ./keldoran liste.txt
KELDORAN written by ZANDO (QZ0QQQ)
3
$
SCREEN
same_screen "$work/expected" "the last count above the prompt"
[[ $(cursor) == "2 3" ]] || fail "the cursor behind the prompt on row 4"
cmp "$work/liste.sorted" "$maps/liste.txt" || fail "liste.txt sorted"

# --- Escape at the target prompt -------------------------------------------
clear_screen
run 'stty -g >before'
wait_until "the saved settings" test -s "$maps/before"
before=$(folder_state)
mark_output
run './run'
wait_field 3 'QuellDateiName      :' 22 2
keys -l karte.txt
wait_field 3 'QuellDateiName      : karte.txt' 31 2
keys Enter
wait_field 4 'ZielDateiName       : karte.txt' 31 3
keys Escape
wait_exit 0
cat >"$work/expected" <<'SCREEN'
KELDORAN written by ZANDO (QZ0QQQ)

QuellDateiName      : karte.txt
ZielDateiName       : karte.txt
Programm abgebrochen!!!
exit=0
$
SCREEN
same_screen "$work/expected" "the screen after Escape"
[[ $(folder_state) == "$before" ]] || fail "nothing written after Escape"
cmp "$work/karte.sorted" "$maps/karte.txt" || fail "karte.txt unchanged after Escape"
# The terminal works as before: the settings are the ones saved before
# keldoran started, and the typed command line is echoed again.
settings_restored
has_line '$ cmp -s before after && echo stty-gleich || echo stty-anders' || fail "echo of typed text"

# --- The examples question of the help text --------------------------------
clear_screen
mark_output
run "./run '?'"
wait_field 22 'Willst Du Beispiele (J/N) ? N' 29 21
cat >"$work/expected" <<'SCREEN'
$ ./run '?'
KELDORAN written by ZANDO (QZ0QQQ)

KELDORAN sortiert die Calls einer Velmark-Datei!
Aufruf-Syntax:
  KELDORAN [<QuellDatei> [<ZielDatei>] [<StartZeile> | "<Suchwort>"]] | [ ? ]
    Eckige Klammern bedeuten, dass diese Paramer optional sind
    Groesser-/Kleinerzeichen-Texte steht anstelle des Parameters
    Senkrechter Strich bedeutet ein ENTWEDER-ODER

    <QuellDatei> : Name der zu bearbeitenden Datei
    <ZielDatei>  : Name der Datei, in die das Ergebnis gespeichert werden soll
                   (bei Fehlen wird wieder in die QuellDatei geschrieben)
    <StartZeile> : Anzahl der Zeilen, die uebersprungen werden sollen
                   bzw. Zeile AB NULL GEZAEHLT, ab der sortiert wird
                   (bei Fehlen wird alles Sortiert)
    "<Suchwort>" : Anstelle der Angabe der StartZeile kann auch ein Suchwort
                   (in Anfuehrungszeichen) stehen. In diesem Fall wird ab der
                   naechten Zeile sortiert, nach der das Suchwort zum ersten
                   mal gefunden worden ist

Willst Du Beispiele (J/N) ? N
SCREEN
same_screen "$work/expected" "the help text and its question"
keys BSpace
wait_field 22 'Willst Du Beispiele (J/N) ?' 28 21
keys J
wait_field 22 'Willst Du Beispiele (J/N) ? J' 29 21
keys Enter
wait_exit 0
# 43 lines in all: the top 18 have scrolled away.
cat >"$work/expected" <<'SCREEN'
                   naechten Zeile sortiert, nach der das Suchwort zum ersten
                   mal gefunden worden ist

Willst Du Beispiele (J/N) ? J
  Beispiele:
    KELDORAN
      ohne Parameter startet das Programm im interaktiven Modus
    KELDORAN test
      sortiert die GANZE Datei "test"; das Ergebnis steht AUCH in "test"
    KELDORAN testeins testzwei
      sortiert die GANZE Datei "testeins" in "testzwei"
    KELDORAN test 123
      sortiert die Datei "test" ab Zeile 124 auf sich selbst
    KELDORAN test "link"
      sortiert die Datei "test" auf sich selbst, beginnen mit der
      Zeile, die auf die Zeile mit dem Wort "link" folgt
    KELDORAN testeins testzwei 123
      sortiert die Datei "testeins" in "testzwei" ab Zeile 124
    KELDORAN testeins testzwei "link"
      sortiert die Datei "testeins" auf "testzwei", beginnend mit
      der Folgezeile der Zeile, in der das Wort "link" steht
    KELDORAN ?
      Bringt diesen Hilfstext
exit=0
$
SCREEN
same_screen "$work/expected" "the examples below the question"
bells_are 0 || fail "no bell at the examples question"

# The field is two cells wide: a J typed behind the N stays in the last cell
# with a bell, and the answer beginning with N shows no examples.
clear_screen
mark_output
run "./run '?'"
wait_field 22 'Willst Du Beispiele (J/N) ? N' 29 21
keys J
wait_field 22 'Willst Du Beispiele (J/N) ? NJ' 29 21
wait_bells 1
keys Enter
wait_exit 0
[[ $(row 23) == 'exit=0' ]] || fail "no examples after the answer NJ"
bells_are 1 || fail "one bell at the answer NJ"

# --- The save question after an input that ends inside the header ----------
clear_screen
mark_output
run './run klein.txt kopie.txt 99'
wait_field 4 'Datei trotzdem abspeichern? N' 28 3
cat >"$work/expected" <<'SCREEN'
$ ./run klein.txt kopie.txt 99
KELDORAN written by ZANDO (QZ0QQQ)
Keine Veraenderung vorgenommen!
Datei trotzdem abspeichern? N
SCREEN
same_screen "$work/expected" "the save question"
# The default fills the one-cell field: showing it rings once, and J
# replaces the N with a second bell.
wait_bells 1
keys J
wait_field 4 'Datei trotzdem abspeichern? J' 28 3
wait_bells 2
keys Enter
wait_exit 0
cmp "$maps/klein.txt" "$maps/kopie.txt" || fail "kopie.txt a copy of klein.txt"
bells_are 2 || fail "two bells at the save question"

# --- Another name when the target cannot be created ------------------------
clear_screen
mark_output
run './run liste.txt ordner'
wait_field 4 'Bitte neuen Namen eingeben oder ESC druecken : ordner' 53 3
cat >"$work/expected" <<'SCREEN'
$ ./run liste.txt ordner
KELDORAN written by ZANDO (QZ0QQQ)
Kann ZielDatei "ordner" nicht oeffnen!
Bitte neuen Namen eingeben oder ESC druecken : ordner
SCREEN
same_screen "$work/expected" "the retry prompt"
# The field runs from column 48 to 78, 31 cells: the 31st character typed
# lands in the last cell with a bell, and the next one replaces it.
keys BSpace BSpace BSpace BSpace BSpace BSpace
wait_field 4 'Bitte neuen Namen eingeben oder ESC druecken :' 47 3
keys -l abcdefghijklmnopqrstuvwxyz.neu
wait_field 4 'Bitte neuen Namen eingeben oder ESC druecken : abcdefghijklmnopqrstuvwxyz.neu' 77 3
bells_are 0 || fail "no bell while the field has room"
keys X
wait_field 4 'Bitte neuen Namen eingeben oder ESC druecken : abcdefghijklmnopqrstuvwxyz.neuX' 77 3
wait_bells 1
keys Y
wait_field 4 'Bitte neuen Namen eingeben oder ESC druecken : abcdefghijklmnopqrstuvwxyz.neuY' 77 3
wait_bells 2
keys Enter
wait_exit 0
cmp "$work/liste.sorted" "$maps/abcdefghijklmnopqrstuvwxyz.neuY" || fail "the result saved under the new name"
[[ -d $maps/ordner && -z $(ls -A "$maps/ordner") ]] || fail "the folder ordner left alone"
bells_are 2 || fail "two bells at the retry prompt"

# Every file in the folder is one that a step above meant to write.
expected_names='abcdefghijklmnopqrstuvwxyz.neuY after before karte.txt keldoran klein.txt kopie.txt liste.txt my-map_1.txt ordner run sub'
[[ $(ls -A "$maps" | tr '\n' ' ') == "$expected_names " ]] || fail "no other file in the folder: $(ls -A "$maps" | tr '\n' ' ')"

echo "keldoran terminal test passed"
