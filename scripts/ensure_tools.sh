#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build (with --tests the test
# suite, with --browser the headless browser of scripts/screenshot.sh) needs
# and this machine lacks. Does nothing on a machine that has it all.
set -euo pipefail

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
