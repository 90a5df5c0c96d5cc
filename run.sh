#!/usr/bin/env bash
# ./run.sh [DATABASE.db] — installs what is missing, builds, and starts Tolvaro.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
scripts/build.sh
if [[ $# -gt 0 ]]; then
  exec build/tolvaro-cli info "$@"
fi
exec build/tolvaro-cli help
