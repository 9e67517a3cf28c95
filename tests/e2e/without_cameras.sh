# Sourced first by a test that must see no camera: when this machine has
# video nodes, runs the calling script again (same arguments) in a private
# mount namespace where each node is /dev/null; exits 77 (skip) when that is
# not permitted.
if [ -z "${VELORIA_E2E_NO_CAMERA:-}" ]; then
  if compgen -G '/dev/video*' >/dev/null; then
    unshare -m true 2>/dev/null || { echo "SKIP: this machine has video devices and unshare -m is not permitted to hide them" >&2; exit 77; }
    VELORIA_E2E_NO_CAMERA=1 exec unshare -m bash -c \
      'for v in /dev/video*; do mount --bind /dev/null "$v" || exit 77; done; exec bash "$0" "$@"' "$0" "$@"
  fi
fi
