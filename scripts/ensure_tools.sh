#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build (with --tests the test
# suite, with --browser the headless browser of scripts/screenshot.sh) needs
# and this machine lacks; for the browser tests also puppeteer-core and
# axe-core, from the npm registry at the versions that
# tests/browser/package-lock.json pins, into tests/browser/node_modules (never
# a browser of their own: Debian's Chromium and Firefox ESR are the ones
# driven), for the language server's tests the protocol library
# that tests/lsp/package-lock.json pins, into tests/lsp/node_modules, and for
# the editor packages' tests VS Code's grammar engine that
# tests/editors/package-lock.json pins, into tests/editors/node_modules, and
# the VS Code extension's protocol library and packer that
# editors/vscode/package-lock.json pins, into editors/vscode/node_modules.
# Does nothing on a machine that has it all.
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

# True when Emacs finds eglot among its own libraries or Debian's packages of them.
eglot_loads() {
  emacs --batch -Q --eval "(progn (add-to-list 'package-directory-list \"/usr/share/emacs/site-lisp/elpa\")
    (package-initialize) (require 'eglot))" >/dev/null 2>&1
}

packages=()
command -v cmake >/dev/null || packages+=(cmake)
command -v g++ >/dev/null || packages+=(g++)
command -v ninja >/dev/null || packages+=(ninja-build)
# velmark-lsp reads and writes its messages with this JSON library.
[[ -f /usr/include/nlohmann/json.hpp ]] || packages+=(nlohmann-json3-dev)
# velmap writes its GeoPackages through SQLite.
[[ -f /usr/include/sqlite3.h ]] || packages+=(libsqlite3-dev)
if [[ "${1:-}" == --tests ]]; then
  [[ -f /usr/include/gtest/gtest.h ]] || packages+=(libgtest-dev)
  command -v tmux >/dev/null || packages+=(tmux)
  # The layout and naming of the sources are checked.
  command -v clang-format >/dev/null || packages+=(clang-format)
  command -v run-clang-tidy >/dev/null || packages+=(clang-tidy)
  # The manual pages are rendered and the Debian package is made, judged by
  # Debian's rules and unpacked.
  command -v groff >/dev/null || packages+=(groff-base)
  command -v lexgrog >/dev/null || packages+=(man-db)
  command -v dpkg-shlibdeps >/dev/null || packages+=(dpkg-dev)
  command -v lintian >/dev/null || packages+=(lintian)
  # The pictures are checked and rendered.
  command -v xmllint >/dev/null || packages+=(libxml2-utils)
  command -v rsvg-convert >/dev/null || packages+=(librsvg2-bin)
  # The GeoJSON and KML pictures are opened by a GIS reader, the graphs by Graphviz.
  command -v ogrinfo >/dev/null || packages+=(gdal-bin)
  command -v dot >/dev/null || packages+=(graphviz)
  # velfix's diffs are applied by both tools that read them.
  command -v patch >/dev/null || packages+=(patch)
  command -v git >/dev/null || packages+=(git)
  # The ACLs and extended attributes that a saved file keeps are set and read back by the system's tools.
  command -v setfacl >/dev/null || packages+=(acl)
  command -v setfattr >/dev/null || packages+=(attr)
  # An editor with a built-in language client drives velmark-lsp.
  command -v nvim >/dev/null || packages+=(neovim)
  # The Emacs mode is loaded, compiled and registered with eglot, which
  # Emacs 28 leaves to Debian's package.
  if ! command -v emacs >/dev/null; then
    packages+=(emacs-nox elpa-eglot)
  elif ! eglot_loads; then
    packages+=(elpa-eglot)
  fi
  # The VS Code extension is looked into.
  command -v unzip >/dev/null || packages+=(unzip)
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
if [[ "${1:-}" == --tests || "${1:-}" == --browser ]]; then
  command -v chromium >/dev/null || packages+=(chromium)
  command -v firefox-esr >/dev/null || packages+=(firefox-esr)
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
  # The world-spread test maps place their stations about the tz database's cities.
  [[ -f /usr/share/zoneinfo/zone1970.tab ]] || packages+=(tzdata)
fi

if ((${#packages[@]} > 0)); then
  echo "Installing: ${packages[*]}"
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq "${packages[@]}"
fi

browser_tests=$(cd "$(dirname "$0")/../tests/browser" && pwd)
if [[ ( "${1:-}" == --tests || "${1:-}" == --browser ) &&
      ( ! -f $browser_tests/node_modules/puppeteer-core/package.json ||
        ! -f $browser_tests/node_modules/axe-core/axe.min.js ) ]]; then
  echo "Installing puppeteer-core and axe-core into $browser_tests/node_modules"
  # Node trusts only its own certificates; the system's are added, as apt and
  # git use them (a network that reaches the registry through its own
  # authority, say).
  if [[ -z ${NODE_EXTRA_CA_CERTS:-} && -r /etc/ssl/certs/ca-certificates.crt ]]; then
    export NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt
  fi
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --prefix "$browser_tests" --no-audit --no-fund --no-update-notifier --loglevel=error
fi

# npm ci into FOLDER when FOLDER/node_modules lacks the file MARK; further
# arguments go to npm.
npm_ci() {
  local folder=$1 mark=$2
  shift 2
  [[ ! -f $folder/node_modules/$mark ]] || return 0
  echo "Installing the modules of $folder/package-lock.json into $folder/node_modules"
  if [[ -z ${NODE_EXTRA_CA_CERTS:-} && -r /etc/ssl/certs/ca-certificates.crt ]]; then
    export NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt
  fi
  npm ci --prefix "$folder" --no-audit --no-fund --no-update-notifier --loglevel=error "$@"
}
if [[ "${1:-}" == --tests ]]; then
  root=$(cd "$(dirname "$0")/.." && pwd)
  npm_ci "$root/tests/lsp" vscode-languageserver-protocol/package.json
  npm_ci "$root/tests/editors" vscode-textmate/package.json
  # The packer's optional keychain module would build itself from the
  # network; packing needs no install script.
  npm_ci "$root/editors/vscode" @vscode/vsce/package.json --ignore-scripts
fi
