#!/usr/bin/env bash
# Configures and builds the tree into build/ (build-asan/ with CW_SANITIZE=1). Prints the build folder.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$top/build"
opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCW_WERROR=ON)
if [ "${CW_SANITIZE:-0}" = "1" ]; then
  dir="$top/build-asan"
  opts+=(-DCW_SANITIZE=ON)
fi
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$top" -B "$dir" -G Ninja "${opts[@]}" >&2
fi
cmake --build "$dir" -j "$(nproc)" >&2
echo "$dir"
