#!/usr/bin/env bash
# Installs what Quillvane and its tests need, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (unit, widget, real-server).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --with-tests
BUILD_DIR=${QV_TEST_BUILD_DIR:-build-test}
# The tests are built with clang: with precompiled headers it compiles this
# sanitizer build in well under half the time gcc takes (the program the
# set-up command installs is built with gcc).
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DQV_SANITIZE=ON -DQV_SHARED_LIBS=ON -DQV_BUILD_TESTS=ON
if command -v ccache >/dev/null; then ccache --zero-stats >/dev/null; fi
cmake --build "$BUILD_DIR"
# How much of the build the compiler cache served (another clone of the same
# commit built on this machine before is served almost whole).
if command -v ccache >/dev/null; then ccache --show-stats | sed -n -E '0,/^ *Hits: +/s/^ *Hits: +/Compiler cache hits: /p'; fi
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
status=0
ctest --output-on-failure --timeout 600 -j "$(nproc)" | tee ctest.log || status=$?
# The ten slowest test programs, then ctest's own closing lines again.
# (Every stage reads its input to the end: under pipefail, a stage that
# stopped early, such as head, would fail the script with SIGPIPE.)
echo
echo "Slowest test programs:"
grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' ctest.log | sed -E 's/^.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/' \
  | sort -rn | awk 'NR <= 10 { printf "  %7.1f s  %s\n", $1, $2 }'
echo
grep -E '^[0-9]+% tests passed' ctest.log || true
exit "$status"
