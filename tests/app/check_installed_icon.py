#!/usr/bin/env python3
"""Installs the built program under a prefix of its own and checks that the
icon its desktop entry names is there for the desktop to find: a PNG of the
right size in the hicolor theme's application folders, for a menu (48 px or
less) and for a large view (256 px or more).

usage: check_installed_icon.py <build folder>"""

import configparser
import os
import struct
import subprocess
import sys
import tempfile

# The sized application folders of the hicolor theme (hicolor-icon-theme's
# index.theme), where an icon lookup searches.
THEME_INDEX = "/usr/share/icons/hicolor/index.theme"
FALLBACK_SIZES = (16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256, 512)


def theme_app_sizes():
    if not os.path.exists(THEME_INDEX):
        return set(FALLBACK_SIZES)
    index = configparser.ConfigParser(interpolation=None, strict=False)
    index.read(THEME_INDEX, encoding="utf-8")
    sizes = set()
    for d in index["Icon Theme"]["Directories"].split(","):
        name, _, context = d.strip().partition("/")
        if context == "apps" and "x" in name and "@" not in name:
            w, _, h = name.partition("x")
            if w.isdigit() and w == h:
                sizes.add(int(w))
    return sizes


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def main():
    build = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as prefix:
        r = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True,
                           timeout=300)
        if r.returncode != 0:
            print("cmake --install failed:\n%s" % (r.stdout + r.stderr)[-2000:])
            return 1
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(os.path.join(prefix, "share", "applications", "quillvane.desktop"), encoding="utf-8")
        icon = entry["Desktop Entry"]["Icon"]
        if os.sep in icon or "." in icon:
            failures.append("the desktop entry names the icon %r, not a theme icon name" % icon)
        found = []
        for size in sorted(theme_app_sizes()):
            path = os.path.join(prefix, "share", "icons", "hicolor", "%dx%d" % (size, size), "apps", icon + ".png")
            if not os.path.exists(path):
                continue
            found.append(size)
            if png_size(path) != (size, size):
                failures.append("%s is not a %d by %d PNG picture (%r)" % (path, size, size, png_size(path)))
        if not any(s <= 48 for s in found) or not any(s >= 256 for s in found):
            failures.append("the icon %r is installed in the hicolor sizes %r; a menu's and a large view's "
                            "are missing" % (icon, found))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
