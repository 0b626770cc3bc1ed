#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. CW_SANITIZE=1 runs them under ASan and UBSan.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/deps.sh"
dir="$("$here/build.sh")"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cd "$dir"
ctest --output-on-failure -j "$(nproc)" "$@"
