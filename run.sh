#!/usr/bin/env bash
# ./run.sh [DATABASE.db] — installs what is missing, builds, and starts Tolvaro.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
scripts/build.sh
exec build/tolvaro "$@"
