#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing, so that a fresh
# machine builds and a prepared one goes straight on.
set -euo pipefail

packages=(cmake g++ ninja-build pkg-config libsqlite3-dev zlib1g-dev libzstd-dev libgmime-3.0-dev libicu-dev libcurl4-openssl-dev
          libgtest-dev libbenchmark-dev qt6-base-dev qt6-charts-dev libqt6opengl6-dev
          qt6-translations-l10n clang clang-format libclang-rt-14-dev
          poppler-utils python3)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Instaluji chybějící balíčky: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
