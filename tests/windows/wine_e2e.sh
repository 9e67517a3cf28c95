# Sourced after tests/e2e/e2e_lib.sh by the Windows end-to-end scripts.

# wine_start EXE [ARGUMENT...]: e2e_start for a Windows program under wine. While wine
# starts a program it makes and destroys X windows of its own, and
# xdotool's --sync search gives up when one of them vanishes under it, so
# the search is asked again until the window shows.
wine_find_window() {
  E2E_WINDOW=$(xdotool search --onlyvisible --name '^Veloria$' 2>/dev/null | head -n1)
  [ -n "$E2E_WINDOW" ]
}
wine_start() {
  local arguments="" a
  for a in "${@:2}"; do arguments+=" '$a'"; done
  printf '#!/bin/sh\nexec wine "%s"%s\n' "$1" "$arguments" >"$E2E_WORK/run-program"
  chmod +x "$E2E_WORK/run-program"
  VELORIA_TRACE_STARTUP=1 VELORIA_TRACE_REPAINT=1 timeout "$E2E_LIFELINE" "$E2E_WORK/run-program" 2>"$E2E_LOG" &
  E2E_PID=$!
  e2e_wait_until 30 wine_find_window || e2e_fail "no window named Veloria within 30 s"
  e2e_wait_until 30 grep -q '^veloria-first-frame' "$E2E_LOG" || e2e_fail "no first frame within 30 s"
  # The photograph comes with a repaint once the loop is idle, unless the
  # window marks a first frame that is already complete.
  e2e_wait_until 30 wine_complete || e2e_fail "the background photograph was not drawn within 30 s"
}
wine_complete() { grep -q '^veloria-first-complete-frame' "$E2E_LOG" || e2e_repainted_since 1; }

# wine_close POST-CLOSE-EXE: WM_CLOSE to the window, then exit code 0.
wine_close() {
  printf '#!/bin/sh\nexec wine "%s"\n' "$1" >"$E2E_WORK/post-close"
  chmod +x "$E2E_WORK/post-close"
  e2e_close "$E2E_WORK/post-close"
}
