#!/usr/bin/env bash
# Installs every Debian package Quillvane needs to build, run and test.
# Run as root on Debian 12. Safe to run again.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

BUILD_PKGS=(
  build-essential cmake ninja-build ccache mold pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev libvulkan-dev libxkbcommon-dev qt6-declarative-dev
  qt6-svg-dev qt6-speech-dev qt6-speech-flite-plugin qt6-image-formats-plugins
  qtkeychain-qt6-dev libpugixml-dev libsqlite3-dev zlib1g-dev libssl-dev
  libgmime-3.0-dev libhunspell-dev hunspell-en-us libpcre2-dev
  fonts-dejavu-core qt6-wayland
)
TEST_PKGS=(
  clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  python3 python3-aiosmtpd openssl
  dovecot-core dovecot-pop3d
  gnome-keyring dbus libsecret-tools
  xvfb xauth x11-utils xdotool imagemagick
  at-spi2-core python3-pyatspi
  libxml2-utils sqlite3 zip unzip p7zip-full poppler-utils
  postfix
)

# Reference tools the benchmarks compare against.
BENCH_PKGS=(
  libkf5syntaxhighlighting-tools python3-pygments
  libqscintilla2-qt6-dev
)

want=("${BUILD_PKGS[@]}")
if [ "${1:-}" = "--with-tests" ]; then want+=("${TEST_PKGS[@]}"); fi
if [ "${1:-}" = "--with-bench" ]; then want+=("${TEST_PKGS[@]}" "${BENCH_PKGS[@]}"); fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi

# postfix is only used for its smtp-sink/smtp-source test tools: no mail system.
echo "postfix postfix/main_mailer_type select No configuration" | debconf-set-selections
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
