#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. CW_SANITIZE=1 runs them under ASan and UBSan.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/deps.sh"
dir="$("$here/build.sh")"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
if [ "${CW_SANITIZE:-0}" = "1" ]; then
  # Leaks inside third-party libraries are not ours to mend: listed in lsan.supp, and only those.
  export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  # Full allocation stacks: the system's libraries have no frame pointers, and a short stack that
  # stops inside one cannot be matched to the library it came from.
  export ASAN_OPTIONS="fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
fi
cd "$dir"
ctest --output-on-failure -j "$(nproc)" "$@"
