#!/bin/sh
# Runs a test program with umockdev's preload library. The sanitizer runtime
# then no longer comes first in the library list, which it would refuse.
ASAN_OPTIONS="verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" exec umockdev-wrapper "$@"
