#!/usr/bin/env bash
# Installs what Quillvane and its tests need, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (unit, widget, real-server).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --with-tests
BUILD_DIR=${QV_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BUILD_TESTS=ON
cmake --build "$BUILD_DIR"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
exec ctest --output-on-failure --timeout 600 -j "$(nproc)"
