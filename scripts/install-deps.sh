#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quorvel need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  libsodium-dev libssl-dev nlohmann-json3-dev libboost-dev
  libcurl4-openssl-dev libsqlite3-dev libicu-dev
  libqrencode-dev libzxing-dev libpng-dev
  libsdl2-dev libimgui-dev libstb-dev libfreetype-dev
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool
)
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${PACKAGES[@]}"
