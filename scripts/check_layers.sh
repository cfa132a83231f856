#!/usr/bin/env bash
# Checks the layering of the sources: each folder includes only its own
# headers and those of the layers below it, no two headers share a name, no
# two files include each other in a ring, only console/ speaks termios or
# escape sequences, only system/ (and console/, for the terminal's own
# descriptors) makes the system calls that touch files, and the oracle of
# tests/oracle/ includes no header of the programs. Prints every breach; fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# The folders each folder may include from, itself included.
declare -A allowed=(
  [text]="text"
  [system]="system text"
  [console]="console system text"
  [checker]="checker system text"
  [sorter]="sorter console system text"
  [velmap]="velmap checker system text"
  [mapmodel]="mapmodel checker system text"
  [repairs]="repairs mapmodel checker system text"
  [velfix]="velfix repairs mapmodel checker system text"
  [lsp]="lsp repairs velmap sorter mapmodel checker system text"
)
folders=()
for folder in "${!allowed[@]}"; do [[ -d $folder ]] && folders+=("$folder"); done

breaches=0
breach() { echo "$1"; breaches=$((breaches + 1)); }

declare -A home  # header name -> the folder that holds it
for folder in "${folders[@]}"; do
  for header in "$folder"/*.hpp; do
    [[ -e $header ]] || continue
    name=$(basename "$header")
    [[ -z ${home[$name]:-} ]] || breach "$header and ${home[$name]}/$name share a name, so an include may find either"
    home[$name]=$folder
  done
done

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for folder in "${folders[@]}"; do
  for file in "$folder"/*.cpp "$folder"/*.hpp; do
    [[ -e $file ]] || continue
    module=${file%.*}
    while read -r header; do
      target=${home[$header]:-}
      [[ -n $target ]] || continue
      [[ " ${allowed[$folder]} " == *" $target "* ]] || breach "$file includes $target/$header"
      [[ $target/${header%.hpp} == "$module" ]] || echo "$module $target/${header%.hpp}" >>"$edges"
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  done
done
tsort "$edges" >/dev/null 2>"$edges.loop" || breach "a ring of includes: $(tr '\n' ' ' <"$edges.loop")"
rm -f "$edges.loop"

while read -r file; do
  [[ $file == console/* ]] || breach "$file speaks termios or escape sequences"
done < <(grep -rlE 'termios|\\x1b|\\033|\\e\[' "${folders[@]}" || true)
# A call written "::name(" or one of the names that nothing else uses.
calls='::(open|openat|read|write|pread|pwrite|rename|renameat|fsync|fdatasync|close|unlink|unlinkat|stat|lstat|fstat|ftruncate|mmap|ioctl)\(|\b(openat|fsync|fdatasync|mkstemp|unlinkat|linkat|lstat|fstat|ftruncate|mmap|ioctl|isatty|tcsetattr|tcgetattr)\('
while read -r file; do
  [[ $file == system/* || $file == console/* ]] || breach "$file makes file system calls"
done < <(grep -rlE "$calls" --include='*.cpp' --include='*.hpp' "${folders[@]}" || true)

# The oracle under tests/ is a second reading of the programs, held against
# them: it includes its own headers and the standard library's, nothing else.
for file in tests/oracle/*.cpp tests/oracle/*.hpp; do
  [[ -e $file ]] || continue
  while read -r header; do
    [[ -e tests/oracle/$header ]] || breach "$file includes $header: the oracle shares no code with the programs"
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done

((breaches == 0)) || { echo "$breaches breach(es) of the layering"; exit 1; }
echo "layering holds: ${folders[*]}"
