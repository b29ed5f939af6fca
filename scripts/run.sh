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
exec /usr/local/bin/quillvane "$@"
