#!/usr/bin/env bash
# Rewrites the expected highlighter output of every golden input in this
# folder from what the highlighter produces now. Run it on purpose, after a
# deliberate change of the highlighting, and review the diff.
# Usage: tests/editor/golden/regenerate.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../../.."
BUILD=${1:-build}
cmake --build "$BUILD" --target editor_test_HtmlHighlighting
QV_REGENERATE_GOLDEN=1 QV_TEST_SOURCE_DIR="$PWD" "$BUILD/tests/editor/editor_test_HtmlHighlighting" --gtest_filter='*Golden*'
git diff --stat -- tests/editor/golden
