#!/usr/bin/env python3
"""Starts the built program as a user would, on a real X server (run under
xvfb-run), in a private home: checks that it shows its window, quits it with
Ctrl+Q, and checks what the quit left on disk.

usage: run_as_user.py <quillvane executable> <resources folder> <lsan suppressions>"""

import os
import subprocess
import sys
import tempfile
import time
import urllib.parse


def xdotool(*args, timeout=20):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=timeout)


def wait_for_window(name, deadline):
    while time.time() < deadline:
        r = xdotool("search", "--onlyvisible", "--name", "^%s$" % name)
        ids = r.stdout.split()
        if ids:
            return ids[0]
        time.sleep(0.2)
    return None


def visible_window_names(pid):
    r = xdotool("search", "--onlyvisible", "--pid", str(pid))
    return [xdotool("getwindowname", w).stdout.strip() for w in r.stdout.split()]


def check_composer(win, docs, failures):
    """The new document is the composer: at least its designed size, the
    message body takes what the user types, and File > Save writes it."""
    geometry = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", win).stdout.split())
    if int(geometry.get("WIDTH", 0)) < 500 or int(geometry.get("HEIGHT", 0)) < 591:
        failures.append("the document window is smaller than the composer: %r" % geometry)
    xdotool("windowfocus", "--sync", win)
    xdotool("type", "--delay", "20", "Hello from the composer")
    xdotool("key", "--clearmodifiers", "ctrl+s")
    dialog = wait_for_window("Save Document", time.time() + 30)
    if not dialog:
        failures.append("File > Save of a new document showed no save dialog")
        return
    target = os.path.join(docs, "typed.qvb")
    xdotool("windowfocus", "--sync", dialog)
    xdotool("type", "--delay", "20", target)
    xdotool("key", "Return")
    if not wait_for_window("typed.qvb", time.time() + 30):
        failures.append("the saved document did not take its file's name")
    deadline = time.time() + 20
    while time.time() < deadline and not os.path.isfile(target):
        time.sleep(0.2)
    if not os.path.isfile(target):
        failures.append("File > Save wrote no file")
        return
    text = urllib.parse.unquote(open(target, encoding="utf-8").read())
    if "Hello from the composer" not in text:
        failures.append("the saved document lacks the typed message:\n%s" % text[:2000])


def main():
    exe, resources, supp = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory() as home:
        runtime = os.path.join(home, "run")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ)
        env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_RUNTIME_DIR": runtime,
            "QV_DATA_DIR_OVERRIDE": resources,
            "QT_QPA_PLATFORM": "xcb",
            "LSAN_OPTIONS": "suppressions=%s:print_suppressions=0" % supp,
        })
        # A desktop without a keyring: no session bus at all. A first run has
        # no password to keep, so it must not tell about the keyring.
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        docs = os.path.join(home, "docs")
        os.mkdir(docs)
        for name in ("first.qvb", "second.qvb"):
            with open(os.path.join(docs, name), "w", encoding="utf-8") as f:
                f.write("<qvb-document/>\n")
        # A document named on the command line opens beside the untitled window.
        proc = subprocess.Popen([exe, "first.qvb"], cwd=docs, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        try:
            win = wait_for_window("untitled", time.time() + 60)
            if not win:
                failures.append("no window titled 'untitled' appeared")
            if not wait_for_window("first.qvb", time.time() + 20):
                failures.append("the document from the command line did not open")
            # Only the document windows show: no notice (about the keyring or
            # anything else) stands in front of them.
            others = [name for name in visible_window_names(proc.pid) if name not in ("untitled", "first.qvb")]
            if others:
                failures.append("windows other than the documents are showing: %r" % others)
            # A second launch hands its document to the running program and ends.
            second = subprocess.run([exe, "second.qvb"], cwd=docs, env=env, capture_output=True, text=True,
                                    timeout=60)
            if second.returncode != 0:
                failures.append("second launch ended with %d\n%s" % (second.returncode, second.stdout + second.stderr))
            if not wait_for_window("second.qvb", time.time() + 20):
                failures.append("the running program did not open the second launch's document")
            if win:
                check_composer(win, docs, failures)
                # Without a window manager the window gets the focus by hand.
                xdotool("windowfocus", "--sync", win)
                xdotool("key", "--clearmodifiers", "ctrl+q")
            try:
                status = proc.wait(timeout=60)
            except subprocess.TimeoutExpired:
                failures.append("Ctrl+Q did not quit the program")
                proc.kill()
                status = proc.wait()
            out = proc.stdout.read()
            if status != 0:
                failures.append("exit status %d\n%s" % (status, out))
        finally:
            if proc.poll() is None:
                proc.kill()

        config = os.path.join(home, "config", "Quillvane")
        data = os.path.join(home, "data", "Quillvane")
        expected = [
            (os.path.join(data, "Quillvane History"), "history database"),
            (os.path.join(config, "com.orvintasoft.quillvanedata.xml"), "Preferences file"),
            (os.path.join(config, "com.orvintasoft.quillvane.xml"), "program-settings file"),
        ]
        for path, what in expected:
            if not os.path.isfile(path):
                listing = subprocess.run(["find", home, "-type", "f"], capture_output=True, text=True).stdout
                failures.append("no %s at %s; files:\n%s" % (what, path, listing))
            elif os.stat(path).st_mode & 0o077:
                failures.append("%s is readable by others" % what)
        # Every configuration file of the program is in its own private folder.
        # (Qt's file dialog, used by File > Save above, keeps its own history
        # in QtProject.conf.)
        stray = [n for n in os.listdir(os.path.join(home, "config")) if n not in ("Quillvane", "QtProject.conf")]
        if stray:
            failures.append("files beside the program's configuration folder: %r" % stray)
        if os.path.isdir(config) and os.stat(config).st_mode & 0o777 != 0o700:
            failures.append("the configuration folder is not private: %o" % (os.stat(config).st_mode & 0o777))
        settings = os.path.join(config, "com.orvintasoft.quillvane.xml")
        if os.path.isfile(settings):
            text = open(settings, encoding="utf-8").read()
            for doc in ("first.qvb", "second.qvb"):
                if doc not in text:
                    failures.append("recent documents in the settings file lack %s" % doc)
            for element in ("CheckUpdatesAtStartup", "showUnsupportedWarning", "softwareUpdateLastMsg"):
                if "<%s>" % element not in text and "<%s/>" % element not in text:
                    failures.append("settings file lacks %s" % element)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
