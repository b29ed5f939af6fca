#!/usr/bin/env bash
# Installs what Quillvane needs, builds it, installs it under /usr/local and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr/local
cmake --build build
cmake --install build
if command -v update-mime-database >/dev/null 2>&1; then update-mime-database /usr/local/share/mime >/dev/null 2>&1 || true; fi
if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database /usr/local/share/applications >/dev/null 2>&1 || true; fi
# Quillvane is a desktop program: without a display Qt can only fail with an
# obscure platform-plugin error, so say what is wrong instead.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MSG'
Quillvane is built and installed as /usr/local/bin/quillvane, but it cannot
start here: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set).
Run `quillvane` (or this script again) from a terminal in your desktop
session, or under a virtual display (Debian package xvfb):
  xvfb-run -a /usr/local/bin/quillvane
MSG
  exit 1
fi
exec /usr/local/bin/quillvane "$@"
