#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor: scripts/run.sh [FILE...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/deps.sh"
dir="$("$here/build.sh")"
exec "$dir/cuewright" "$@"
