#!/usr/bin/env python3
"""Starts the built program as a user would, on a real X server (run under
xvfb-run), in a private home: checks that it shows its window, opens
documents handed to it, saves a typed message, mails a document's local list
through the test SMTP server (fixture smtp), makes a selected word bold with
Format > Bold chosen with the mouse and finds it bold in the message the
server got, publishes a global list's subscription page through a test
subscription service (fixture http), checks a mailbox on the test POP3 server
with the mailbox checker of a global list's editor, imports a CSV file into
that list through its import window, quits it with Ctrl+Q, and checks what
the quit left on disk.

It finds menus, buttons, fields, page tabs and table cells by their
accessible names (AT-SPI, python3-pyatspi) and clicks them where they show,
and waits for what it awaits (a window, a control, a file, a server's log)
instead of pausing for fixed times, so that it holds on a slow or loaded
machine as on a fast one.

With the build folder as a fourth argument it also installs the program
under a prefix of its own, moves the installed tree elsewhere, and checks
that the moved program finds its data and opens its window; and installs it
into a folder of its own with a test key, and updates it from the test
server to a signed new version through its own update windows.

usage: run_as_user.py <quillvane executable> <resources folder> <lsan suppressions> [<build folder>]"""

import atexit
import csv
import email
import email.policy
import importlib.util
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import urllib.parse


def xdotool(*args, timeout=20):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=timeout)


def wait_until(test, deadline):
    """Polls test until it holds or the deadline passes: every wait of this
    script is one for an event it can see (a window, a control, a file, a
    server's log), never a pause of a fixed length."""
    while time.time() < deadline:
        if test():
            return True
        time.sleep(0.1)
    return test()


def wait_for_window(name, deadline, pattern=None):
    """The first visible window titled name (or matching the regular
    expression pattern)."""
    # The program's windows by class, then by the name each reports (a
    # search by name misses some of Qt's message boxes).
    wanted = re.compile(pattern or "^%s$" % re.escape(name))
    found = []

    def look():
        r = xdotool("search", "--onlyvisible", "--class", "quillvane")
        found[:] = [w for w in r.stdout.split() if wanted.search(xdotool("getwindowname", w).stdout.rstrip("\n"))]
        return bool(found)

    # (A deadline already passed finds nothing.)
    return found[0] if time.time() < deadline and wait_until(look, deadline) else None


def wait_for_exit(proc, failures, failure):
    """The program's exit status once it has ended, within a minute; None,
    with failure recorded, when it has not."""
    try:
        return proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        failures.append(failure)
        return None


def stop(proc):
    """Ends the program if it still runs (every start ends with this)."""
    if proc.poll() is None:
        proc.kill()
        proc.wait()


def hand_over(exe, document, docs, env, failures):
    """Launches the program again with document, as a user opening a file:
    the launch hands it to the running program and ends."""
    try:
        launch = subprocess.run([exe, document], cwd=docs, env=env, capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired as e:
        output = (e.stdout or "") + (e.stderr or "")
        if isinstance(output, bytes):
            output = output.decode(errors="replace")
        failures.append("a launch with %s did not hand it over and end within a minute\n%s" % (document, output))
        return
    if launch.returncode != 0:
        failures.append("a launch with %s ended with %d\n%s"
                        % (document, launch.returncode, launch.stdout + launch.stderr))


def visible_window_names(pid):
    r = xdotool("search", "--onlyvisible", "--pid", str(pid))
    return [xdotool("getwindowname", w).stdout.strip() for w in r.stdout.split()]


def window_title(win):
    return xdotool("getwindowname", win).stdout.rstrip("\n")


def visible_windows():
    return set(xdotool("search", "--onlyvisible", "--class", "quillvane").stdout.split())


def open_popup(action, failures, what):
    """Does action, which opens a popup menu that is a window of its own,
    and waits for that window to show; the window, or None (with a
    failure)."""
    before = visible_windows()
    action()
    new = []
    if not wait_until(lambda: new.extend(visible_windows() - before) or new, time.time() + 20):
        failures.append("%s opened no menu" % what)
        return None
    return new[0]


# The program's controls are found by their accessible names, as a screen
# reader finds them: the program (its accessibility kept on) publishes its
# widgets on the accessibility bus (AT-SPI), which a session bus of the
# test's own starts. That bus starts nothing else: no keyring can come up on
# it, so the program still runs as on a desktop without a keyring.
pyatspi = None


def start_accessibility_bus(home):
    """Starts the session bus; its address (also set for this script) and
    its process."""
    global pyatspi
    services = os.path.join(home, "bus-services")
    os.mkdir(services)
    with open(os.path.join(services, "org.a11y.Bus.service"), "w", encoding="utf-8") as f:
        f.write("[D-BUS Service]\nName=org.a11y.Bus\nExec=/usr/libexec/at-spi-bus-launcher\n")
    config = os.path.join(home, "session-bus.conf")
    with open(config, "w", encoding="utf-8") as f:
        f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"\n'
                ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                "<busconfig><type>session</type><listen>unix:dir=%s</listen><servicedir>%s</servicedir>"
                '<policy context="default"><allow send_destination="*" eavesdrop="true"/>'
                '<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>\n' % (home, services))
    bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    atexit.register(lambda: bus.poll() is None and (bus.terminate(), bus.wait()))
    address = bus.stdout.readline().strip()
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    import pyatspi as module
    pyatspi = module
    return address, bus


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # a control that has just gone
        return False


def accessible_name(acc):
    """A control's name, with Qt's ellipsis character written as three dots."""
    try:
        return (acc.name or "").replace("\u2026", "...")
    except Exception:
        return ""


def program_accessibles():
    """The running program's accessible (more than one while one program
    hands over to another), read afresh: the news of windows come and gone
    is taken in, and nothing stale is kept."""
    from gi.repository import GLib
    while GLib.MainContext.default().iteration(False):
        pass
    found = []
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.name == "Quillvane":
                app.clearCache()
                found.append(app)
        except Exception:  # a program that has just ended
            continue
    return found


def accessible_window(title):
    """The program's showing window titled title, as its accessibility layer
    lists it; None."""
    for app in program_accessibles():
        try:
            for win in app:
                if win is not None and win.name == title and showing(win):
                    return win
        except Exception:  # a program that has just ended
            continue
    return None


def showing_controls(root):
    """root and every showing control inside it, breadth first (the insides
    of hidden pages and closed menus are passed over)."""
    queue = [root]
    while queue:
        acc = queue.pop(0)
        yield acc
        try:
            queue.extend(c for c in acc if c is not None and showing(c))
        except Exception:
            continue


def extents(acc):
    try:
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height
    except Exception:
        return 0, 0, 0, 0


def find_control(root, role, name, timeout=20):
    """The showing control of that role (None: any) and accessible name
    inside root (an accessible, or a window's title) once it shows with a
    size; None."""
    found = []

    def look():
        top = accessible_window(root) if isinstance(root, str) else root
        for acc in showing_controls(top) if top is not None else ():
            try:
                if role in (None, acc.getRoleName()) and accessible_name(acc) == name and extents(acc)[2] > 0:
                    found.append(acc)
                    return True
            except Exception:
                continue
        return False

    return found[0] if wait_until(look, time.time() + timeout) else None


def controls_outline(title):
    """The showing controls of the window titled title, for a failure's
    message."""
    top = accessible_window(title)
    if top is None:
        return "(no such window showing; the program shows %r)" % [
            (w.getRoleName(), w.name, showing(w)) for app in program_accessibles() for w in app if w is not None]
    return ", ".join("%s %r" % (acc.getRoleName(), accessible_name(acc)) for acc in showing_controls(top)
                     if accessible_name(acc))[:3000]


