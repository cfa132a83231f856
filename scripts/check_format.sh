#!/usr/bin/env bash
# Checks that every tracked C++ source and header is laid out as .clang-format
# says; prints each place that differs and fails when there is one. The fix:
# clang-format -i on the files named.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror
