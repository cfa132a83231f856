#!/usr/bin/env bash
# `cmake --install` of this build into a scratch prefix installs exactly the
# files of the list, the programs executable, the links (`PATH -> TARGET`
# there) with their targets and the rest plain files, and no folder that
# holds none of them.
set -euo pipefail
build=$1
expected_files=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"

# The list's paths, a link's without its target.
expected_paths() { sed 's/ -> .*//' "$expected_files"; }

# Every folder on the way to an expected file, the prefix itself as ".".
expected_folders() {
  local path
  expected_paths | while read -r path; do
    while [[ $path == */* ]]; do
      path=${path%/*}
      echo "$path"
    done
  done
  echo .
}

status=0
check() {
  local what=$1 expected=$2 found=$3
  if ! diff -u --label "expected $what" --label "installed $what" "$expected" "$found"; then
    status=1
  fi
}
cd "$prefix"
check files <(expected_paths | sort) <(find . -type f -o -type l | sed 's|^\./||' | sort)
check links <(grep ' -> ' "$expected_files" | sort) <(find . -type l -printf '%P -> %l\n' | sort)
check folders <(expected_folders | sort -u) <(find . -type d | sed 's|^\./||' | sort)
check modes <(grep -v ' -> ' "$expected_files" | sed 's|^bin/.*|755 &|; t; s|^|644 |' | sort -k2) \
  <(find . -type f -printf '%m %P\n' | sort -k2)
for page in share/man/man*/*.gz; do
  [[ $(gzip -dc "$page" | head -c 4) == '.TH ' ]] || { echo "$page is no compressed manual page"; status=1; }
done
((status == 0)) && echo "install test passed"
exit "$status"
