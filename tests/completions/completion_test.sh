#!/usr/bin/env bash
# The bash completions, as bash calls them: the words of a command line in
# COMP_WORDS (cut at "=" as COMP_WORDBREAKS cuts them), the word being
# completed in COMP_CWORD, and the function that `complete` registered for
# the program; COMPREPLY, sorted, must be the expected candidates. Run in a
# scratch folder of known files. Then every option that a program's --help
# names must be offered for a word that begins with "-".
# Arguments: the completions file, then PROGRAM=PATH for each built program.
set -uo pipefail
completions=$(realpath "$1")
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir maps
touch map.txt map.svg 'my map.txt' maps/north.txt
source "$completions"

status=0
fail() {
  echo "FAILED: $1"
  status=1
}

# Prints the candidates for the command line $@, the last word the one
# completed (empty for a blank after the words), one a line, sorted.
candidates() {
  local program=$1 function
  function=$(complete -p "$program" 2>/dev/null | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  [[ -n $function ]] || { echo "(no completion for $program)"; return; }
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "$function" "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

# Each case: the words (the last one completed), "::", the candidates ("" none).
check() {
  local words=() expected=() word
  while [[ $1 != '::' ]]; do words+=("$1"); shift; done
  shift
  for word; do expected+=("$word"); done
  local found wanted
  found=$(candidates "${words[@]}")
  wanted=$( ((${#expected[@]} == 0)) || printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
  [[ $found == "$wanted" ]] || fail "$(printf '[%s] ' "${words[@]}"): expected $(tr '\n' ' ' <<<"$wanted"), found $(tr '\n' ' ' <<<"$found")"
}

all_files=(map.svg map.txt maps 'my map.txt')
# keldoran: a source (or ?), a target, then the start line or word is typed.
check keldoran '' :: "${all_files[@]}" '?'
check keldoran '?' :: '?'
check keldoran map :: map.svg map.txt maps
check keldoran maps/ :: maps/north.txt
check keldoran 'my' :: 'my map.txt'
check keldoran --v :: --version
check keldoran - :: --help --version
check keldoran map.txt '' :: "${all_files[@]}"
check keldoran map.txt sorted.txt '' ::
check keldoran '?' '' ::
check keldoran --help '' ::
# velcheck: one map file, or --help or --version alone.
check velcheck '' :: "${all_files[@]}"
check velcheck --h :: --help
check velcheck map.txt '' ::
# velmap and velfix: options, file names, and the values of the options.
check velmap '' :: "${all_files[@]}"
check velmap --header '' ::
check velmap --header-word 'Call' ::
check velmap --header 4 map.t :: map.txt
check velmap -o map.s :: map.svg
check velmap --output = map.s :: map.svg
check velmap --output = :: "${all_files[@]}"
check velmap --header = '' ::
check velmap --head :: --header --header-word
check velmap -- -x :: 
check velmap -- ma :: map.svg map.txt maps
check velfix --dr :: --drop-missing --drop-one-sided
check velfix --write --c :: --check
check velfix -o 'my' :: 'my map.txt'
check velfix --check maps/ :: maps/north.txt
# velmark-lsp takes no file.
check velmark-lsp '' ::
check velmark-lsp --m :: --max-message-bytes=
check velmark-lsp --s :: --stdio
check nothing-of-ours '' :: '(no completion for nothing-of-ours)'

# Every option of a program's --help is among its completions: one or two
# dashes and letters, between blanks, brackets, commas or bars (so not
# patch's -p0), with the "=" that an option takes its value behind.
for pair; do
  program=${pair%%=*}
  path=${pair#*=}
  help=$("$path" --help) || fail "$program --help"
  offered=$(candidates "$program" -)
  while read -r option; do
    grep -qxF -- "$option" <<<"$offered" || fail "$program: $option of --help is not completed"
  done < <(grep -oE '(^|[][ ,|])--?[a-z][a-z-]*([]= ,|]|$)' <<<"$help" | sed 's/^[][ ,|]//; s/[] ,|]$//' | sort -u)
done

((status == 0)) && echo "completion test passed"
exit "$status"
