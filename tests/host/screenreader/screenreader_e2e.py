#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Kavex through the accessibility bus, as a screen reader user works it.

Starts a private X server, the AT-SPI bus, kavex-server and Kavex on loopback, then signs in
through the settings entry (the website's form is filled over HTTP, as the browser would;
the kavex:// link it answers with goes to the running app the way the desktop hands it on),
asks a question by writing the question field and pressing "Отправить", reads the answer
from the message list, and signs out: all through accessible names, texts and actions.

    screenreader_e2e.py KAVEX KAVEX_SERVER
"""

import http.cookiejar
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

import pyatspi
from gi.repository import GLib

STEP_TIMEOUT = 20.0  # seconds for any one thing to show up
EMAIL = "reader@example.org"
QUESTION = "Сколько будет два плюс два?"
ANSWER_MARK = "демонстрационный ответ"


def fail(message):
    print("FAIL: " + message, flush=True)
    raise SystemExit(1)


def step(message):
    print("step: " + message, flush=True)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def pump_events():
    # Events reach the listeners from the main context; nothing else runs it here.
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, probe, timeout=STEP_TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        pump_events()
        try:
            found = probe()
        except Exception:  # the tree changes under the walk; the next round sees it settled
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            fail("no " + what + " within %d s" % timeout)
        time.sleep(0.1)


class Processes:
    def __init__(self):
        self.running = []

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, **kwargs)
        self.running.append(process)
        return process

    def stop(self):
        for process in reversed(self.running):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()


def start_x(processes):
    read, write = os.pipe()
    # -noreset: by default Xvfb starts over when its last client leaves, and a window that
    # connects in that moment cannot open the display.
    processes.start(["Xvfb", "-displayfd", str(write), "-noreset", "-screen", "0",
                     "1280x800x24", "-nolisten", "tcp"], pass_fds=(write,),
                    stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    deadline = time.monotonic() + 10
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        fail("Xvfb did not start")
    return ":" + number.decode().strip()


def start_server(processes, binary, home):
    port = free_port()
    env = dict(os.environ, HOME=home, KAVEX_SERVER_LISTEN="127.0.0.1:%d" % port,
               KAVEX_SERVER_DATA_DIR=os.path.join(home, "server"), KAVEX_SERVER_DEMO_DELAY_MS="5")
    processes.start([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def listening():
        with socket.socket() as probe:
            return probe.connect_ex(("127.0.0.1", port)) == 0

    wait_for("kavex-server listening", listening, 10)
    return "http://127.0.0.1:%d" % port


def role_name(accessible):
    return accessible.getRoleName() + " " + repr(accessible.name)


def descendants(root, depth=0):
    """Every accessible below root that is on screen, depth first."""
    if depth > 40:
        return
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child is None:
            continue
        if not child.getState().contains(pyatspi.STATE_SHOWING):
            continue
        yield child
        yield from descendants(child, depth + 1)


def find(root, name, roles=None):
    for accessible in descendants(root):
        if accessible.name == name and (roles is None or accessible.getRole() in roles):
            return accessible
    return None


BUTTONS = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)


def press(accessible):
    actions = accessible.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    for i, name in enumerate(names):
        if name.lower() in ("press", "click", "activate"):
            actions.doAction(i)
            return
    fail(role_name(accessible) + " has no press action, only " + repr(names))


def press_button(root, name):
    button = wait_for("button " + repr(name), lambda: find(root, name, BUTTONS))
    press(button)
    return button


def text_of(accessible):
    parts = [accessible.name or ""]
    try:
        text = accessible.queryText()
        parts.append(text.getText(0, text.characterCount))
    except NotImplementedError:
        pass
    return "\n".join(parts)


def sign_up_on_the_website(url):
    """Plays the browser on the sign-in page the app opened; returns the kavex:// link."""

    class KeepRedirect(urllib.request.HTTPRedirectHandler):
        def redirect_request(self, *args):
            return None  # the kavex:// answer is for the app

    web = urllib.request.build_opener(
        urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()), KeepRedirect)
    page = web.open(url, timeout=10).read().decode()
    csrf = re.search(r'name="csrf" value="([0-9a-f]+)"', page)
    if not csrf:
        fail("the sign-in page has no form")
    origin = urllib.parse.urlsplit(url)
    form = {"csrf": csrf.group(1), "from": "/app/link", "name": "Читатель", "email": EMAIL,
            "password": "correct horse battery"}
    try:
        web.open("%s://%s/signup" % (origin.scheme, origin.netloc),
                 urllib.parse.urlencode(form).encode(), timeout=10)
    except urllib.error.HTTPError as answer:
        link = answer.headers.get("Location", "")
        if link.startswith("kavex://auth?userId="):
            return link
        fail("the sign-up answered " + repr(link))
    fail("the sign-up did not answer with a link to the app")


