#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build (with --tests the test
# suite, with --browser the headless browser of scripts/screenshot.sh) needs
# and this machine lacks. Does nothing on a machine that has it all.
set -euo pipefail

# True when clang++ links a libFuzzer program with both sanitizers.
fuzzer_links() {
  local program
  program=$(mktemp)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' |
    clang++ -x c++ -fsanitize=fuzzer,address,undefined -o "$program" - 2>/dev/null
  local linked=$?
  rm -f "$program"
  return $linked
}

packages=()
command -v cmake >/dev/null || packages+=(cmake)
command -v g++ >/dev/null || packages+=(g++)
command -v ninja >/dev/null || packages+=(ninja-build)
if [[ "${1:-}" == --tests ]]; then
  [[ -f /usr/include/gtest/gtest.h ]] || packages+=(libgtest-dev)
  command -v tmux >/dev/null || packages+=(tmux)
  # The manual pages are rendered and the Debian package is made and unpacked.
  command -v groff >/dev/null || packages+=(groff-base)
  command -v lexgrog >/dev/null || packages+=(man-db)
  command -v dpkg-shlibdeps >/dev/null || packages+=(dpkg-dev)
  # The pictures are checked and rendered.
  command -v xmllint >/dev/null || packages+=(libxml2-utils)
  command -v rsvg-convert >/dev/null || packages+=(librsvg2-bin)
  # velfix's diffs are applied by both tools that read them.
  command -v patch >/dev/null || packages+=(patch)
  command -v git >/dev/null || packages+=(git)
  # The fuzz targets need clang with its runtime package (libFuzzer and the sanitizers).
  if ! command -v clang++ >/dev/null; then
    packages+=(clang libclang-rt-dev)
  elif ! fuzzer_links; then
    version=$(clang++ -dumpversion | cut -d. -f1)
    if apt-cache show "libclang-rt-$version-dev" >/dev/null 2>&1; then
      packages+=("libclang-rt-$version-dev")
    else
      packages+=(libclang-rt-dev)
    fi
  fi
fi
if [[ "${1:-}" == --browser ]]; then
  command -v chromium >/dev/null || packages+=(chromium)
fi
((${#packages[@]} == 0)) && exit 0

echo "Installing: ${packages[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${packages[@]}"
