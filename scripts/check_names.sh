#!/usr/bin/env bash
# check_names.sh BUILD: checks every C++ source that BUILD/compile_commands.json
# compiles, and the headers beside them, against the naming rule of
# .clang-tidy; prints each name that breaks it and fails when there is one.
# The files run in parallel, one a processor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)

cd "$root"
folders=()
while IFS= read -r folder; do
  folders+=("$folder")
done < <(git ls-files '*.cpp' '*.hpp' | xargs -n1 dirname | sort -u)
escaped_root=$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$root")
in_folders="^$escaped_root/($(IFS='|'; echo "${folders[*]}"))/[^/]*"
if ! output=$(run-clang-tidy -quiet -j "$(nproc)" -p "$build" -header-filter "$in_folders\\.hpp\$" "$in_folders\\.cpp\$" 2>&1); then
  grep -E '(error|warning): ' <<<"$output" | sort -u || tail -20 <<<"$output"
  exit 1
fi
