# Bash completions of the five velmark tools: their options, and file and
# folder names where a program takes one. One file for all five, installed
# under each program's name, so that bash-completion's loader finds it for
# whichever program is completed first; it needs nothing of bash-completion.

# COMPREPLY: the file and folder names that begin with $1, which readline
# quotes and marks as names (a folder with its slash).
_velmark_files() {
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$1")
}

# COMPREPLY: the words of $1 that begin with $2.
_velmark_words() {
  mapfile -t COMPREPLY < <(compgen -W "$1" -- "$2")
}

# One word of a program that takes options and one or two file names: $1
# its options, $2 those followed by a file name, $3 those followed by some
# other value (a number, a word), which is left to the user.
_velmark_options_and_files() {
  local options=$1 file_options=$2 value_options=$3
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  # `--output=NAME` reaches us cut at the "=" (COMP_WORDBREAKS): the word
  # before the "=" is the option, the one after it the value.
  if [[ $cur == = ]]; then
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD >= 2)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  if [[ " $file_options " == *" $prev "* ]]; then
    _velmark_files "$cur"
    return
  fi
  if [[ " $value_options " == *" $prev "* ]]; then
    COMPREPLY=()
    return
  fi
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      _velmark_files "$cur"
      return
    fi
  done
  if [[ $cur == -* ]]; then
    _velmark_words "$options" "$cur"
  else
    _velmark_files "$cur"
  fi
}

# keldoran SOURCE [TARGET] [STARTLINE | "WORD"], or ?, --help, --version
# alone; the start line or search word is the user's to type.
_velmark_keldoran() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  case $COMP_CWORD in
    1)
      if [[ $cur == -* ]]; then
        _velmark_words "--help --version" "$cur"
      else
        _velmark_files "$cur"
        if [[ -z $cur || $cur == '?' ]]; then COMPREPLY+=('?'); fi
      fi
      ;;
    2)
      case ${COMP_WORDS[1]} in
        '?' | --help | --version) ;;
        *) _velmark_files "$cur" ;;
      esac
      ;;
  esac
}

# velcheck [MAPFILE], or --help, --version alone; further words are ignored.
_velmark_velcheck() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  ((COMP_CWORD == 1)) || return
  if [[ $cur == -* ]]; then
    _velmark_words "--help --version" "$cur"
  else
    _velmark_files "$cur"
  fi
}

_velmark_velmap() {
  _velmark_options_and_files "-o --output --header --header-word -h --help --version --" \
    "-o --output" "--header --header-word"
}

_velmark_velfix() {
  _velmark_options_and_files \
    "--write -o --output --check --drop-one-sided --drop-missing --header --header-word -h --help --version --" \
    "-o --output" "--header --header-word"
}

# velmark-lsp takes options only; --max-message-bytes= is followed by its
# number, without a blank.
_velmark_velmark_lsp() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  [[ $cur == -* ]] || return
  _velmark_words "--stdio --max-message-bytes= --help --version" "$cur"
  [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
  return 0
}

complete -F _velmark_keldoran keldoran
complete -F _velmark_velcheck velcheck
complete -F _velmark_velmap velmap
complete -F _velmark_velfix velfix
complete -F _velmark_velmark_lsp velmark-lsp
