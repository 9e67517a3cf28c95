#!/usr/bin/env bash
# Reads every #include of the program's sources and fails, naming the file
# and the line, when
#   - a layer includes a layer above it or beside it: rtl/ knows nothing
#     above it; fmx/, sensors/ and media/ know rtl/ only; ui/ and app/ know
#     the four (and app/ itself);
#   - portable code (outside backends/) includes anything in angle brackets
#     but a standard C++ header (<vector>, not <windows.h> or <gtk/gtk.h>);
#   - a backend includes ui/ or app/, or another backend's folder than its
#     own and the drawing backends shared between platforms (backends/cairo);
#   - a layer's CMakeLists.txt adds sources to a library that another layer
#     makes (target_sources), which links a layer into another as surely as
#     an include would.
# Usage: check-layers.sh [SOURCE-ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

shared_backends="cairo"

# allowed FOLDER: the top folders (and backends/NAME) that FOLDER may include.
allowed() {
  case $1 in
    rtl) echo "rtl" ;;
    fmx | sensors | media) echo "rtl $1" ;;
    ui) echo "rtl fmx sensors media ui" ;;
    app) echo "rtl fmx sensors media ui app" ;;
    backends/*)
      local s list="rtl fmx sensors media $1"
      for s in $shared_backends; do list+=" backends/$s"; done
      echo "$list" ;;
  esac
}

failures=0
checked=0
fail() {
  echo "$1: $2" >&2
  failures=$((failures + 1))
}

# layer_of PATH: the layer a file or folder belongs to (backends/NAME for a
# backend).
layer_of() {
  case $1 in
    backends/*) cut -d/ -f1-2 <<<"$1" ;;
    *) echo "${1%%/*}" ;;
  esac
}

# The layer of each library, from the CMakeLists.txt that makes it.
declare -A library_layer
while IFS= read -r -d '' list; do
  while IFS= read -r name; do
    library_layer[$name]=$(layer_of "$list")
  done < <(sed -nE 's/^[[:space:]]*add_library[[:space:]]*\([[:space:]]*([A-Za-z0-9_.+-]+).*/\1/p' "$list")
done < <(find rtl fmx sensors media ui app backends -name CMakeLists.txt -print0 2>/dev/null | sort -z)

while IFS= read -r -d '' list; do
  layer=$(layer_of "$list")
  n=0
  while IFS= read -r line; do
    n=$((n + 1))
    [[ $line =~ ^[[:space:]]*target_sources[[:space:]]*\([[:space:]]*([A-Za-z0-9_.+-]+) ]] || continue
    checked=$((checked + 1))
    owner=${library_layer[${BASH_REMATCH[1]}]:-}
    [ -z "$owner" ] || [ "$owner" = "$layer" ] ||
      fail "$list:$n" "$layer adds its sources to ${BASH_REMATCH[1]}, a library of $owner"
  done <"$list"
done < <(find rtl fmx sensors media ui app backends -name CMakeLists.txt -print0 2>/dev/null | sort -z)

while IFS= read -r -d '' file; do
  case $file in
    backends/*) folder=$(cut -d/ -f1-2 <<<"$file") ;;
    *) folder=${file%%/*} ;;
  esac
  allow=" $(allowed "$folder") "
  n=0
  while IFS= read -r line; do
    n=$((n + 1))
    [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]*)[\"\>] ]] || continue
    checked=$((checked + 1))
    kind=${BASH_REMATCH[1]} name=${BASH_REMATCH[2]}
    if [ "$kind" = "<" ]; then
      # A standard C++ header has neither a folder nor an extension.
      if [[ $folder != backends/* && ! $name =~ ^[a-z_]+$ ]]; then
        fail "$file:$n" "portable code includes the platform header <$name>"
      fi
      continue
    fi
    case $name in
      backends/*) target=$(cut -d/ -f1-2 <<<"$name") ;;
      */*) target=${name%%/*} ;;
      *) fail "$file:$n" "\"$name\" names no layer folder"; continue ;;
    esac
    [[ $allow == *" $target "* ]] || fail "$file:$n" "$folder includes $target (\"$name\")"
  done <"$file"
done < <(find rtl fmx sensors media ui app backends -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print0 | sort -z)

[ "$checked" -gt 0 ] || { echo "check-layers.sh: no #include found under $root" >&2; exit 1; }
if [ "$failures" -gt 0 ]; then
  echo "check-layers.sh: $failures include(s) or source list(s) cross the layers" >&2
  exit 1
fi
echo "check-layers.sh: $checked includes and source lists keep to the layers"
