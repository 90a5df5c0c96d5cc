#!/usr/bin/env bash
# ./test.sh — installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-packages.sh
scripts/build.sh
cd build
ctest --output-on-failure --parallel "$(nproc)"
