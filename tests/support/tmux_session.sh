# Sourced by the terminal tests: a private tmux server at 80 x 25 runs a
# plain interactive shell in a given folder; keys are typed with send-keys,
# the screen is read with capture-pane and bells are counted in the pane's
# raw output (pipe-pane). Every wait polls with a deadline, so a slow
# machine only makes a test slower.
#
# The sourcing script sets `work` to a scratch folder of its own, which the
# cleanup removes together with the server.

socket=""
socket_path=""
session_dir=""
output_mark=0
export LC_ALL=C.UTF-8
# A test started from inside tmux still gets a server of its own.
unset TMUX

tm() { tmux -u -L "$socket" -f /dev/null "$@"; }
# The server leaves its socket file behind, so that goes too.
cleanup() {
  if [[ -n $socket ]]; then
    tm kill-server 2>/dev/null || true
    [[ -z $socket_path ]] || rm -f "$socket_path"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# A test stopped from outside (a timeout, Ctrl-C) still cleans up.
trap 'exit 143' TERM
trap 'exit 130' INT

screen() { tm capture-pane -p; }
cursor() { tm display-message -p '#{cursor_x} #{cursor_y}'; }
# The pane's raw output since the last mark_output.
output() { tail -c "+$((output_mark + 1))" "$work/pane.bytes"; }
mark_output() { output_mark=$(stat -c %s "$work/pane.bytes"); }
bells() { output | tr -dc '\a' | wc -c; }
fail() {
  echo "FAILED: $1"
  echo "--- screen ---"
  screen
  echo "--- cursor (x y from 0): $(cursor)"
  echo "--- bells: $(bells)"
  exit 1
}
wait_until() {
  local what=$1
  shift
  local deadline=$((SECONDS + 30))
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.05
  done
}
has_line() { screen | grep -qxF -- "$1"; }
has_text() { screen | grep -qF -- "$1"; }
line_count_is() { [[ $(screen | grep -cxF -- "$1") -eq $2 ]]; }
bells_are() { [[ $(bells) -eq $1 ]]; }
output_has() { output | grep -qaF -- "$1"; }
wait_line() { wait_until "the line \"$1\"" has_line "$1"; }
wait_text() { wait_until "the text \"$1\"" has_text "$1"; }
wait_bells() { wait_until "$1 bells" bells_are "$1"; }
keys() { tm send-keys "$@"; }
run() { keys -l "$1" && keys Enter; }
# Only the new prompt in the top row, and the cursor behind it: type-ahead
# echoed before the screen was cleared would spoil the rows that follow.
cleared() { [[ $(screen | grep -c .) -eq 1 && $(screen | head -n 1) == '$' && $(cursor) == "2 0" ]]; }
clear_screen() {
  run "printf '\\033[H\\033[2J'"
  wait_until "a cleared screen" cleared
}

# The program runs under ./run, a plain sh that takes the terminal's settings
# as the program left them before the interactive shell could put back its
# own (bash does so after a job that a signal ended). $1 is the command line
# that ./run runs.
write_runner() {
  cat >"$session_dir/run" <<RUN
#!/bin/sh
rm -f after
trap : INT
$1
echo "exit=\$?"
stty -g >after
RUN
  chmod +x "$session_dir/run"
}
# The program under ./run: the pane's shell starts ./run, and ./run the program.
program_pid() { pgrep -P "$(pgrep -P "$(tm display-message -p '#{pane_pid}')")"; }
# What ./run saved into ./after once the program had ended matches what
# the test saved into ./before ahead of it.
settings_restored() {
  run 'cmp -s before after && echo stty-gleich || echo stty-anders'
  wait_line 'stty-gleich'
}

# start_session NAME FOLDER: the server (its socket named after NAME) with
# the shell in FOLDER, its prompt "$ ".
start_session() {
  socket="$1-$$-$RANDOM"
  session_dir=$2
  : >"$work/pane.bytes"
  tm new-session -d -x 80 -y 25 -c "$session_dir" \
    "env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 PS1='$ ' bash --norc --noprofile --noediting -i"
  socket_path=$(tm display-message -p '#{socket_path}')
  tm pipe-pane -o "cat >>'$work/pane.bytes'"
  wait_until "the shell" has_line '$'
}
