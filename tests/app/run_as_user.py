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

With the build folder as a fourth argument it also installs the program
under a prefix of its own, moves the installed tree elsewhere, and checks
that the moved program finds its data and opens its window; and installs it
into a folder of its own with a test key, and updates it from the test
server to a signed new version through its own update windows.

usage: run_as_user.py <quillvane executable> <resources folder> <lsan suppressions> [<build folder>]"""

import csv
import email
import email.policy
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


def wait_for_window(name, deadline, pattern=None):
    """The first visible window titled name (or matching the regular
    expression pattern)."""
    # The program's windows by class, then by the name each reports (a
    # search by name misses some of Qt's message boxes).
    wanted = re.compile(pattern or "^%s$" % re.escape(name))
    while time.time() < deadline:
        r = xdotool("search", "--onlyvisible", "--class", "quillvane")
        for w in r.stdout.split():
            if wanted.search(xdotool("getwindowname", w).stdout.rstrip("\n")):
                return w
        time.sleep(0.2)
    return None


def wait_until(test, deadline):
    while time.time() < deadline:
        if test():
            return True
        time.sleep(0.2)
    return test()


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
    deadline = time.time() + 20
    while time.time() < deadline and not os.path.isfile(target):
        time.sleep(0.2)
    if not os.path.isfile(target):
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
    subprocess.run([exe, target], cwd=docs, env=env, capture_output=True, text=True, timeout=60)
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
        try:
            proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            failures.append("the moved installation did not quit")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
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
        xdotool("key", "--clearmodifiers", "alt+h")
        time.sleep(0.5)
        xdotool("key", "--clearmodifiers", "Down", "Down", "Down", "Return")
        offer = wait_for_window("Software Update", time.time() + 30)
        if not offer:
            failures.append("update: Check for Updates... offered no update")
            return
        # "Install Update", at the bottom right.
        _, _, width, height = window_geometry(offer)
        xdotool("mousemove", "--window", offer, str(width - 79), str(height - 32), "click", "1")
        updating = wait_for_window("Updating Quillvane", time.time() + 30)
        marker = os.path.join(folder, "share", "quillvane", "update-99.txt")
        if not updating or not wait_until(lambda: os.path.isfile(marker), time.time() + 120):
            failures.append("update: the update was not installed; visible: %r" % visible_window_names(proc.pid))
            return
        # "Install and Relaunch" has the focus and is the default button.
        xdotool("windowfocus", "--sync", updating)
        xdotool("key", "--clearmodifiers", "Return")
        try:
            proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            failures.append("update: Install and Relaunch did not quit the program")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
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
            proc.wait(timeout=60)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


class Screen:
    """Reads pixels of the X screen (libX11 through ctypes: no image tools
    needed)."""

    def __init__(self):
        import ctypes
        self.ct = ctypes
        self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.c_void_p
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XGetPixel.restype = ctypes.c_ulong
        self.x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.display = self.x.XOpenDisplay(None)
        self.root = self.x.XDefaultRootWindow(self.display)

    def column(self, x, top, height):
        """The pixels of one screen column, top to bottom."""
        self.x.XSync(self.display, 0)
        image = self.x.XGetImage(self.display, self.root, x, top, 1, height, 0xFFFFFFFF, 2)  # ZPixmap
        return [self.x.XGetPixel(image, 0, y) for y in range(height)] if image else []


def window_geometry(win):
    g = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", win).stdout.split())
    return int(g.get("X", 0)), int(g.get("Y", 0)), int(g.get("WIDTH", 0)), int(g.get("HEIGHT", 0))


def visible_windows():
    return set(xdotool("search", "--onlyvisible", "--class", "quillvane").stdout.split())


def open_menu_bar_menu(win, position):
    """Opens the menu of the title at position (0 File, 1 Edit, 2
    Format...) of win's menu bar with the mouse; its window, or None. A
    click opens the first menu; the pointer then moves along the bar, which
    opens each title's menu in turn (as it does for the user), and a title
    is known by where its menu opens: at the title's left edge. (Escape
    would leave the bar in keyboard mode, holding the focus.)"""
    documents = visible_windows()
    xdotool("mousemove", "--window", win, "10", "10")
    xdotool("click", "1")
    lefts = []
    for x in range(10, 400, 4):
        xdotool("mousemove", "--window", win, str(x), "10")
        popup = None
        deadline = time.time() + 1
        while popup is None and time.time() < deadline:
            new = visible_windows() - documents
            popup = next(iter(new), None) if len(new) == 1 else None
            if popup is None:
                time.sleep(0.05)
        if popup is None:
            continue
        left = window_geometry(popup)[0]
        if left not in lefts:
            lefts.append(left)
            if len(lefts) == position + 1:
                return popup
    return None


def menu_item_bands(screen, popup):
    """The rows of an open menu's items, top to bottom, found by pointing
    at each height in turn and seeing which band lights up (separators and
    disabled items never do)."""
    px, py, pw, ph = window_geometry(popup)
    probe_x = px + 4
    # The menu as it first shows, nothing lit, once it is painted.
    reference = None
    deadline = time.time() + 5
    while time.time() < deadline:
        now = screen.column(probe_x, py, ph)
        if now and now == reference:
            break
        reference = now
        time.sleep(0.1)
    bands = []
    for y in range(2, ph - 2, 2):
        xdotool("mousemove", str(px + pw // 2), str(py + y))
        now = reference
        deadline = time.time() + 0.5
        while time.time() < deadline:
            now = screen.column(probe_x, py, ph)
            if now and now[y] != reference[y]:
                break
            time.sleep(0.02)
        if not now or now[y] == reference[y]:
            continue
        # The lit band: the rows around the pointer filled with its colour.
        top = bottom = y
        while top > 0 and now[top - 1] == now[y]:
            top -= 1
        while bottom + 1 < len(now) and now[bottom + 1] == now[y]:
            bottom += 1
        # (An item is taller than the edge of a band seen mid-repaint.)
        if bottom - top >= 4 and (not bands or bands[-1][0] != top):
            bands.append((top, bottom))
    return [(py + t, py + b) for t, b in bands]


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
    subprocess.run([exe, target], cwd=docs, env=env, capture_output=True, text=True, timeout=60)
    win = wait_for_window("bold.qvb", time.time() + 30)
    if not win:
        failures.append("the styled document did not open")
        return
    xdotool("windowfocus", "--sync", win)
    # The styled editor fills the lower part of the window.
    _, _, width, height = window_geometry(win)
    xdotool("mousemove", "--window", win, str(width // 2), str(height - 60))
    xdotool("click", "1")
    xdotool("type", "--delay", "20", "a spring day")
    xdotool("key", "--clearmodifiers", "Home", "Right", "Right", *(["shift+Right"] * 6))
    screen = Screen()
    popup = open_menu_bar_menu(win, 2)
    if not popup:
        failures.append("no Format menu opened from the menu bar")
        return
    bands = menu_item_bands(screen, popup)
    # Font, Set Text Size..., Set Text Color..., Set Background Color...,
    # Bold, Underline, Italic, Align Left, Align Center, Align Right.
    if len(bands) != 10:
        failures.append("the Format menu shows %d items to choose, not 10: %r" % (len(bands), bands))
        xdotool("key", "Escape")
        return
    px, _, pw, _ = window_geometry(popup)
    bold_top, bold_bottom = bands[4]
    xdotool("mousemove", str(px + pw // 2), str((bold_top + bold_bottom) // 2))
    xdotool("click", "1")
    if not wait_until(lambda: popup not in visible_windows(), time.time() + 5):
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
    open_global_lists_menu(win)
    xdotool("key", "Up", "Return")
    editor = wait_for_window("Customers (Global)", time.time() + 20)
    if not editor:
        failures.append("the Global Lists menu did not open the Customers editor (%s)" % what)
    return editor


def save_and_close_editor(editor, failures, what):
    """File > Save (Ctrl+S), then File > Close (Ctrl+W) of a changed editor."""
    xdotool("windowfocus", "--sync", editor)
    xdotool("key", "--clearmodifiers", "ctrl+s")
    if not wait_until(lambda: xdotool("getwindowname", editor).stdout.strip() == "Customers (Global)",
                      time.time() + 20):
        failures.append("Ctrl+S did not save the editor after %s" % what)
    close_editor(editor, "Customers (Global)", failures)


def dark_pixels(screen, win, left, top, width, height, step=8):
    """Dark (text) pixels in a rectangle of win, sampled every step columns."""
    wx, wy, _, _ = window_geometry(win)
    count = 0
    for x in range(left, left + width, step):
        count += sum(1 for p in screen.column(wx + x, wy + top, height)
                     if ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) < 300)
    return count


def check_flag_same_emails(win, failures):
    """Advanced > "Flag Same E-Mails" (the menu's first item) of a global
    list's editor answers with its count in a message; the list repeats no
    address, so nothing changes and the editor closes as it opened."""
    editor = open_customers_editor(win, failures, "Flag Same E-Mails")
    if not editor:
        return
    shown = visible_windows()
    xdotool("mousemove", "--window", editor, "562", "50", "click", "1")
    time.sleep(1)
    xdotool("key", "Down", "Return")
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
    xdotool("mousemove", "--window", editor, "562", "50", "click", "1")
    time.sleep(1)
    xdotool("key", "Up", "Return")
    checker = wait_for_window("Mailbox Checker for Customers", time.time() + 20)
    if not checker:
        failures.append("Advanced > Bounce & Unsubscribe Checker... opened no mailbox checker")
        close_editor(editor, "Customers (Global)", failures)
        return
    # User name, password and server, then the port (110 typed over).
    for y, text in ((84, user), (114, pop3["password"]), (144, pop3["host"])):
        xdotool("mousemove", "--window", checker, "290", str(y), "click", "1")
        xdotool("type", "--delay", "15", text)
    xdotool("mousemove", "--window", checker, "130", "175", "click", "--repeat", "3", "1")
    xdotool("type", "--delay", "15", pop3["port"])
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
    xdotool("mousemove", "--window", checker, "265", "46", "click", "1")  # "Mailbox Viewer"
    screen = Screen()
    if not wait_until(lambda: dark_pixels(screen, checker, 36, 92, 440, 36) > 40, time.time() + 10):
        failures.append("the Mailbox Viewer page shows no rows for the two messages")
    xdotool("mousemove", "--window", checker, "300", "101", "click", "1")  # the first row
    if not wait_until(lambda: dark_pixels(screen, checker, 40, 300, 400, 120) > 40, time.time() + 10):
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
    xdotool("mousemove", "--window", editor, "347", "50", "click", "1")  # the toolbar's Import
    importer = wait_for_window("CSV Import", time.time() + 20)
    if not importer:
        failures.append("the editor's Import opened no import window")
        close_editor(editor, "Customers (Global)", failures)
        return
    xdotool("mousemove", "--window", importer, "372", "113", "click", "1")  # "Open File..."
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
    time.sleep(1)
    # Each "Map To" menu offers Nowhere first, then the destinations still
    # free: the second entry maps the three columns in turn.
    for y in (168, 185, 202):
        xdotool("mousemove", "--window", importer, "261", str(y), "click", "1")
        time.sleep(0.8)
        xdotool("key", "Down", "Down", "Return")
        time.sleep(0.5)
    subprocess.run(["import", "-window", importer, os.path.join(os.environ.get("QV_SCREENSHOTS", "/tmp"),
                                                                "csv-import.png")], capture_output=True)
    xdotool("mousemove", "--window", importer, "381", "351", "click", "1")  # Import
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
    xdotool("mousemove", "--window", doc, "121", "51", "click", "1")  # the toolbar's Mailing Lists
    xdotool("mousemove", "--window", doc, "60", "184", "click", "1")  # the list's first row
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
    xdotool("mousemove", "--window", editor, "347", "45", "click", "1")  # the toolbar's Import
    window = wait_for_window("CSV Import", time.time() + 20)
    if not window:
        failures.append("the editor's Import opened no import window")
        return
    xdotool("mousemove", "--window", window, "137", "50", "click", "1")  # the toolbar's Address Book
    if not wait_for_window("Address Book Import", time.time() + 20):
        failures.append("the import window's Address Book button did not show the address-book page")
        return
    xdotool("mousemove", "--window", window, "30", "219", "click", "1")  # "Import all contact e-mails"
    xdotool("mousemove", "--window", window, "381", "341", "click", "1")  # Import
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
    open_global_lists_menu(win)
    xdotool("key", "Up", "Return")
    editor = wait_for_window("Customers (Global)", time.time() + 20)
    if not editor:
        failures.append("the Global Lists menu did not open the global list's editor")
        return
    # Wide enough for every toolbar button; "Subscribe Page" is the last.
    xdotool("windowsize", "--sync", editor, "1000", "403")
    xdotool("mousemove", "--window", editor, "655", "50", "click", "1")
    page = wait_for_window("Create Subscribe Page", time.time() + 20)
    if not page:
        failures.append('the editor\'s "Subscribe Page" opened no publisher')
        close_editor(editor, "Customers (Global)", failures)
        return
    # List Details: the name (the short name follows it), the password, the
    # description; then the Owner Details page.
    xdotool("mousemove", "--window", page, "400", "166", "click", "1")
    xdotool("type", "--delay", "20", "Run As User List")
    xdotool("key", "Tab", "Tab")
    xdotool("type", "--delay", "20", "Secret pw")
    xdotool("key", "Tab")
    xdotool("type", "--delay", "20", "About the list")
    xdotool("mousemove", "--window", page, "250", "114", "click", "1")
    time.sleep(0.3)
    xdotool("mousemove", "--window", page, "450", "164", "click", "1")
    for text in ("Owner Ltd", "owner@example.test", "Example", "https://example.test/"):
        xdotool("type", "--delay", "15", text)
        xdotool("key", "Tab")
    xdotool("mousemove", "--window", page, "588", "466", "click", "1")  # Publish
    name = "run-as-user-%d" % os.getpid()
    if not wait_until(lambda: service_functions(name) == ["le", "c", "cf"], time.time() + 30):
        failures.append("publishing sent %r, not a check, a creation and the custom fields" % service_functions(name))
    # The "updated" dialog (OK is its default), and on this desktop without a
    # keyring the notice that the password is kept for this run only.
    # The newest box is the one in front that takes the keys.
    wait_for_window("Quillvane", time.time() + 10)
    for _ in range(4):
        boxes = [w for w in xdotool("search", "--onlyvisible", "--class", "quillvane").stdout.split()
                 if xdotool("getwindowname", w).stdout.rstrip("\n") == "Quillvane"]
        if not boxes:
            break
        xdotool("windowfocus", "--sync", max(boxes, key=int))
        xdotool("key", "Return")
        time.sleep(0.5)
    xdotool("mousemove", "--window", page, "524", "114", "click", "1")  # the Links page
    time.sleep(0.5)
    shot = os.environ.get("QV_RUN_AS_USER_SHOTS")
    if shot:
        subprocess.run(["import", "-window", page, os.path.join(shot, "subscribe-page.png")], timeout=30)
    settings = os.path.join(config, "com.orvintasoft.quillvane.xml")
    text = open(settings, encoding="utf-8").read() if os.path.isfile(settings) else ""
    if "<mWebID>run-as-user-list</mWebID>" not in text:
        failures.append("the published list was not stored with its short name")
    if "Secret pw" in text:
        failures.append("the list password was written into the settings file")
    if not close_with_ctrl_w("Create Subscribe Page"):
        failures.append("File > Close did not close the publisher")
    close_editor(editor, "Customers (Global)", failures)


def check_update(win, list_path, failures):
    """Help > "Check for Updates..." asks the local server for the version
    list and shows the new-version window for 99.0; Ctrl+W closes it."""
    xdotool("windowfocus", "--sync", win)
    # The Help menu opens with its first item active; the update item is
    # the fourth (Quillvane Help, Report a Bug, About Quillvane, Check for
    # Updates...; the separators are passed over).
    xdotool("key", "--clearmodifiers", "alt+h")
    if not wait_until(lambda: len(xdotool("search", "--onlyvisible", "--class", "quillvane").stdout.split()) > 1,
                      time.time() + 10):
        failures.append("Alt+H opened no Help menu")
    time.sleep(0.5)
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
    if not wait_until(lambda: wait_for_window("Software Update", time.time()) is None, time.time() + 20):
        failures.append("Ctrl+W did not close the new-version window")


def open_global_lists_menu(win):
    """Opens the Global Lists menu from the keyboard: Alt+F opens File, and
    Right walks along Edit, Format and Message to it."""
    xdotool("windowfocus", "--sync", win)
    xdotool("key", "--clearmodifiers", "alt+f")
    time.sleep(0.5)
    for _ in range(4):
        xdotool("key", "Right")
        time.sleep(0.2)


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
    open_global_lists_menu(win)
    xdotool("key", "Return")  # the first item: "New Global List..."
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
    # New Global List..., Delete List..., then the list (headers and the
    # divider are skipped).
    open_global_lists_menu(win)
    xdotool("key", "Up")  # the menu's last entry: the newest list
    xdotool("key", "Return")
    if not close_with_ctrl_w(name + " (Global)"):
        failures.append("the Global Lists menu does not list the new list (choosing it opened no editor)")
        return
    open_global_lists_menu(win)
    xdotool("key", "Down")
    xdotool("key", "Return")  # "Delete List..."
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
    time.sleep(0.5)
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
    if not wait_until(lambda: wait_for_window("General", time.time()) is None, time.time() + 20):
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
        try:
            proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            failures.append("the restarted program did not quit")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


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
        # A desktop without a keyring: no session bus at all. A first run has
        # no password to keep, so it must not tell about the keyring.
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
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
            second = subprocess.run([exe, "second.qvb"], cwd=docs, env=env, capture_output=True, text=True,
                                    timeout=60)
            if second.returncode != 0:
                failures.append("second launch ended with %d\n%s" % (second.returncode, second.stdout + second.stderr))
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
                subprocess.run([exe, lists_doc], cwd=docs, env=env, capture_output=True, text=True, timeout=60)
                doc = wait_for_window("lists.qvb", time.time() + 30)
                if doc:
                    check_local_list_editor(doc, failures)
                else:
                    failures.append("the document with a local list did not open")
                check_preferences(win, os.path.join(home, "config", "Quillvane"), failures)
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
            if "placeholder" in out:
                failures.append("Qt warned about the window titles:\n%s" % out[:2000])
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
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
