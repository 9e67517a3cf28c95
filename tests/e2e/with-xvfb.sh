#!/usr/bin/env bash
# Runs a command against a private X server and stops the server afterwards:
#   with-xvfb.sh CMD [ARGS...]
# (with-display.sh x11 CMD...).
exec "$(dirname "$0")/with-display.sh" x11 "$@"
