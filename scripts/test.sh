#!/usr/bin/env bash
# Installs what Quillvane and its tests need, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (unit, widget, real-server).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --with-tests
BUILD_DIR=${QV_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DQV_SANITIZE=ON -DQV_SHARED_LIBS=ON -DQV_BUILD_TESTS=ON
cmake --build "$BUILD_DIR"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
# The tests neither read nor write the home of whoever runs them (Qt keeps
# file-dialog history there, for one): each run gets an empty private home,
# as on a fresh machine, and no desktop session bus.
# (A pyenv python3 first on PATH still finds its versions.)
if [ -z "${PYENV_ROOT:-}" ] && [ -d "${HOME:-/nonexistent}/.pyenv" ]; then export PYENV_ROOT="$HOME/.pyenv"; fi
TEST_HOME="$PWD/test-home"
rm -rf "$TEST_HOME"
mkdir -p "$TEST_HOME"
export HOME="$TEST_HOME" XDG_CONFIG_HOME="$TEST_HOME/.config" XDG_DATA_HOME="$TEST_HOME/.local/share" \
  XDG_CACHE_HOME="$TEST_HOME/.cache" XDG_STATE_HOME="$TEST_HOME/.local/state"
unset DBUS_SESSION_BUS_ADDRESS
exec ctest --output-on-failure --timeout 600 -j "$(nproc)"