def main():
    client, server = sys.argv[1], sys.argv[2]
    home = tempfile.mkdtemp(prefix="kavex-reader-")
    processes = Processes()
    try:
        display = start_x(processes)
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=home,
                   XDG_CONFIG_HOME=os.path.join(home, "config"))
        processes.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                        stderr=subprocess.DEVNULL)
        origin = start_server(processes, server, home)
        step("kavex-server on " + origin)

        # The browser: Kavex opens web pages with $BROWSER here; it notes the address.
        opened = os.path.join(home, "opened-urls")
        browser = os.path.join(home, "browser")
        with open(browser, "w") as script:
            script.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % opened)
        os.chmod(browser, 0o755)
        app_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       QT_ACCESSIBILITY="1", BROWSER=browser, KAVEX_BASE_URL=origin,
                       KAVEX_WEBSITE_ORIGIN=origin, KAVEX_INSTANCE_KEY="reader-%d" % os.getpid())
        kavex = processes.start([client], env=app_env)

        def app():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                candidate = desktop.getChildAtIndex(i)
                if candidate is not None and candidate.get_process_id() == kavex.pid:
                    return candidate
            return None

        kavex_app = wait_for("Kavex on the accessibility bus", app)
        window = wait_for("the main window",
                          lambda: find(kavex_app, "Ваш вопрос") and kavex_app)
        step("Kavex is on the bus")

        step("the drawer tells whether it is open")
        heard = []
        pyatspi.Registry.registerEventListener(
            lambda event: heard.append((event.type, event.source_name)),
            "object:property-change")
        toggle = wait_for("the drawer toggle", lambda: find(window, "Боковая панель", BUTTONS))
        if not toggle.getState().contains(pyatspi.STATE_EXPANDED):
            fail("the open drawer's toggle does not say it is expanded")
        press(toggle)
        wait_for("the drawer to close",
                 lambda: not toggle.getState().contains(pyatspi.STATE_EXPANDED))
        press(toggle)
        wait_for("the drawer to open", lambda: toggle.getState().contains(pyatspi.STATE_EXPANDED))
        # The bridge passes no expanded/collapsed change on; the description change is heard.
        said = ("object:property-change:accessible-description", "Боковая панель")
        wait_for("the toggle's announcements that the drawer closed and opened",
                 lambda: heard.count(said) >= 2 and toggle.description == "Открыта")

        step("sign in from the settings")
        press_button(window, "Настройки")
        wait_for("the settings dialog",
                 lambda: find(window, "Настройки", (pyatspi.ROLE_DIALOG,)))
        press_button(window, "Войти")
        url = wait_for("the sign-in page opened in the browser",
                       lambda: os.path.exists(opened) and open(opened).read().split())[0]
        if urllib.parse.urlsplit(url).path != "/login":
            fail("the app opened " + url)
        link = sign_up_on_the_website(url)
        # The desktop hands the link to the running Kavex through a second launch.
        subprocess.run([client, link], env=app_env, timeout=15, check=True)
        press_button(window, "Настройки")
        wait_for("the account " + EMAIL + " in the settings", lambda: find(window, EMAIL, BUTTONS))
        press_button(window, "Закрыть")
        wait_for("the settings to close",
                 lambda: not find(window, "Настройки", (pyatspi.ROLE_DIALOG,)))

        step("ask a question")
        field = wait_for("the question field", lambda: find(window, "Ваш вопрос"))
        field.queryEditableText().setTextContents(QUESTION)
        press_button(window, "Отправить")
        messages = wait_for("the message list", lambda: find(window, "Сообщения"))
        # The answer is done when its action row shows.
        wait_for("the finished answer", lambda: find(messages, "Копировать ответ", BUTTONS), 30)
        press_button(messages, "Копировать ответ")
        wait_for("the toast as an alert",
                 lambda: find(window, "Сообщение скопировано", (pyatspi.ROLE_ALERT,)))
        # The entries are text objects of their own, in order: the question, then the answer.
        entries = [messages.getChildAtIndex(i) for i in range(messages.childCount)]
        texts = [text_of(entry) for entry in entries]
        asked = next((i for i, text in enumerate(texts) if QUESTION in text), None)
        if asked is None:
            fail("the message list does not read the question")
        if not any(ANSWER_MARK in text for text in texts[asked + 1:]):
            fail("the message list reads the question but not the answer after it")
        step("the message list reads the answer")

        step("sign out")
        press_button(window, "Настройки")
        press_button(window, EMAIL)
        wait_for("the account page", lambda: find(window, "Аккаунт", (pyatspi.ROLE_DIALOG,)))
        press_button(window, "Выйти")
        dialog = wait_for("the sign-out dialog",
                          lambda: find(window, "Хотите выйти?", (pyatspi.ROLE_DIALOG,)))
        press_button(dialog, "Выйти")
        wait_for("the dialogs to close",
                 lambda: not find(window, "Хотите выйти?", (pyatspi.ROLE_DIALOG,)))
        press_button(window, "Настройки")
        wait_for("the settings offering to sign in again", lambda: find(window, "Войти", BUTTONS))
        step("done")
        return 0
    finally:
        processes.stop()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
