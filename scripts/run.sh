#!/usr/bin/env bash
# Installs what Quillvane needs, builds it and installs it under /usr/local,
# as root; then starts it as the user who called the script (SUDO_USER under
# sudo, the terminal's login name under su), so that the user's settings and
# lists go to their own home. Where there is no such user, it says how to
# start the program instead.
set -euo pipefail
start_dir="$PWD"
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  cat >&2 <<'MSG'
This script installs packages and the program under /usr/local, so it runs
as root. Run it with sudo (or su); it then starts Quillvane as you:
  sudo bash scripts/run.sh
  su -c 'bash scripts/run.sh'
Once it is installed, start Quillvane yourself with `quillvane`, or from
your desktop's menu.
MSG
  exit 1
fi

bash scripts/install-deps.sh
# The build folder is made in the clone by root: it is handed to the clone's
# owner whenever the script ends, built or not, so that they can build in it
# again or delete it like the rest of their clone.
owner="$(stat -c %u:%g .)"
hand_back() { if [ -d build ]; then chown -R "$owner" build; fi; }
trap hand_back EXIT
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr/local
cmake --build build
cmake --install build
hand_back
if command -v update-mime-database >/dev/null 2>&1; then update-mime-database /usr/local/share/mime >/dev/null 2>&1 || true; fi
if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database /usr/local/share/applications >/dev/null 2>&1 || true; fi
if command -v gtk-update-icon-cache >/dev/null 2>&1; then gtk-update-icon-cache -q -t -f /usr/local/share/icons/hicolor >/dev/null 2>&1 || true; fi

# The program keeps its settings, lists and history in the home of whoever
# runs it: started as root, they would go to root's home, out of the user's
# reach. It is started as the user who called the script: the one who called
# sudo, or under su the one logged in at this terminal. Without one, the
# script says how to start it.
user="${SUDO_USER:-}"
if [ -z "$user" ]; then user="$(logname 2>/dev/null || true)"; fi
if [ -z "$user" ] || [ "$user" = root ] || ! id -u "$user" >/dev/null 2>&1; then
  cat <<'MSG'
Quillvane is built and installed as /usr/local/bin/quillvane. Start it as
yourself, not as root, so that your settings and lists are kept in your own
home: run `quillvane` in a terminal of your desktop session, or choose
Quillvane in your desktop's menu. (Run through sudo from your own account,
as `sudo bash scripts/run.sh`, this script starts it as you.)
MSG
  exit 0
fi

# Quillvane is a desktop program: without a display Qt can only fail with an
# obscure platform-plugin error, so say what is wrong instead.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MSG'
Quillvane is built and installed as /usr/local/bin/quillvane, but it cannot
start here: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set).
Run `quillvane` from a terminal in your desktop session, or under a virtual
display (Debian package xvfb):
  xvfb-run -a /usr/local/bin/quillvane
MSG
  exit 1
fi

# The user's own environment: their home, their session's runtime folder and
# bus, the display; nothing of root's.
uid="$(id -u "$user")"
home="$(getent passwd "$user" | cut -d: -f6)"
session=(HOME="$home" USER="$user" LOGNAME="$user" SHELL="$(getent passwd "$user" | cut -d: -f7)"
         PATH=/usr/local/bin:/usr/bin:/bin)
for name in DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_CURRENT_DESKTOP XDG_SESSION_TYPE LANG LANGUAGE LC_ALL; do
  if [ -n "${!name:-}" ]; then session+=("$name=${!name}"); fi
done
# An X authority file is passed on only when it is the user's own (without
# one, the X library reads ~/.Xauthority of the user's home).
if [ -n "${XAUTHORITY:-}" ] && [ "$(stat -c %u "$XAUTHORITY" 2>/dev/null)" = "$uid" ]; then
  session+=(XAUTHORITY="$XAUTHORITY")
fi
if [ -d "/run/user/$uid" ]; then
  session+=(XDG_RUNTIME_DIR="/run/user/$uid")
  if [ -S "/run/user/$uid/bus" ]; then session+=(DBUS_SESSION_BUS_ADDRESS="unix:path=/run/user/$uid/bus"); fi
fi
echo "Starting Quillvane as $user."
# Files named on the command line are found where the script was called.
cd "$start_dir"
exec runuser -u "$user" -- env -i "${session[@]}" /usr/local/bin/quillvane "$@"
