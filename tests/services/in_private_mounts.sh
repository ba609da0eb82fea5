#!/usr/bin/env bash
# Runs a test in a private mount namespace of its own, where it may mount small file systems
# (a full or read-only temporary folder) without touching the machine's: as root with
# `unshare --mount`, otherwise in a user namespace that maps the user to root, where the
# system allows one. The test finds VELMORA_PRIVATE_MOUNTS=1 inside; when neither can be
# made, it runs as it is, with VELMORA_PRIVATE_MOUNTS_PROBLEM saying why, and skips the cases
# that need mounts (fails them with CI=true).
#
# Usage: in_private_mounts.sh COMMAND [ARGUMENTS...]
set -uo pipefail

if [[ "${1:-}" == --inside ]]; then
  shift
  mount --make-rprivate / || { echo "in_private_mounts: cannot make the mounts private" >&2; exit 1; }
  export VELMORA_PRIVATE_MOUNTS=1
  exec "$@"
fi

if ! command -v unshare >/dev/null; then
  export VELMORA_PRIVATE_MOUNTS_PROBLEM="unshare (util-linux) is not installed"
elif ((EUID == 0)) && unshare --mount true 2>/dev/null; then
  exec unshare --mount -- bash "${BASH_SOURCE[0]}" --inside "$@"
elif unshare --user --map-root-user --mount true 2>/dev/null; then
  exec unshare --user --map-root-user --mount -- bash "${BASH_SOURCE[0]}" --inside "$@"
else
  export VELMORA_PRIVATE_MOUNTS_PROBLEM="a private mount namespace needs root or user namespaces, and neither is available"
fi
exec "$@"
