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
  xvfb xauth x11-utils xdotool imagemagick iproute2 util-linux libx11-dev
  tesseract-ocr tesseract-ocr-fra
  fonts-dejavu-core fonts-materialdesignicons-webfont
  locales
)

# Locales the number-text tests read separators from (a comma, a full stop and
# a multi-byte Arabic decimal separator), as written in /etc/locale.gen.
locales=("fr_FR.UTF-8 UTF-8" "en_US.UTF-8 UTF-8" "ps_AF UTF-8")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# locale -a prints fr_FR.utf8 for fr_FR.UTF-8: compare lower-cased without dashes.
available=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d '-')
generate=0
for entry in "${locales[@]}"; do
  name=${entry%% *}
  if ! grep -qx "$(echo "$name" | tr 'A-Z' 'a-z' | tr -d '-')" <<<"$available"; then
    "${sudo_cmd[@]}" sed -i "s/^# *\(${entry//./\\.}\)\$/\1/" /etc/locale.gen
    grep -qx "$entry" /etc/locale.gen || echo "$entry" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    generate=1
  fi
done
[ $generate -eq 0 ] || "${sudo_cmd[@]}" locale-gen >/dev/null
