# Sourced by the Windows scripts: a wine prefix of the build's own, quiet,
# without the prompts for Mono and Gecko that nothing here needs.
#   . tools/wine-env.sh BUILD_DIR
export WINEPREFIX=$(cd "$1" && pwd)/wine
export WINEDEBUG=-all
# winemenubuilder would copy installed shortcuts into the host's own menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"

# Starts the wine server to stay, and boots the prefix once: without this,
# the first test would wait on wine's service processes (and ctest with it).
wine_boot() {
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit >/dev/null 2>&1 || true
}

wine_stop() {
  wineserver -k 2>/dev/null || true
}
