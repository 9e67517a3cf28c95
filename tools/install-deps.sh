#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Usage: install-deps.sh [GROUP...]; each group is a list in tools/deps/GROUP.txt
# (default: base; tools/run.sh asks for run only). Runs apt-get through sudo
# when not root and installs only what is missing. The test groups (base,
# windows) also generate three locales in /etc/locale.gen.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(base)

packages=()
# add_group GROUP: its packages; a word @OTHER brings in the group OTHER.
add_group() {
  local list=$here/deps/$1.txt word words
  [ -f "$list" ] || { echo "install-deps.sh: no package group '$1'" >&2; exit 2; }
  read -r -a words <<<"$(sed 's/#.*//' "$list" | tr '\n' ' ')"
  for word in "${words[@]}"; do
    if [[ $word == @* ]]; then add_group "${word#@}"; else packages+=("$word"); fi
  done
}
for group in "${groups[@]}"; do add_group "$group"; done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Several stages may install at once on a developer's machine: wait for the lock.
apt_opts=(-o DPkg::Lock::Timeout=900)
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get "${apt_opts[@]}" update -qq
  "${sudo_cmd[@]}" apt-get "${apt_opts[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# Locales the number-text tests read separators from (a comma, a full stop and
# a multi-byte Arabic decimal separator), as written in /etc/locale.gen.
# wine takes the user's locale from the same environment, so the Windows
# tests need them too.
[[ " ${groups[*]} " == *" base "* || " ${groups[*]} " == *" windows "* ]] || exit 0
locales=("fr_FR.UTF-8 UTF-8" "en_US.UTF-8 UTF-8" "ps_AF UTF-8")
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
