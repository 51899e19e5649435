#!/usr/bin/env bash
# Installs what is missing, builds a release build, installs it into
# ./prefix (or the prefix given as first argument) and starts Tavlin.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
tavlin_install_deps

prefix="${1:-$PWD/prefix}"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build build-release -j "$jobs"
cmake --install build-release >/dev/null
# What an installer does for the current user: the per-user settings from
# the installation's "Tavlin.reg" (values already there are kept), the
# private data folders, "Tavlin.db", "UserSettings.db", the sample
# "DVD-Archiv.db" and the archive's display templates from the shipped files
# when they are missing. A second run changes nothing.
if ! "$prefix/bin/tavlin-install"; then
  echo "Installing Tavlin for $(id -un) failed (see the lines above)." >&2
  exit 1
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Tavlin is built and installed in $prefix, but this session has no display" >&2
  echo "(neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot be shown." >&2
  echo "Start it from a desktop session with: $prefix/bin/tavlin" >&2
  echo "or inside a virtual display: xvfb-run -a $prefix/bin/tavlin" >&2
  exit 1
fi
exec "$prefix/bin/tavlin"
