#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Runs apt-get through sudo when not root; installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  libgtk-4-dev libcairo2-dev libpango1.0-dev libpng-dev
  libgps-dev gpsd
  libumockdev-dev umockdev
  xvfb xauth x11-utils xdotool imagemagick iproute2
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
