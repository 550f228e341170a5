#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quorvel need.
# Safe to run again: apt-get skips what is already there.
#   install-deps.sh --check   only tells (exit 0) whether every package is installed
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  clang libclang-rt-14-dev
  libsodium-dev libssl-dev nlohmann-json3-dev libboost-dev
  libcurl4-openssl-dev libsqlite3-dev libicu-dev libpq-dev postgresql
  libqrencode-dev libzxing-dev libpng-dev
  libsdl2-dev libimgui-dev libstb-dev libfreetype-dev libdbus-1-dev dbus-daemon
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-xkb-utils
)
if [ "${1:-}" = "--check" ]; then
    missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "missing packages: ${missing[*]}"
        exit 1
    fi
    exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${PACKAGES[@]}"
