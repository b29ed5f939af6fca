#!/usr/bin/env python3
"""Starts the built program as a user would, on a real X server (run under
xvfb-run), in a private home: checks that it shows its window, opens
documents handed to it, saves a typed message, mails a document's local list
through the test SMTP server (fixture smtp), quits it with Ctrl+Q, and checks
what the quit left on disk.

With the build folder as a fourth argument it also installs the program
under a prefix of its own, moves the installed tree elsewhere, and checks
that the moved program finds its data and opens its window.

usage: run_as_user.py <quillvane executable> <resources folder> <lsan suppressions> [<build folder>]"""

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
    xdotool("windowfocus", "--sync", win)
    xdotool("key", "--clearmodifiers", "ctrl+k")
    sender = wait_for_window("Preview and Send", time.time() + 60)
    if not sender:
        failures.append("Message > Send Now opened no sender window")
        return
    # Send All is the sender's default button.
    xdotool("windowfocus", "--sync", sender)
    xdotool("key", "Return")

    def received():
        found = {}
        folder = smtp.get("messages_dir", "")
        for name in os.listdir(folder) if os.path.isdir(folder) else []:
            if name.endswith(".json"):
                info = json.load(open(os.path.join(folder, name), encoding="utf-8"))
                for rcpt in info.get("rcpt_tos", []):
                    if rcpt.startswith(tag + "-"):
                        found[rcpt] = os.path.join(folder, name[:-5] + ".eml")
        return found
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
    done = wait_for_window("Quillvane", time.time() + 60)
    if not done:
        failures.append("the sender did not report the end of the mailing")
        return
    xdotool("windowfocus", "--sync", done)
    xdotool("key", "Return")
    doc = wait_for_window("", time.time() + 10, pattern=r"^mailing\.qvb\*?$")
    if doc:
        xdotool("windowfocus", "--sync", doc)
        xdotool("key", "--clearmodifiers", "ctrl+s")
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
    """Global Lists > Customers (the menu's last entry, reached from File by
    the arrow keys) opens the global list's editor, which shows its rows:
    the bounced contact's row in its colour."""
    xdotool("windowfocus", "--sync", win)
    xdotool("key", "--clearmodifiers", "alt+f")
    if not wait_until(lambda: len(xdotool("search", "--onlyvisible", "--class", "quillvane").stdout.split()) > 2,
                      time.time() + 10):
        failures.append("alt+F opened no File menu")
        return
    xdotool("key", "Right", "Right", "Right", "Right", "Up", "Return")
    editor = wait_for_window("Customers (Global)", time.time() + 20)
    if not editor:
        failures.append("the Global Lists menu did not open the global list's editor")
        return
    if not wait_until(lambda: bounced_rows_shown(editor) > 500, time.time() + 20):
        failures.append("the global list's editor does not show the bounced contact's row")
    close_editor(editor, "Customers (Global)", failures)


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
        docs = os.path.join(home, "docs")
        os.mkdir(docs)
        write_global_list(os.path.join(home, "config", "Quillvane"))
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
                check_global_list_editor(win, failures)
                check_mailing(exe, docs, env, failures)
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
            if "RunAsUserList" in text:
                failures.append("the deleted global list is still in the settings file")
            for element in ("CheckUpdatesAtStartup", "showUnsupportedWarning", "softwareUpdateLastMsg"):
                if "<%s>" % element not in text and "<%s/>" % element not in text:
                    failures.append("settings file lacks %s" % element)
        if build:
            check_installed_elsewhere(build, home, env, failures)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