def click(acc, count=1):
    """Clicks the middle of a control with the mouse."""
    x, y, width, height = extents(acc)
    xdotool("mousemove", "--sync", str(x + width // 2), str(y + height // 2))
    xdotool("click", "--repeat", str(count), "1")


def click_control(title, role, name, failures, what, count=1):
    """Clicks the control of that role and name in the window titled title;
    False (with a failure naming what was awaited) when it did not show."""
    acc = find_control(title, role, name)
    if acc is None:
        failures.append("%s: no %s %r showed in %r; it shows: %s" % (what, role, name, title, controls_outline(title)))
        return False
    click(acc, count)
    return True


def choose_from_menu_bar(title, menu, item, failures):
    """Clicks menu on the menu bar of the window titled title, waits for its
    menu to open and clicks its item named item; the open menu (its
    accessible), or None with a failure."""
    what = "%s > %s in %r" % (menu, item, title)
    bar_item = find_control(title, "menu item", menu)
    if bar_item is None:
        failures.append("%s: the menu bar shows no %s; it shows: %s" % (what, menu, controls_outline(title)))
        return None
    click(bar_item)
    entry = find_control(bar_item, "menu item", item)
    if entry is None:
        failures.append("%s: the %s menu did not open with that item" % (what, menu))
        return None
    click(entry)
    return entry.parent


def shown_text(title):
    """The texts of the showing text boxes of the window titled title."""
    top = accessible_window(title)
    texts = []
    for acc in showing_controls(top) if top is not None else ():
        try:
            if acc.getRoleName() == "text":
                texts.append(acc.queryText().getText(0, -1))
        except Exception:
            continue
    return "\n".join(texts)


def close_message_box(text, button, timeout=30):
    """Clicks button on the program's message box that says text, once it
    shows, and waits for it to go; False when no such box showed in time."""
    found = []

    def look():
        for app in program_accessibles():
            try:
                boxes = [w for w in app if w is not None and w.getRoleName() in ("alert", "dialog") and showing(w)]
            except Exception:
                continue
            for box in boxes:
                if any(text in accessible_name(acc) for acc in showing_controls(box)):
                    found[:] = [box]
                    return True
        return False

    if not wait_until(look, time.time() + timeout):
        return False
    box = found[0]
    target = find_control(box, "push button", button, timeout=10)
    if target is None:
        return False
    click(target)
    return wait_until(lambda: not showing(box), time.time() + 20)


def table_cell(title, row, column, timeout=20):
    """The cell at row and column of the first table that shows in the
    window titled title, once the table has that row; None."""
    found = []

    def look():
        top = accessible_window(title)
        for acc in showing_controls(top) if top is not None else ():
            try:
                table = acc.queryTable()
            except Exception:
                continue
            try:
                if table.nRows > row:
                    cell = table.getAccessibleAt(row, column)
                    if cell is not None and extents(cell)[2] > 0:
                        found.append(cell)
                        return True
            except Exception:
                pass
            return False
        return False

    return found[0] if wait_until(look, time.time() + timeout) else None


def check_composer(win, docs, failures):
    """The new document is the composer: at least its designed size, the
    message body takes what the user types, and File > Save writes it."""
    geometry = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", win).stdout.split())
    if int(geometry.get("WIDTH", 0)) < 500 or int(geometry.get("HEIGHT", 0)) < 591:
        failures.append("the document window is smaller than the composer: %r" % geometry)
    xdotool("windowfocus", "--sync", win)
    xdotool("type", "--delay", "20", "Hello from the composer")
    # Unsaved changes show in the title.
    if not wait_until(lambda: xdotool("getwindowname", win).stdout.strip() == "untitled*", time.time() + 10):
        failures.append("the changed document's title does not show it: %r" % xdotool("getwindowname", win).stdout)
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
    if not wait_until(lambda: os.path.isfile(target), time.time() + 20):
        failures.append("File > Save wrote no file")
        return
    text = urllib.parse.unquote(open(target, encoding="utf-8").read())
    if "Hello from the composer" not in text:
        failures.append("the saved document lacks the typed message:\n%s" % text[:2000])
    # A new document mails at "Normal" priority (no X-Priority header).
    if "<popPriority>2</popPriority>" not in text:
        failures.append("a new document is not on Normal priority:\n%s" % text[:2000])


def write_mailing(path, port, tag):
    """A document whose local list Friends holds two contacts of the test's
    own (addresses starting with tag), mailed through 127.0.0.1:port."""
    q = lambda v: urllib.parse.quote(v, safe="")
    users = "".join(
        "<user><mEMailAddress>%s</mEMailAddress><mFirstName>%s</mFirstName><mLastName>Test</mLastName>"
        "<mStatus>OK</mStatus><field-0>%s</field-0></user>" % (q("%s-%s@example.test" % (tag, name.lower())), name, tier)
        for name, tier in (("Ann", "Gold"), ("Ben", "Silver")))
    with open(path, "w", encoding="utf-8") as f:
        f.write(
            '<?xml version="1.0"?>\n<qvb-document><setup>'
            "<bodyPlainText>%s</bodyPlainText><sendAsPlain>True</sendAsPlain>"
            "<txtFromEmail>%s</txtFromEmail><txtFromName>Run%%20Test</txtFromName><txtSubject>%s</txtSubject>"
            "<txtHeaderTo>Local%%3AFriends</txtHeaderTo><popSSLMode>No%%20encryption</popSSLMode>"
            "<cmbSMTPServer>127.0.0.1</cmbSMTPServer><txtSMTPPort>%s</txtSMTPPort>"
            "<popPriority>2</popPriority></setup><recipient-lists><recipient-list><list-setup><mName>Friends</mName>"
            "<fieldname-0>Tier</fieldname-0></list-setup><recipients>%s</recipients></recipient-list>"
            "</recipient-lists></qvb-document>\n"
            % (q("Dear [--To:FirstName--], your tier is [--To:Tier--]."), q("sender@example.test"),
               q("Hello [--To:FirstName--]"), port, users))


def fixture_values(name):
    values = {}
    path = os.path.join(os.environ.get("QV_FIXTURE_DIR", ""), name + ".env")
    if os.path.isfile(path):
        for line in open(path, encoding="utf-8"):
            if "=" in line:
                key, value = line.rstrip("\n").split("=", 1)
                values[key] = value
    return values


def send_all(win, failures, what):
    """Message > Send Now (Ctrl+K) in the document window win, then Send
    All, the sender's default button; False when no sender window opened."""
    xdotool("windowfocus", "--sync", win)
    xdotool("key", "--clearmodifiers", "ctrl+k")
    sender = wait_for_window("Preview and Send", time.time() + 60)
    if not sender:
        failures.append("Message > Send Now of %s opened no sender window" % what)
        return False
    xdotool("windowfocus", "--sync", sender)
    xdotool("key", "Return")
    return True


def received_by(smtp, tag):
    """The messages the SMTP test server got for addresses starting with
    tag: recipient -> message file."""
    found = {}
    folder = smtp.get("messages_dir", "")
    for name in os.listdir(folder) if os.path.isdir(folder) else []:
        if name.endswith(".json"):
            info = json.load(open(os.path.join(folder, name), encoding="utf-8"))
            for rcpt in info.get("rcpt_tos", []):
                if rcpt.startswith(tag):
                    found[rcpt] = os.path.join(folder, name[:-5] + ".eml")
    return found


def end_mailing_and_save(name):
    """Closes the sender's report that the mailing is complete and saves
    the document window titled name (with the statuses the mailing
    wrote); False when no report came."""
    done = wait_for_window("Quillvane", time.time() + 60)
    if not done:
        return False
    xdotool("windowfocus", "--sync", done)
    xdotool("key", "Return")
    doc = wait_for_window("", time.time() + 10, pattern=r"^%s\*?$" % re.escape(name))
    if doc:
        xdotool("windowfocus", "--sync", doc)
        xdotool("key", "--clearmodifiers", "ctrl+s")
    return True


def check_mailing(exe, docs, env, failures):
    """A document handed to the running program is mailed with Message >
    Send Now and Send All through the test SMTP server: each contact gets
    its merged message, and the saved document keeps the statuses."""
    smtp = fixture_values("smtp")
    if "notls_port" not in smtp:
        failures.append("no SMTP test server (fixture smtp) to mail through")
        return
    tag = "runasuser%d" % os.getpid()
    target = os.path.join(docs, "mailing.qvb")
    write_mailing(target, smtp["notls_port"], tag)
    hand_over(exe, target, docs, env, failures)
    win = wait_for_window("mailing.qvb", time.time() + 30)
    if not win:
        failures.append("the mailing document did not open")
        return
    if not send_all(win, failures, "the mailing document"):
        return
    received = lambda: received_by(smtp, tag + "-")
    if not wait_until(lambda: len(received()) == 2, time.time() + 60):
        failures.append("the SMTP server got %r, not one message for each of the two contacts" % sorted(received()))
        return
    for rcpt, eml in received().items():
        msg = email.message_from_binary_file(open(eml, "rb"), policy=email.policy.default)
        name, tier = ("Ann", "Gold") if "-ann@" in rcpt else ("Ben", "Silver")
        body = msg.get_body(("plain",)).get_content() if msg.get_body(("plain",)) else ""
        if msg["Subject"] != "Hello " + name or "Dear %s, your tier is %s." % (name, tier) not in body:
            failures.append("the message to %s was not merged: %r\n%s" % (rcpt, msg["Subject"], body))
        if msg["X-Priority"] is not None:
            failures.append("the message to %s carries X-Priority %s at Normal priority" % (rcpt, msg["X-Priority"]))
    # The sender says the mailing is complete.
    if not end_mailing_and_save("mailing.qvb"):
        failures.append("the sender did not report the end of the mailing")
        return
    saved = lambda: open(target, encoding="utf-8").read().count("<mStatus>Sent%20Successfully</mStatus>") == 2
    if not wait_until(saved, time.time() + 30):
        failures.append("the saved document lacks the contacts' statuses:\n%s" % open(target, encoding="utf-8").read())


def check_installed_elsewhere(build, home, env, failures):
    """Installed under a prefix chosen now (not the one configured) and then
    moved as a whole, the program finds its data beside itself."""
    prefix = os.path.join(home, "prefix")
    r = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True,
                       timeout=300)
    if r.returncode != 0:
        failures.append("cmake --install failed:\n%s" % (r.stdout + r.stderr)[-2000:])
        return
    moved = os.path.join(home, "moved", "tree")
    os.makedirs(os.path.dirname(moved))
    os.rename(prefix, moved)
    own = dict(env)
    own.pop("QV_DATA_DIR_OVERRIDE", None)
    proc = subprocess.Popen([os.path.join(moved, "bin", "quillvane")], cwd=home, env=own, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    try:
        win = wait_for_window("untitled", time.time() + 60, pattern="^untitled$|reinstall|Reinstall")
        name = xdotool("getwindowname", win).stdout.strip() if win else ""
        if not win or name != "untitled":
            failures.append("the moved installation did not open its window (%r); visible: %r"
                            % (name, visible_window_names(proc.pid)))
        else:
            xdotool("windowfocus", "--sync", win)
            xdotool("key", "--clearmodifiers", "ctrl+q")
        wait_for_exit(proc, failures, "the moved installation did not quit")
    finally:
        stop(proc)
    out = proc.stdout.read()
    if "reinstall" in out.lower():
        failures.append("the moved installation did not find its data:\n%s" % out[:2000])


def check_update_install(build, home, env, failures):
    """The program installed into a folder of its own (with a test key in
    place of the maker's, which has no private half here) installs a signed
    update from the test server the way a user does: Help > Check for
    Updates..., Install Update, then Install and Relaunch. Afterwards the
    folder holds exactly the new version's listed files, the files beside
    it are untouched, and the new version starts."""
    import hashlib
    import zipfile
    apps = os.path.join(home, "update-apps")
    folder = os.path.join(apps, "quillvane")
    r = subprocess.run(["cmake", "--install", build, "--prefix", folder], capture_output=True, text=True, timeout=300)
    manifest = os.path.join(folder, "share", "quillvane", "installed-files")
    if r.returncode != 0 or not os.path.isfile(manifest):
        failures.append("update: cmake --install wrote no list of files:\n%s" % (r.stdout + r.stderr)[-2000:])
        return
    with open(os.path.join(apps, "beside.txt"), "w", encoding="utf-8") as f:
        f.write("another program's file\n")
    # The test key, swapped into the installed copy for the maker's.
    key = os.path.join(home, "update-key.pem")
    subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", key], check=True, capture_output=True)
    public = subprocess.run(["openssl", "pkey", "-in", key, "-pubout", "-outform", "DER"], check=True,
                            capture_output=True).stdout[-32:]
    maker = bytes.fromhex("00a726e44326b8aaad7e13f00db61404608bc36d009ce00fd0bc9b27c3666f79")
    exe = os.path.join(folder, "bin", "quillvane")
    # The key sits in the program, or in one of its libraries where the
    # build makes them shared. (Debug information may hold a second copy.)
    listed_files = [os.path.join(folder, ln) for ln in open(manifest, encoding="utf-8").read().splitlines()
                    if ln and not ln.startswith("#")]
    swapped = False
    for path in listed_files:
        if not (path.endswith("/bin/quillvane") or path.endswith(".so")):
            continue
        program = open(path, "rb").read()
        if maker in program:
            with open(path, "wb") as f:
                f.write(program.replace(maker, public))
            swapped = True
    if not swapped:
        failures.append("update: the maker's key is not in the installed program")
        return
    # Version 99.0: the same program with one more listed file, zipped with
    # its modes, signed as the maker signs (see UpdateSignature.h).
    listed = [ln for ln in open(manifest, encoding="utf-8").read().splitlines() if ln and not ln.startswith("#")]
    listed.insert(0, "share/quillvane/update-99.txt")
    http = fixture_values("http")
    name = "run-as-user-update-%d" % os.getpid()
    served = os.path.join(http["canned_dir"], name)
    os.makedirs(served, exist_ok=True)
    archive = os.path.join(served, "quillvane-99.0.zip")
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        for rel in listed:
            info = zipfile.ZipInfo("quillvane-99.0/" + rel, (2026, 1, 2, 3, 4, 6))
            info.create_system = 3
            if rel == "share/quillvane/update-99.txt":
                data = b"version 99.0\n"
                info.external_attr = 0o100644 << 16
            elif rel == "share/quillvane/installed-files":
                data = ("# Quillvane installed files\n" + "\n".join(listed) + "\n").encode()
                info.external_attr = 0o100644 << 16
            else:
                data = open(os.path.join(folder, rel), "rb").read()
                info.external_attr = (os.stat(os.path.join(folder, rel)).st_mode & 0o177777) << 16
            z.writestr(info, data)
    digest = hashlib.sha256(open(archive, "rb").read()).hexdigest()
    message = os.path.join(home, "update-message")
    with open(message, "w", encoding="utf-8") as f:
        f.write("Quillvane update\nproduct: Quillvane\nversion: 99.0\nsha256: %s\n" % digest)
    signature = subprocess.run("openssl pkeyutl -sign -rawin -inkey '%s' -in '%s' | base64 -w0" % (key, message),
                               shell=True, check=True, capture_output=True, text=True).stdout.strip()
    base = "%s/files/%s" % (http["tls_base_url"], name)
    with open(os.path.join(served, "list.plist"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
                "<key>productVersion</key><string>99.0</string>"
                "<key>productReleaseNotes</key><string>Installed in place.</string>"
                "<key>productPageURL</key><string>https://example.test/</string>"
                "<key>productDownloadURL</key><array><string>%s/quillvane-99.0.zip</string></array>"
                "<key>productDownloadSHA256</key><array><string>%s</string></array>"
                "<key>productDownloadSignature</key><array><string>%s</string></array>"
                "<key>productDownloadSize</key><array><string>%d</string></array></dict></plist>\n"
                % (base, digest, signature, os.path.getsize(archive)))
    # A user of its own, whose preferences name the test server.
    user = os.path.join(home, "update-user")
    own = dict(env)
    own.pop("QV_DATA_DIR_OVERRIDE", None)
    own.update({"HOME": user, "XDG_CONFIG_HOME": os.path.join(user, "config"),
                "XDG_DATA_HOME": os.path.join(user, "data"), "XDG_CACHE_HOME": os.path.join(user, "cache")})
    config = os.path.join(user, "config", "Quillvane")
    os.makedirs(config, mode=0o700)
    with open(os.path.join(config, "com.orvintasoft.quillvanedata.xml"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0"?><TransportableItem><dictionary>'
                "<item><key>UpdateVersionListURL</key><string>%s/list.plist</string></item>"
                "<item><key>UpdateCACertificates</key><string>%s</string></item>"
                "<item><key>Last_Update_Check</key><double>%r</double></item>"
                "</dictionary></TransportableItem>\n"
                % (base, fixture_values("ca")["ca_cert"], time.time() + 2082844800 - 60))
    beside = open(os.path.join(apps, "beside.txt"), "rb").read()
    proc = subprocess.Popen([exe], cwd=user, env=own, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        win = wait_for_window("untitled", time.time() + 60)
        if not win:
            failures.append("update: the installed program showed no window")
            return
        xdotool("windowfocus", "--sync", win)
        if not choose_from_menu_bar("untitled", "Help", "Check For Update...", failures):
            return
        offer = wait_for_window("Software Update", time.time() + 30)
        if not offer:
            failures.append("update: Check for Updates... offered no update")
            return
        if not click_control("Software Update", "push button", "Install Update", failures, "update"):
            return
        updating = wait_for_window("Updating Quillvane", time.time() + 30)
        marker = os.path.join(folder, "share", "quillvane", "update-99.txt")
        if not updating or not wait_until(lambda: os.path.isfile(marker), time.time() + 120):
            failures.append("update: the update was not installed; visible: %r" % visible_window_names(proc.pid))
            return
        # "Install and Relaunch" has the focus and is the default button.
        xdotool("windowfocus", "--sync", updating)
        xdotool("key", "--clearmodifiers", "Return")
        wait_for_exit(proc, failures, "update: Install and Relaunch did not quit the program")
    finally:
        stop(proc)
    found = sorted(os.path.relpath(os.path.join(d, n), folder) for d, _, names in os.walk(folder) for n in names)
    if found != sorted(listed):
        failures.append("update: the folder does not hold exactly the new version's files: %r"
                        % sorted(set(found) ^ set(listed)))
    if open(os.path.join(apps, "beside.txt"), "rb").read() != beside or sorted(os.listdir(apps)) != [
            "beside.txt", "quillvane"]:
        failures.append("update: the folder beside the program changed: %r" % os.listdir(apps))
    # The new version starts, still trusting the test key's updates.
    proc = subprocess.Popen([exe], cwd=user, env=own, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        win = wait_for_window("untitled", time.time() + 60)
        if not win:
            failures.append("update: the updated program showed no window")
        else:
            xdotool("windowfocus", "--sync", win)
            xdotool("key", "--clearmodifiers", "ctrl+q")
            wait_for_exit(proc, failures, "update: the updated program did not quit")
    finally:
        stop(proc)


def check_bold_from_the_menu(exe, docs, env, failures):
    """In a styled document, a word typed and selected with the keys and
    made bold with Format > Bold chosen with the mouse is bold in the message
    that reaches the SMTP server; the Reply-To written like the example
    under its field goes out as written."""
    smtp = fixture_values("smtp")
    if "notls_port" not in smtp:
        failures.append("no SMTP test server (fixture smtp) to mail through")
        return
    tag = "runasuserbold%d" % os.getpid()
    target = os.path.join(docs, "bold.qvb")
    q = lambda v: urllib.parse.quote(v, safe="")
    with open(target, "w", encoding="utf-8") as f:
        f.write(
            '<?xml version="1.0"?>\n<qvb-document><setup><sendAsWYSIWYG>True</sendAsWYSIWYG>'
            "<txtFromEmail>%s</txtFromEmail><txtSubject>Bold</txtSubject>"
            "<txtHeaderReplyTo>%s</txtHeaderReplyTo>"
            "<txtHeaderTo>Local%%3AOne</txtHeaderTo><popSSLMode>No%%20encryption</popSSLMode>"
            "<cmbSMTPServer>127.0.0.1</cmbSMTPServer><txtSMTPPort>%s</txtSMTPPort><popPriority>2</popPriority>"
            "</setup><recipient-lists><recipient-list><list-setup><mName>One</mName></list-setup><recipients>"
            "<user><mEMailAddress>%s</mEMailAddress><mStatus>OK</mStatus></user></recipients></recipient-list>"
            "</recipient-lists></qvb-document>\n"
            % (q("sender@example.test"), q('"Mr. Big Shot" <bigshot@example.com>'), smtp["notls_port"],
               q(tag + "@example.test")))
    hand_over(exe, target, docs, env, failures)
    win = wait_for_window("bold.qvb", time.time() + 30)
    if not win:
        failures.append("the styled document did not open")
        return
    xdotool("windowfocus", "--sync", win)
    if not click_control("bold.qvb", "text", "Message Text", failures, "the styled editor"):
        return
    xdotool("type", "--delay", "20", "a spring day")
    xdotool("key", "--clearmodifiers", "Home", "Right", "Right", *(["shift+Right"] * 6))
    # The Format menu's items are enabled for the selection: Font, Set Text
    # Size..., Set Text Color..., Set Background Color..., Bold, Underline,
    # Italic, Align Left, Align Center, Align Right.
    format_menu = find_control(window_title(win), "menu item", "Format")
    if format_menu is None:
        failures.append("the styled document's menu bar shows no Format menu; it shows: %s"
                        % controls_outline(window_title(win)))
        return
    click(format_menu)
    enabled = []

    def items_enabled():
        enabled[:] = [accessible_name(acc) for acc in showing_controls(format_menu)
                      if acc.getRoleName() == "menu item" and acc is not format_menu and accessible_name(acc)
                      and acc.getState().contains(pyatspi.STATE_ENABLED)]
        return len(enabled) == 10

    if not wait_until(items_enabled, time.time() + 20):
        failures.append("the Format menu shows %d items to choose, not 10: %r" % (len(enabled), enabled))
        xdotool("key", "Escape")
        return
    bold = find_control(format_menu, "menu item", "Bold")
    popup = bold.parent
    click(bold)
    if not wait_until(lambda: not showing(popup), time.time() + 20):
        failures.append("the Format menu stayed open after Bold was clicked")
    if not send_all(win, failures, "the styled document"):
        return
    received = lambda: next(iter(received_by(smtp, tag + "@").values()), None)
    if not wait_until(lambda: received() is not None, time.time() + 60):
        failures.append("the styled message did not reach the SMTP server")
        return
    msg = email.message_from_binary_file(open(received(), "rb"), policy=email.policy.default)
    part = msg.get_body(("html",))
    html = part.get_content() if part else ""
    bold_classes = set(re.findall(r"span\.(text\d+)\{[^}]*font-weight: bold;", html))
    spans = re.findall(r"<span class='(text\d+)'>([^<]*)</span>", html)
    bold_text = "".join(text for cls, text in spans if cls in bold_classes)
    plain_text = "".join(text for cls, text in spans if cls not in bold_classes)
    if bold_text != "spring" or "a " not in plain_text or " day" not in plain_text:
        failures.append("the word chosen for Format > Bold is not (alone) bold in the message sent:\n%s" % html)
    if 'font-family: "";' in html:
        failures.append("the message names an empty font family:\n%s" % html)
    if msg["Reply-To"] is None or msg["Reply-To"].addresses[0].display_name != "Mr. Big Shot" \
            or msg["Reply-To"].addresses[0].addr_spec != "bigshot@example.com":
        failures.append("the Reply-To went out as %r" % msg["Reply-To"])
    if end_mailing_and_save("bold.qvb"):
        wait_for_window("bold.qvb", time.time() + 10)


def bounced_rows_shown(win):
    """Pixels of the window in the colour of a bounced contact's row
    (255, 180, 180): the editor shows that contact's row."""
    shot = subprocess.run(["import", "-window", win, "png:-"], capture_output=True, timeout=30).stdout
    if not shot:
        return 0
    text = subprocess.run(["convert", "png:-", "txt:-"], input=shot, capture_output=True, timeout=60).stdout
    return text.count(b"#FFB4B4")


def write_global_list(config):
    """A program-settings file holding the global list Customers, whose
    contact Ben bounced."""
    os.makedirs(config, mode=0o700, exist_ok=True)
    users = "".join(
        "<user><mEMailAddress>%s%%40example.test</mEMailAddress><mFirstName>%s</mFirstName>"
        "<mStatus>%s</mStatus></user>" % (name.lower(), name, status)
        for name, status in (("Ann", "OK"), ("Ben", "Bounced"), ("Cy", "OK")))
    path = os.path.join(config, "com.orvintasoft.quillvane.xml")
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0"?>\n<program-settings><recipient-lists><recipient-list><list-setup>'
                "<mName>Customers</mName></list-setup><recipients>%s</recipients></recipient-list>"
                "</recipient-lists></program-settings>\n" % users)
    os.chmod(path, 0o600)


def close_editor(editor, title, failures):
    xdotool("windowfocus", "--sync", editor)
    xdotool("key", "--clearmodifiers", "ctrl+w")
    if not wait_until(lambda: not xdotool("search", "--onlyvisible", "--name", "^%s$" % re.escape(title)).stdout.strip(),
                      time.time() + 20):
        failures.append("File > Close did not close the unchanged editor %s" % title)


def check_global_list_editor(win, failures):
    """Global Lists > Customers opens the global list's editor, which shows
    its rows: the bounced contact's row in its colour."""
    editor = open_customers_editor(win, failures, "its rows")
    if not editor:
        return
    if not wait_until(lambda: bounced_rows_shown(editor) > 500, time.time() + 20):
        failures.append("the global list's editor does not show the bounced contact's row")
    close_editor(editor, "Customers (Global)", failures)


def open_customers_editor(win, failures, what):
    """Global Lists > Customers (the menu's last entry) opens the global
    list's editor; its window, or None."""
    choose_global_lists_entry(win, "Customers", failures)
    editor = wait_for_window("Customers (Global)", time.time() + 20)
    if not editor:
        failures.append("the Global Lists menu did not open the Customers editor (%s)" % what)
    return editor


def choose_from_advanced_menu(editor, keys, failures, what):
    """Opens the toolbar's Advanced menu of the Customers editor with the
    mouse and chooses an item with keys once the menu shows; the menu's
    window, or None."""
    xdotool("windowfocus", "--sync", editor)
    button = find_control("Customers (Global)", "push button", "Advanced")
    if button is None:
        failures.append("%s: the editor's toolbar shows no Advanced button; it shows: %s"
                        % (what, controls_outline("Customers (Global)")))
        return None
    menu = open_popup(lambda: click(button), failures, "the editor's Advanced button")
    if menu is not None:
        xdotool("key", *keys)
    return menu


def save_and_close_editor(editor, failures, what):
    """File > Save (Ctrl+S), then File > Close (Ctrl+W) of a changed editor."""
    xdotool("windowfocus", "--sync", editor)
    xdotool("key", "--clearmodifiers", "ctrl+s")
    if not wait_until(lambda: xdotool("getwindowname", editor).stdout.strip() == "Customers (Global)",
                      time.time() + 20):
        failures.append("Ctrl+S did not save the editor after %s" % what)
    close_editor(editor, "Customers (Global)", failures)


def check_flag_same_emails(win, failures):
    """Advanced > "Flag Same E-Mails" (the menu's first item) of a global
    list's editor answers with its count in a message; the list repeats no
    address, so nothing changes and the editor closes as it opened."""
    editor = open_customers_editor(win, failures, "Flag Same E-Mails")
    if not editor:
        return
    shown = visible_windows()
    menu = choose_from_advanced_menu(editor, ("Down", "Return"), failures, "Flag Same E-Mails")
    if menu is None:
        close_editor(editor, "Customers (Global)", failures)
        return
    shown.add(menu)
    if not wait_until(lambda: visible_windows() - shown, time.time() + 20):
        failures.append("Advanced > Flag Same E-Mails showed no count")
    else:
        answer = next(iter(visible_windows() - shown))
        xdotool("windowfocus", "--sync", answer)
        xdotool("key", "Return")
        if not wait_until(lambda: answer not in visible_windows(), time.time() + 20):
            failures.append("Return did not close the Flag Same E-Mails count")
    close_editor(editor, "Customers (Global)", failures)


def check_mailbox_checker(win, failures):
    """Advanced > "Bounce & Unsubscribe Checker..." of a global list's editor
    opens the mailbox checker; with the account typed in (the test POP3
    server in the clear, which the user agrees to) Check reads the mailbox:
    the "Mailbox Viewer" page lists its messages, a selected row shows its
    source, and the bounced contact's row turns the bounced colour."""
    pop3 = fixture_values("pop3")
    if "port" not in pop3:
        failures.append("no POP3 test server (fixture pop3) to check")
        return
    user = "runasuser%d" % os.getpid()
    maildir = os.path.join(pop3["home_root"], user, "Maildir")
    for sub in ("new", "cur", "tmp"):
        os.makedirs(os.path.join(maildir, sub), exist_ok=True)
    for folder in (os.path.join(pop3["home_root"], user), maildir) + tuple(
            os.path.join(maildir, sub) for sub in ("new", "cur", "tmp")):
        os.chmod(folder, 0o777)
    messages = [
        b"From: MAILER-DAEMON@mx.example.net\r\nSubject: Undelivered Mail Returned to Sender\r\n\r\n"
        b"<cy@example.test>: host mx.example.test said: 550 5.1.1 unknown user\r\n",
        b"From: Dee <dee@example.test>\r\nSubject: Lunch\r\n\r\nSee you on Friday.\r\n",
    ]
    for i, message in enumerate(messages):
        path = os.path.join(maildir, "new", "%d.m%d.localhost" % (1800000000 + i, i))
        with open(path, "wb") as f:
            f.write(message)
        os.chmod(path, 0o666)
    editor = open_customers_editor(win, failures, "the mailbox check")
    if not editor:
        return
    before = bounced_rows_shown(editor)
    # The toolbar's Advanced menu; its last item opens the checker.
    choose_from_advanced_menu(editor, ("Up", "Return"), failures, "the mailbox check")
    checker = wait_for_window("Mailbox Checker for Customers", time.time() + 20)
    if not checker:
        failures.append("Advanced > Bounce & Unsubscribe Checker... opened no mailbox checker")
        close_editor(editor, "Customers (Global)", failures)
        return
    # User name, password and server, then the port (110 typed over: a
    # triple click selects it).
    title = "Mailbox Checker for Customers"
    for role, name, text, clicks in (("text", "Username", user, 1), ("password text", "Password", pop3["password"], 1),
                                     ("text", "Server", pop3["host"], 1), ("text", "Port", pop3["port"], 3)):
        if not click_control(title, role, name, failures, "the mailbox checker", clicks):
            return
        xdotool("type", "--delay", "15", text)
    shown = visible_windows()
    xdotool("key", "Return")  # Check, the default button
    # The password goes unencrypted only once the user agrees.
    if not wait_until(lambda: visible_windows() - shown, time.time() + 20):
        failures.append("Check on a plain connection did not ask before sending the password")
        return
    question = next(iter(visible_windows() - shown))
    xdotool("windowfocus", "--sync", question)
    xdotool("key", "alt+y")
    # The check keeps the flags with the global list in the settings file;
    # without a keyring the mailbox password cannot be kept, which the
    # program says once. The check ends with a summary of what it marked.
    boxes = 0
    deadline = time.time() + 30
    while boxes < 2:
        notice = wait_for_window("Quillvane", deadline)
        if not notice:
            break
        boxes += 1
        xdotool("windowfocus", "--sync", notice)
        xdotool("key", "Return")
        wait_until(lambda: not wait_for_window("Quillvane", time.time() + 0.2), time.time() + 10)
        deadline = time.time() + 10
    if boxes == 0:
        failures.append("the mailbox check ended without its summary")
    click_control(title, "page tab", "Mailbox Viewer", failures, "the mailbox checker")
    bounce = find_control(title, "table cell", "Undelivered Mail Returned to Sender")
    if not bounce or not find_control(title, "table cell", "Lunch", timeout=1):
        failures.append("the Mailbox Viewer page shows no rows for the two messages; it shows: %s"
                        % controls_outline(title))
    else:
        click(bounce)
        if not wait_until(lambda: "550 5.1.1 unknown user" in shown_text(title), time.time() + 20):
            failures.append("selecting the bounce's row did not show its source")
    subprocess.run(["import", "-window", checker, os.path.join(os.environ.get("QV_SCREENSHOTS", "/tmp"),
                                                               "mailbox-checker.png")], capture_output=True)
    xdotool("windowfocus", "--sync", checker)
    xdotool("key", "Escape")  # Done
    if not wait_until(lambda: not wait_for_window("Mailbox Checker for Customers", time.time() + 0.5),
                      time.time() + 20):
        failures.append("Escape (Done) did not close the mailbox checker")
    # The editor, no longer under the checker, shows Cy's row bounced too.
    if not wait_until(lambda: bounced_rows_shown(editor) > before * 1.5, time.time() + 30):
        failures.append("the check did not flag the bounced contact in the editor")
    save_and_close_editor(editor, failures, "the mailbox check")


def check_csv_import(win, docs, failures):
    """Import on a global list's editor opens the import window; a CSV file
    as a spreadsheet exports it (python's csv.writer, with a header row),
    chosen with "Open File...", its columns mapped through the "Map To"
    menus and imported, adds one contact per data row (the header row is
    none); saved, the settings file holds them."""
    path = os.path.join(docs, "from-spreadsheet.csv")
    with open(path, "w", newline="", encoding="utf-8") as f:
        csv.writer(f).writerows([
            ["First Name", "Last Name", "E-mail Address", "Company"],
            ["Zo\u00eb", "Bront\u00eb", "zoe.import@example.org", "Acme, Inc."],
            ["Li", "Wei", "li.import@example.com", ""],
        ])
    editor = open_customers_editor(win, failures, "the import")
    if not editor:
        return
    click_control("Customers (Global)", "push button", "Import", failures, "the editor's toolbar")
    importer = wait_for_window("CSV Import", time.time() + 20)
    if not importer:
        failures.append("the editor's Import opened no import window")
        close_editor(editor, "Customers (Global)", failures)
        return
    if not click_control("CSV Import", "push button", "Open File...", failures, "the import window"):
        return
    dialog = wait_for_window("Choose a CSV File", time.time() + 20)
    if not dialog:
        failures.append('"Open File..." showed no file dialog')
        return
    xdotool("windowfocus", "--sync", dialog)
    xdotool("type", "--delay", "15", path)
    xdotool("key", "Return")
    if not wait_until(lambda: not wait_for_window("Choose a CSV File", time.time() + 0.5), time.time() + 20):
        failures.append("the file dialog did not take the CSV file")
        return
    # The preview lists the file's columns, one a row; each row's "Map To"
    # cell opens a menu that offers Nowhere first, then the destinations
    # still free: the second entry maps the first three columns in turn.
    for row in range(3):
        cell = table_cell("CSV Import", row, 1)
        if cell is None:
            failures.append("the import window's preview shows no row %d of the file's columns; it shows: %s"
                            % (row + 1, controls_outline("CSV Import")))
            return
        menu = open_popup(lambda: click(cell), failures, "the Map To cell of column %d" % (row + 1))
        if menu is None:
            return
        # The choice is taken as the menu closes, before the next click.
        xdotool("key", "Down", "Down", "Return")
        if not wait_until(lambda: menu not in visible_windows(), time.time() + 20):
            failures.append("the Map To menu of column %d did not close with Return" % (row + 1))
            return
    subprocess.run(["import", "-window", importer, os.path.join(os.environ.get("QV_SCREENSHOTS", "/tmp"),
                                                                "csv-import.png")], capture_output=True)
    click_control("CSV Import", "push button", "Import", failures, "the import window")
    if not wait_until(lambda: not wait_for_window("CSV Import", time.time() + 0.5), time.time() + 30):
        failures.append("the import window did not close after Import")
        return
    # The end message says how many were imported and that the heading row
    # was left out.
    notice = wait_for_window("Quillvane", time.time() + 20)
    if notice:
        xdotool("windowfocus", "--sync", notice)
        xdotool("key", "Return")
        wait_until(lambda: not wait_for_window("Quillvane", time.time() + 0.2), time.time() + 10)
    else:
        failures.append("the import ended without saying that the heading row was left out")
    save_and_close_editor(editor, failures, "the import")
    settings = os.path.join(os.path.dirname(docs), "config", "Quillvane", "com.orvintasoft.quillvane.xml")
    # The settings file is written in the background once the editor saved.
    wait_until(lambda: "zoe.import" in open(settings, encoding="utf-8").read(), time.time() + 20)
    users = [urllib.parse.unquote(u) for u in re.findall(r"<user>.*?</user>", open(settings, encoding="utf-8").read(), re.S)]
    for address, first, last in (("zoe.import@example.org", "Zo\u00eb", "Bront\u00eb"),
                                 ("li.import@example.com", "Li", "Wei")):
        found = [u for u in users if "<mEMailAddress>%s</mEMailAddress>" % address in u]
        if len(found) != 1 or "<mFirstName>%s</mFirstName>" % first not in found[0] \
                or "<mLastName>%s</mLastName>" % last not in found[0]:
            failures.append("the imported contact %s is not in the saved list as mapped: %r" % (address, found))
    if any("E-mail Address" in u for u in users):
        failures.append("the CSV file's header row was imported as a contact")


def check_local_list_editor(doc, failures):
    """The document's Mailing Lists page lists its local list Friends;
    Return on it opens its editor, which shows the two contacts' rows (Ben
    bounced in this check)."""
    xdotool("windowactivate", "--sync", doc)
    xdotool("windowraise", doc)
    xdotool("windowfocus", "--sync", doc)
    if not click_control("lists.qvb", None, "Mailing Lists", failures, "the document's toolbar"):
        return
    if not click_control("lists.qvb", None, "Friends", failures, "the document's Mailing Lists page"):
        return
    xdotool("key", "Return")
    editor = wait_for_window("Friends (Local)", time.time() + 20)
    if not editor:
        failures.append("Return on the document's local list did not open its editor")
        return
    if not wait_until(lambda: bounced_rows_shown(editor) > 500, time.time() + 20):
        failures.append("the local list's editor does not show the bounced contact's row")
    close_editor(editor, "Friends (Local)", failures)


def write_thunderbird_book(home):
    """A Thunderbird profile in the user's home whose address book holds Zoe
    with two addresses, as a current Thunderbird writes it (schema version
    4 in WAL mode: no table of cards, each card its _vCard and the
    properties derived from it), written by sqlite3."""
    profile = os.path.join(home, ".thunderbird", "rau1.default")
    os.makedirs(profile)
    with open(os.path.join(home, ".thunderbird", "profiles.ini"), "w", encoding="utf-8") as f:
        f.write("[Profile0]\nName=default\nIsRelative=1\nPath=rau1.default\nDefault=1\n")
    vcard = ("BEGIN:VCARD\r\nVERSION:4.0\r\nEMAIL;PREF=1:zoe@abook.test\r\nEMAIL:zoe@home.abook.test\r\n"
             "FN:Zoe Book\r\nN:Book;Zoe;;;\r\nUID:0f4b3c1e-zoe\r\nEND:VCARD\r\n")
    subprocess.run(["sqlite3", os.path.join(profile, "abook.sqlite"),
                    "PRAGMA journal_mode = WAL;"
                    "CREATE TABLE properties (card TEXT, name TEXT, value TEXT);"
                    "CREATE TABLE lists (uid TEXT PRIMARY KEY, name TEXT, nickName TEXT, description TEXT);"
                    "CREATE TABLE list_cards (list TEXT, card TEXT, PRIMARY KEY(list, card));"
                    "CREATE INDEX properties_card ON properties(card);"
                    "CREATE INDEX properties_name ON properties(name);"
                    "PRAGMA user_version = 4;"
                    "INSERT INTO properties VALUES ('0f4b3c1e-zoe', '_vCard', '%s'),"
                    " ('0f4b3c1e-zoe', 'DisplayName', 'Zoe Book'), ('0f4b3c1e-zoe', 'FirstName', 'Zoe'),"
                    " ('0f4b3c1e-zoe', 'LastName', 'Book'), ('0f4b3c1e-zoe', 'PrimaryEmail', 'zoe@abook.test'),"
                    " ('0f4b3c1e-zoe', 'SecondEmail', 'zoe@home.abook.test'),"
                    " ('0f4b3c1e-zoe', 'LastModifiedDate', 1765700000);"
                    "INSERT INTO lists VALUES ('a1b2-club', 'Club', '', '');"
                    "INSERT INTO list_cards VALUES ('a1b2-club', '0f4b3c1e-zoe');" % vcard],
                   check=True, capture_output=True)


def check_address_book_import(win, failures):
    """The global list's editor: Import, the import window's Address Book
    page, "Import all contact e-mails", Import: the window closes and the
    editor holds Zoe's two addresses (saved with Ctrl+S, so they reach the
    settings file at quit)."""
    editor = open_customers_editor(win, failures, "the address-book import")
    if not editor:
        return
    click_control("Customers (Global)", "push button", "Import", failures, "the editor's toolbar")
    window = wait_for_window("CSV Import", time.time() + 20)
    if not window:
        failures.append("the editor's Import opened no import window")
        return
    if not click_control("CSV Import", None, "Address Book", failures, "the import window's toolbar"):
        return
    if not wait_for_window("Address Book Import", time.time() + 20):
        failures.append("the import window's Address Book button did not show the address-book page")
        return
    title = "Address Book Import"
    if not click_control(title, "radio button", "Import all contact e-mails", failures, "the address-book page"):
        return
    if not click_control(title, "push button", "Import", failures, "the address-book page"):
        return
    if not wait_until(lambda: not xdotool("search", "--onlyvisible", "--name", "^Address Book Import$").stdout.strip(),
                      time.time() + 30):
        failures.append("the address-book import did not end and close its window")
        return
    modified = wait_for_window("Customers (Global)*", time.time() + 20)
    if not modified:
        failures.append("the editor was not marked modified by the address-book import")
        return
    xdotool("windowfocus", "--sync", modified)
    xdotool("key", "--clearmodifiers", "ctrl+s")
    if not wait_for_window("Customers (Global)", time.time() + 20):
        failures.append("Ctrl+S did not save the global list after the address-book import")
    close_editor(editor, "Customers (Global)", failures)


def prepare_update_check(config):
    """Points the program's update addresses at the test HTTP server (TLS with
    the test CA), which offers version 99.0, and marks the last automatic
    check as just done. Returns the list's path in the server's files."""
    http = fixture_values("http")
    ca = fixture_values("ca")
    name = "run-as-user-%d" % os.getpid()
    folder = os.path.join(http["canned_dir"], name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "list.plist"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
                "<key>productVersion</key><string>99.0</string>"
                "<key>productReleaseNotes</key><string>Everything is new.</string>"
                "<key>productPageURL</key><string>https://example.test/</string></dict></plist>\n")
    url = "%s/files/%s/list.plist" % (http["tls_base_url"], name)
    # Seconds since 1904 (the program's dates), a minute ago.
    now = time.time() + 2082844800 - 60
    os.makedirs(config, mode=0o700, exist_ok=True)
    prefs = os.path.join(config, "com.orvintasoft.quillvanedata.xml")
    with open(prefs, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0"?><TransportableItem><dictionary>'
                "<item><key>UpdateVersionListURL</key><string>%s</string></item>"
                "<item><key>UpdateCACertificates</key><string>%s</string></item>"
                "<item><key>Last_Update_Check</key><double>%r</double></item>%s"
                "</dictionary></TransportableItem>\n"
                % (url, ca["ca_cert"], now, prepare_subscribe_service(http, ca, name)))
    os.chmod(prefs, 0o600)
    return "/files/%s/list.plist" % name


def prepare_subscribe_service(http, ca, name):
    """A subscription web service on the test HTTP server (TLS with the test
    CA) that finds every short name free and accepts every list. Returns
    the Preferences items that point the program at it."""
    folder = os.path.join(http["canned_dir"], name + "-service")
    os.makedirs(folder, exist_ok=True)
    replies = {"le": "<response><success>TRUE</success><code>0</code></response>",
               "c": "<response><success>TRUE</success></response>",
               "cf": "<response><success>TRUE</success></response>"}
    for function, reply in replies.items():
        with open(os.path.join(folder, function), "w", encoding="utf-8") as f:
            f.write(reply)
    return ("<item><key>SubscribeServiceURL</key><string>%s/forms/%s-service</string></item>"
            "<item><key>SubscribeServiceCACertificates</key><string>%s</string></item>"
            % (http["tls_base_url"], name, ca["ca_cert"]))


def service_functions(name):
    """The functions ("f") of the requests the subscription service got."""
    log = fixture_values("http")["request_log"]
    functions = []
    with open(log, encoding="utf-8") as f:
        for line in f:
            entry = json.loads(line)
            if "/forms/%s-service/" % name in entry["path"]:
                functions.append(urllib.parse.parse_qs(entry["body"]).get("f", [""])[0])
    return functions


def check_subscribe_page(win, config, failures):
    """The global list's editor opens the publisher from its toolbar's
    "Subscribe Page"; a list published there is checked, created and given
    its custom fields by the (test) service, shows its links, and is stored
    with its short name but never its password."""
    editor = open_customers_editor(win, failures, "the subscribe page")
    if not editor:
        return
    # Wide enough for every toolbar button; "Subscribe Page" is the last.
    xdotool("windowsize", "--sync", editor, "1000", "403")
    click_control("Customers (Global)", "push button", "Subscribe Page", failures, "the editor's toolbar")
    page = wait_for_window("Create Subscribe Page", time.time() + 20)
    if not page:
        failures.append('the editor\'s "Subscribe Page" opened no publisher')
        close_editor(editor, "Customers (Global)", failures)
        return
    # List Details: the name (the short name follows it), the password, the
    # description; then the Owner Details page.
    title = "Create Subscribe Page"
    if not click_control(title, "text", "List Name", failures, "the publisher's List Details page"):
        return
    xdotool("type", "--delay", "20", "Run As User List")
    xdotool("key", "Tab", "Tab")
    xdotool("type", "--delay", "20", "Secret pw")
    xdotool("key", "Tab")
    xdotool("type", "--delay", "20", "About the list")
    if not click_control(title, "page tab", "Owner Details", failures, "the publisher") \
            or not click_control(title, "text", "Owner Name", failures, "the publisher's Owner Details page"):
        return
    for text in ("Owner Ltd", "owner@example.test", "Example", "https://example.test/"):
        xdotool("type", "--delay", "15", text)
        xdotool("key", "Tab")
    click_control(title, "push button", "Publish", failures, "the publisher")
    name = "run-as-user-%d" % os.getpid()
    if not wait_until(lambda: service_functions(name) == ["le", "c", "cf"], time.time() + 30):
        failures.append("publishing sent %r, not a check, a creation and the custom fields" % service_functions(name))
    # The "updated" dialog, and on this desktop without a keyring the notice
    # that the password is kept for this run only (unless an earlier check
    # brought it already).
    if not close_message_box("Your subscription page has been updated.", "OK"):
        failures.append('publishing did not say "Your subscription page has been updated."')
    close_message_box("Passwords could not be stored in the desktop keyring.", "OK", timeout=0)
    links = find_control(title, "page tab", "Links")
    if links is None:
        failures.append("the publisher shows no Links page tab")
    else:
        click(links)
        if find_control(title, "label", "Subscribe Link:") is None:
            failures.append("the publisher's Links page did not open")
    shot = os.environ.get("QV_RUN_AS_USER_SHOTS")
    if shot:
        subprocess.run(["import", "-window", page, os.path.join(shot, "subscribe-page.png")], timeout=30)
    settings = os.path.join(config, "com.orvintasoft.quillvane.xml")
    stored = lambda: open(settings, encoding="utf-8").read() if os.path.isfile(settings) else ""
    if not wait_until(lambda: "<mWebID>run-as-user-list</mWebID>" in stored(), time.time() + 20):
        failures.append("the published list was not stored with its short name")
    text = stored()
    if "Secret pw" in text:
        failures.append("the list password was written into the settings file")
    if not close_with_ctrl_w("Create Subscribe Page"):
        failures.append("File > Close did not close the publisher")
    close_editor(editor, "Customers (Global)", failures)


def check_update(win, list_path, failures):
    """Help > "Check for Updates..." asks the local server for the version
    list and shows the new-version window for 99.0; Ctrl+W closes it."""
    xdotool("windowfocus", "--sync", win)
    # Alt+H opens the Help menu with its first item active; once it shows,
    # the update item is the fourth (Quillvane Help, Report a Bug, About
    # Quillvane, Check For Update...; the separators are passed over).
    xdotool("key", "--clearmodifiers", "alt+h")
    help_menu = find_control(window_title(win), "menu item", "Help")
    if help_menu is None or find_control(help_menu, "menu item", "Check For Update...") is None:
        failures.append("Alt+H opened no Help menu with Check For Update...")
        return
    for _ in range(3):
        xdotool("key", "--clearmodifiers", "Down")
    xdotool("key", "--clearmodifiers", "Return")
    update = wait_for_window("Software Update", time.time() + 30)
    if not update:
        failures.append("Help > Check for Updates... showed no new-version window")
        return
    log = fixture_values("http")["request_log"]
    with open(log, encoding="utf-8") as f:
        if not any(json.loads(line).get("path") == list_path for line in f if line.strip()):
            failures.append("the version list was not asked for at the test server")
    subprocess.run(["import", "-window", update, os.path.join(os.environ.get("QV_SCREENSHOTS", "/tmp"),
                                                              "update-window.png")], capture_output=True)
    xdotool("windowfocus", "--sync", update)
    xdotool("key", "--clearmodifiers", "ctrl+w")
    if not wait_until(lambda: not wait_for_window("Software Update", time.time() + 0.5), time.time() + 20):
        failures.append("Ctrl+W did not close the new-version window")


def choose_global_lists_entry(win, entry, failures):
    """Chooses the entry of that name in the Global Lists menu of the window
    win with the mouse; False when it did not show."""
    xdotool("windowfocus", "--sync", win)
    return choose_from_menu_bar(window_title(win), "Global Lists", entry, failures) is not None


def close_with_ctrl_w(title):
    """Closes the window of that title with File > Close (Ctrl+W); true when
    it went."""
    window = wait_for_window(title, time.time() + 20)
    if not window:
        return False
    xdotool("windowfocus", "--sync", window)
    xdotool("key", "--clearmodifiers", "ctrl+w")
    return wait_until(lambda: not wait_for_window(title, time.time() + 0.5), time.time() + 20)


def check_global_lists(win, failures):
    """Global Lists > "New Global List..." makes a global list and opens its
    editor; the list is then an entry of that menu (which opens the editor
    again); "Delete List..." deletes it."""
    name = "RunAsUserList"
    if not choose_global_lists_entry(win, "New Global List...", failures):
        return
    dialog = wait_for_window("New Global List", time.time() + 20)
    if not dialog:
        failures.append('Global Lists > "New Global List..." opened no dialog')
        return
    xdotool("windowfocus", "--sync", dialog)
    xdotool("type", "--delay", "20", name)
    xdotool("key", "Return")
    if not close_with_ctrl_w(name + " (Global)"):
        failures.append("the new global list's editor did not open, or did not close with Ctrl+W")
        return
    if not choose_global_lists_entry(win, name, failures) or not close_with_ctrl_w(name + " (Global)"):
        failures.append("the Global Lists menu does not list the new list (choosing it opened no editor)")
        return
    if not choose_global_lists_entry(win, "Delete List...", failures):
        return
    deleting = wait_for_window("Delete Global Lists", time.time() + 20)
    if not deleting:
        failures.append('Global Lists > "Delete List..." opened no window')
        return
    xdotool("windowfocus", "--sync", deleting)
    # The list of lists has the focus: the second row (after the global list
    # Customers the settings file brought), its check box, Delete.
    xdotool("key", "Down")
    xdotool("key", "Down")
    xdotool("key", "space")
    xdotool("key", "Return")
    if not wait_until(lambda: find_control("Delete Global Lists", None, name, timeout=0) is None, time.time() + 20):
        failures.append("Delete did not take %s off the Delete Global Lists window's list" % name)
    xdotool("key", "Escape")
    if not wait_until(lambda: not wait_for_window("Delete Global Lists", time.time() + 0.5), time.time() + 20):
        failures.append("the Delete Global Lists window did not close with Escape")


def open_preferences(win):
    """Edit > Preferences... (its key, Ctrl+,) from the window win; the
    preferences window (titled after its General pane), or None."""
    xdotool("windowfocus", "--sync", win)
    xdotool("key", "--clearmodifiers", "ctrl+comma")
    return wait_for_window("General", time.time() + 30)


def settings_port(config):
    path = os.path.join(config, "com.orvintasoft.quillvane.xml")
    if not os.path.isfile(path):
        return None
    m = re.search(r"<mSMTPPort>(\d*)</mSMTPPort>", open(path, encoding="utf-8").read())
    return m.group(1) if m else None


def check_preferences(win, config, failures):
    """Edit > Preferences... opens the preferences window on its General
    pane with the server box focused; the port typed after one Tab is in the
    settings file as soon as the window is closed (Ctrl+W)."""
    prefs = open_preferences(win)
    if not prefs:
        failures.append("Edit > Preferences... showed no preferences window")
        return
    subprocess.run(["import", "-window", prefs, os.path.join(os.environ.get("QV_SCREENSHOTS", "/tmp"),
                                                             "preferences-window.png")], capture_output=True)
    xdotool("windowfocus", "--sync", prefs)
    xdotool("key", "--clearmodifiers", "Tab")
    xdotool("key", "--clearmodifiers", "ctrl+a")
    xdotool("type", "--delay", "20", "2626")
    xdotool("key", "--clearmodifiers", "ctrl+w")
    if not wait_until(lambda: not wait_for_window("General", time.time() + 0.5), time.time() + 20):
        failures.append("Ctrl+W did not close the preferences window")
    if not wait_until(lambda: settings_port(config) == "2626", time.time() + 20):
        failures.append("the SMTP port typed in the preferences is not in the settings file once the window "
                        "closed (mSMTPPort %r)" % settings_port(config))


def check_preferences_after_restart(exe, home, env, config, failures):
    """Started again, the program's preferences window shows the port of the
    last run: with its last digit taken away it stores 262."""
    proc = subprocess.Popen([exe], cwd=home, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        win = wait_for_window("untitled", time.time() + 60)
        if not win:
            failures.append("the program started again showed no untitled window; visible: %r"
                            % visible_window_names(proc.pid))
            return
        prefs = open_preferences(win)
        if not prefs:
            failures.append("after a restart Edit > Preferences... showed no preferences window")
            return
        xdotool("windowfocus", "--sync", prefs)
        xdotool("key", "--clearmodifiers", "Tab")
        xdotool("key", "--clearmodifiers", "End")
        xdotool("key", "--clearmodifiers", "BackSpace")
        xdotool("key", "--clearmodifiers", "ctrl+w")
        if not wait_until(lambda: settings_port(config) == "262", time.time() + 20):
            failures.append("after a restart the preferences did not show the port 2626 (the settings file "
                            "holds %r after its last digit was deleted)" % settings_port(config))
        xdotool("windowfocus", "--sync", win)
        xdotool("key", "--clearmodifiers", "ctrl+q")
        wait_for_exit(proc, failures, "the restarted program did not quit")
    finally:
        stop(proc)


def main():
    exe, resources, supp = sys.argv[1:4]
    build = sys.argv[4] if len(sys.argv) > 4 else None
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
        # A desktop without a keyring: its session bus starts nothing but the
        # accessibility bus. A first run has no password to keep, so it must
        # not tell about the keyring.
        if importlib.util.find_spec("pyatspi") is None:
            print("FAIL: python3-pyatspi is not installed (scripts/install-deps.sh --with-tests)")
            return 1
        address, bus = start_accessibility_bus(runtime)
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        list_path = prepare_update_check(os.path.join(home, "config", "Quillvane"))
        docs = os.path.join(home, "docs")
        os.mkdir(docs)
        write_global_list(os.path.join(home, "config", "Quillvane"))
        write_thunderbird_book(home)
        for name in ("first.qvb", "second.qvb"):
            with open(os.path.join(docs, name), "w", encoding="utf-8") as f:
                f.write("<qvb-document/>\n")
        # A document named on the command line opens alone: no untitled
        # window beside it.
        proc = subprocess.Popen([exe, "first.qvb"], cwd=docs, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        try:
            first = wait_for_window("first.qvb", time.time() + 60)
            if not first:
                failures.append("the document from the command line did not open")
            # Only the document window shows: no notice (about the keyring or
            # anything else) stands in front of it, and no untitled window.
            others = [name for name in visible_window_names(proc.pid) if name != "first.qvb"]
            if others:
                failures.append("windows other than the document are showing: %r" % others)
            # File > New gives the untitled composer.
            win = None
            if first:
                xdotool("windowfocus", "--sync", first)
                xdotool("key", "--clearmodifiers", "ctrl+n")
                win = wait_for_window("untitled", time.time() + 30)
                if not win:
                    failures.append("File > New showed no window titled 'untitled'")
            # A second launch hands its document to the running program and ends.
            hand_over(exe, "second.qvb", docs, env, failures)
            if not wait_for_window("second.qvb", time.time() + 20):
                failures.append("the running program did not open the second launch's document")
            if win:
                check_composer(win, docs, failures)
                check_global_list_editor(win, failures)
                check_flag_same_emails(win, failures)
                check_mailbox_checker(win, failures)
                check_csv_import(win, docs, failures)
                check_address_book_import(win, failures)
                check_subscribe_page(win, os.path.join(home, "config", "Quillvane"), failures)
                check_mailing(exe, docs, env, failures)
                check_update(win, list_path, failures)
                check_bold_from_the_menu(exe, docs, env, failures)
                check_global_lists(win, failures)
                lists_doc = os.path.join(docs, "lists.qvb")
                write_mailing(lists_doc, 25, "lists")
                with open(lists_doc, encoding="utf-8") as f:
                    text = f.read().replace("<mStatus>OK</mStatus><field-0>Silver", "<mStatus>Bounced</mStatus><field-0>Silver")
                with open(lists_doc, "w", encoding="utf-8") as f:
                    f.write(text)
                hand_over(exe, lists_doc, docs, env, failures)
                doc = wait_for_window("lists.qvb", time.time() + 30)
                if doc:
                    check_local_list_editor(doc, failures)
                else:
                    failures.append("the document with a local list did not open")
                check_preferences(win, os.path.join(home, "config", "Quillvane"), failures)
                # Without a window manager the window gets the focus by hand.
                xdotool("windowfocus", "--sync", win)
                xdotool("key", "--clearmodifiers", "ctrl+q")
            status = wait_for_exit(proc, failures, "Ctrl+Q did not quit the program")
            if status is None:
                proc.kill()
                status = proc.wait()
            out = proc.stdout.read()
            if status != 0:
                failures.append("exit status %d\n%s" % (status, out))
            if "placeholder" in out:
                failures.append("Qt warned about the window titles:\n%s" % out[:2000])
        finally:
            stop(proc)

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
            for address in ("zoe%40abook.test", "zoe%40home.abook.test"):
                if address not in text:
                    failures.append("the address-book import's %s is not in the saved global list" % address)
            if "RunAsUserList" in text:
                failures.append("the deleted global list is still in the settings file")
            for element in ("CheckUpdatesAtStartup", "showUnsupportedWarning", "softwareUpdateLastMsg"):
                if "<%s>" % element not in text and "<%s/>" % element not in text:
                    failures.append("settings file lacks %s" % element)
            if settings_port(config) != "2626":
                failures.append("the settings file written at quit lacks the SMTP port 2626 (%r)" % settings_port(config))
        check_preferences_after_restart(exe, home, env, config, failures)
        if build:
            check_installed_elsewhere(build, home, env, failures)
            check_update_install(build, home, env, failures)
        # (The bus ends the accessibility bus with it.)
        bus.terminate()
        bus.wait()
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
