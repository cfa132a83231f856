#!/usr/bin/env bash
# The Debian package of this build: cpack makes it in a scratch folder,
# dpkg-deb shows its control fields and its files (exactly those of the
# list, under /usr), lintian finds no error in it (nor, in a build with the
# hardening, a program without it), dpkg -x unpacks it into a
# scratch root, and the unpacked programs run there: velcheck on the
# unpacked example map file, keldoran on a copy of it.
set -euo pipefail
build=$1
expected_files=$2
version=$3
hardening=$4  # hardened: the programs must carry Debian's hardening
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
fail() {
  echo "FAILED: $1"
  status=1
}
same() {
  local what=$1 expected=$2 found=$3
  diff -u --label "expected $what" --label "found $what" "$expected" "$found" || fail "$what"
}

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log"
  exit 1
}
packages=("$scratch"/out/*.deb)
((${#packages[@]} == 1)) || { echo "FAILED: one package, found: ${packages[*]}"; exit 1; }
deb=${packages[0]}
architecture=$(dpkg --print-architecture)
[[ $(basename "$deb") == "velmark-tools_${version}_${architecture}.deb" ]] || fail "the package's file name: $(basename "$deb")"

# --- Control fields ----------------------------------------------------------
info=$(dpkg-deb --info "$deb")
echo "$info"
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == velmark-tools ]] || fail "Package"
[[ $(field Version) == "$version" ]] || fail "Version"
[[ $(field Architecture) == "$architecture" ]] || fail "Architecture"
[[ $(field Section) == utils ]] || fail "Section"
[[ $(field Maintainer) =~ ^The\ velmark-tools\ project\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: the project and an address"
# Computed by dpkg-shlibdeps: the C library with a version bound, and the
# C++ runtime libraries only where the programs load them (a plain build
# carries them within the programs; a sanitizer build loads them).
depends=$(field Depends)
named() { sed 's/, /\n/g' <<<"$depends" | grep -q "^$1 (>= [^)]*)$"; }
named libc6 || fail "Depends names libc6 with a version: $depends"
needed=$(readelf -d "$build/checker/velcheck" "$build/sorter/keldoran" "$build/velmap/velmap" "$build/velfix/velfix" \
  "$build/lsp/velmark-lsp")
if ! grep -q "NEEDED.*\[libasan" <<<"$needed" && grep -q "NEEDED.*\[libstdc++" <<<"$needed"; then
  fail "the programs of a build without sanitizers carry the C++ runtime within them"
fi
# A start of velcheck, keldoran or velfix loads the C library alone, with its
# dynamic loader (velmap, which draws, the maths library and SQLite too, and
# velmark-lsp, which works out distances, the maths library).
if ! grep -q "NEEDED.*\[libasan" <<<"$needed"; then
  for program in checker/velcheck sorter/keldoran velfix/velfix; do
    others=$(readelf -d "$build/$program" | grep NEEDED | grep -vE '\[(libc\.so\.6|ld-linux[^]]*)\]' || true)
    [[ -z $others ]] || fail "$program loads more than the C library: $others"
  done
fi
for library in libstdc++6:libstdc++.so libgcc-s1:libgcc_s.so libsqlite3-0:libsqlite3.so; do
  if grep -q "NEEDED.*\[${library#*:}" <<<"$needed"; then
    named "${library%%:*}" || fail "Depends names ${library%%:*}, which the programs load: $depends"
  else
    ! named "${library%%:*}" || fail "Depends names ${library%%:*}, which no program loads: $depends"
  fi
done
# A summary line and a paragraph below it.
description=$(field Description)
[[ $(head -n 1 <<<"$description") == "sort, check, draw and repair Velmark radio-network map files" ]] || fail "the description's summary"
(($(wc -l <<<"$description") >= 3)) || fail "the description's paragraph"

# --- Files ---------------------------------------------------------------
# Every entry of the archive with its mode (a link with its target);
# folders are those on the way to the expected files and nothing more.
dpkg-deb --contents "$deb" | awk '{ print $1, $2, $6 ($7 == "->" ? " -> " $8 : "") }' | sort -k3 >"$scratch/contents"
{
  sed 's|^bin/.*|-rwxr-xr-x root/root ./usr/&|; t; s|^.* -> .*|lrwxrwxrwx root/root ./usr/&|; t
    s|^.*|-rw-r--r-- root/root ./usr/&|' "$expected_files"
  while read -r path; do
    path=usr/${path%% -> *}
    while [[ $path == */* ]]; do
      path=${path%/*}
      echo "drwxr-xr-x root/root ./$path/"
    done
  done <"$expected_files"
} | sort -u -k3 >"$scratch/expected_contents"
same "package contents" "$scratch/expected_contents" "$scratch/contents"

# --- Debian's rules ----------------------------------------------------------
# Errors fail; warnings and notes are shown (the changelog's name is one: a
# package versioned without a Debian revision counts as native).
lintian_status=0
lintian --no-tag-display-limit "$deb" >"$scratch/lintian.out" 2>&1 || lintian_status=$?
cat "$scratch/lintian.out"
if grep -q '^E: ' "$scratch/lintian.out" || ((lintian_status > 1)); then
  fail "lintian reports errors"
fi
if [[ $hardening == hardened ]]; then
  hardening_status=0
  lintian -I --tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-relro,hardening-no-pie "$deb" \
    >"$scratch/hardening.out" 2>&1 || hardening_status=$?
  if grep -q ': hardening-' "$scratch/hardening.out" || ((hardening_status > 1)); then
    cat "$scratch/hardening.out"
    fail "the programs lack Debian's hardening"
  fi
fi

# --- The unpacked programs -------------------------------------------------
root="$scratch/root"
dpkg -x "$deb" "$root"
doc="$root/usr/share/doc/velmark-tools"
examples="$doc/examples"

# The changelog's newest entry is this version's.
[[ $(gzip -dc "$doc/changelog.Debian.gz" | head -n 1) == "velmark-tools ($version) "* ]] || fail "the changelog's newest entry"

# velcheck on the example, in the example's folder: its header lines are
# faults of their own and one station's locator is too long.
(cd "$examples" && "$root/usr/bin/velcheck" velmark.txt >"$scratch/velcheck.out") || fail "velcheck's exit code"
same "velcheck's summary" <(printf '%s\n' 'Processing VELMARK.TXT' '44 records in 44 lines' '5 errors found' '  (See VELMARK.ERR for Details)') \
  <(tr '\r' '\n' <"$scratch/velcheck.out" | grep -v '^[0-9]*$')
same "the error list" <(printf '%s\r\n' 'General error list for VELMARK.TXT' '' "   1: ',' missing" \
  '   2: Invalid callsign MAINTAINED BY QZ0QQQ' '   3: Locator too long' "   4: ',' missing" '   9: Locator too long') \
  "$examples/VELMARK.ERR"

# keldoran sorts a copy behind its four header lines, with no terminal.
copy="$scratch/copy"
mkdir "$copy"
cp "$examples/velmark.txt" "$copy/velmark.txt"
(cd "$copy" && "$root/usr/bin/keldoran" velmark.txt 4 </dev/null >"$scratch/keldoran.out") || fail "keldoran's exit code"
same "keldoran's output" <(printf '%s\n' 'KELDORAN written by ZANDO (QZ0QQQ)' 44) "$scratch/keldoran.out"
same "the header block" <(head -n 4 "$examples/velmark.txt") <(head -n 4 "$copy/velmark.txt")
body="$scratch/body"
tail -n +5 "$copy/velmark.txt" >"$body"
[[ $(wc -l <"$body") -eq 40 ]] || fail "40 lines behind the header"
LC_ALL=C sort -c "$body" || fail "the lines behind the header in order"
grep -q '^[a-z]' "$examples/velmark.txt" && ! grep -q '^[a-z]' "$body" || fail "every first word in capitals"

# velfix finds the example's one-sided link, and --check changes nothing.
velfix_status=0
"$root/usr/bin/velfix" --check "$copy/velmark.txt" >"$scratch/velfix.out" 2>/dev/null || velfix_status=$?
((velfix_status == 1)) || fail "velfix's exit status"
grep -q '^1 one-sided link to add back, ' "$scratch/velfix.out" || fail "velfix's summary"

# velmark-lsp answers an editor's first request and ends after shutdown and exit.
lsp_message() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
{
  lsp_message '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'
  lsp_message '{"jsonrpc":"2.0","id":2,"method":"shutdown"}'
  lsp_message '{"jsonrpc":"2.0","method":"exit"}'
} | "$root/usr/bin/velmark-lsp" >"$scratch/lsp.out" 2>/dev/null || fail "velmark-lsp's exit status after shutdown and exit"
grep -q '"documentFormattingProvider":true' "$scratch/lsp.out" || fail "velmark-lsp's capabilities"

((status == 0)) && echo "package test passed"
exit "$status"
