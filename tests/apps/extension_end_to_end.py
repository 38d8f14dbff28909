#!/usr/bin/env python3
"""The browser extension end to end in real headless Chromium or Firefox.

Serves a recipe page, a PDF and a picture on loopback, loads the extension (into Chromium unpacked
over its DevTools protocol, into Firefox as a temporary add-on over WebDriver BiDi), opens each in
a tab, presses the extension's toolbar button, and checks that the native-messaging host started
the sheet program (a stand-in that records what it was given): on the page with its HTML, on the
PDF (shown in the browser's PDF viewer) and on the picture as files holding exactly the bytes
served. A tab that the extension cannot script (the browser's error page in Chromium, the PDF
viewer in Firefox) goes by its address, which the host downloads; when that gives no document, the
button's tooltip says why. While a tab's sheet is open, pressing again starts no second sheet, and
another tab gets its own; once the sheet closes, the tab can be shared again. Without the host
registered, the tooltip says what to install.

Chromium presses the button itself (Extensions.triggerAction). Firefox has no protocol command for
it: the test pins the button to the toolbar, as a person would, and clicks it from the browser
window's own script (BiDi's chrome scope), so that Firefox handles the press from the click on.

Usage: extension_end_to_end.py chromium|firefox SOURCE_DIR HOST_PROGRAM
Exits 0 on success, 1 on failure, 77 when that browser is not installed (skipped).
"""
import base64
import http.server
import json
import os
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

CHROMIUM = "/usr/bin/chromium"
FIREFOX = "/usr/bin/firefox-esr"
HOST_NAME = "app.cuvo.share"
PAGE = """<!doctype html><html><head><title>Lemon Tart</title>
<script type="application/ld+json">{"@type": "Recipe", "name": "Lemon Tart"}</script>
</head><body><h1>Lemon Tart</h1><p>Zest &amp; juice.</p></body></html>"""
DEADLINE_SECONDS = 60
# How long a second press on a tab whose sheet is open is given to start another sheet.
SECOND_PRESS_SECONDS = 3
# What the tooltip says without the host, whatever the browser's own words.
MISSING_HOST_HINT = "cuvo-native-host isn’t installed"


class Site(http.server.BaseHTTPRequestHandler):
    # Path to (content type, body); set before the server starts.
    documents = {}
    # Paths that the browser itself gets as a bare server error, which Chromium shows as its own
    # error page; the host, which asks for documents only, gets the document.
    browser_fails = set()

    def do_GET(self):
        path = self.path.split("?")[0]
        if path not in self.documents:
            self.reply(404, "text/plain", b"")
        elif path in self.browser_fails and "text/html" in self.headers.get("Accept", ""):
            self.reply(500, "text/plain", b"")
        else:
            self.reply(200, *self.documents[path])

    def reply(self, status, content_type, body):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def kill_group(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()


class Chromium:
    """Chromium driven over the DevTools protocol on a pipe (fds 3 and 4 in the browser)."""

    program = CHROMIUM

    def __init__(self, source_dir, host_program, work):
        manifest = json.loads((source_dir / "extension/manifest.json").read_text())
        self.extension_id = subprocess.run(
            f"printf %s {manifest['key']} | base64 -d | sha256sum | cut -c1-32 | tr 0-9a-f a-p",
            shell=True, capture_output=True, text=True, check=True).stdout.strip()
        # Chromium finds per-user hosts in the profile's NativeMessagingHosts folder.
        profile = work / "profile"
        self.host_manifest = profile / "NativeMessagingHosts" / f"{HOST_NAME}.json"
        self.host_manifest.parent.mkdir(parents=True)
        self.host_manifest.write_text(json.dumps({
            "name": HOST_NAME, "description": "test", "path": str(host_program),
            "type": "stdio", "allowed_origins": [f"chrome-extension://{self.extension_id}/"]}))

        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def child_fds():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)
            os.setpgid(0, 0)

        arguments = [
            CHROMIUM, "--headless", "--remote-debugging-pipe", "--enable-unsafe-extension-debugging",
            f"--user-data-dir={profile}", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-quic", "about:blank",
        ]
        if os.geteuid() == 0:
            arguments.append("--no-sandbox")
        self.process = subprocess.Popen(arguments, preexec_fn=child_fds, pass_fds=(3, 4),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b""
        self.next_id = 0
        try:
            loaded = self.send("Extensions.loadUnpacked", {"path": str(source_dir / "extension")})["id"]
            if loaded != self.extension_id:
                raise RuntimeError(f"extension id {loaded}, expected {self.extension_id}")
        except BaseException:
            self.close()
            raise

    def send(self, method, params=None, session=None, timeout=20):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            readable, _, _ = select.select([self.from_browser], [], [], max(0.0, end - time.monotonic()))
            if not readable:
                break
            for reply in self.messages():
                if reply.get("id") == self.next_id:
                    if "error" in reply:
                        raise RuntimeError(f"{method}: {reply['error']}")
                    return reply.get("result", {})
        raise TimeoutError(method)

    def messages(self):
        chunk = os.read(self.from_browser, 1 << 16)
        if not chunk:
            raise RuntimeError("the browser closed its pipe")
        self.buffer += chunk
        *complete, self.buffer = self.buffer.split(b"\0")
        return [json.loads(m) for m in complete if m]

    def evaluate_in_extension(self, expression):
        """The value of `expression` (awaited) in the extension's service worker; None while the
        worker is not running."""
        workers = self.send("Target.getTargets", {"filter": [{"type": "service_worker"}]})["targetInfos"]
        worker = next((t["targetId"] for t in workers if self.extension_id in t["url"]), None)
        if worker is None:
            return None
        session = self.send("Target.attachToTarget", {"targetId": worker, "flatten": True})["sessionId"]
        try:
            result = self.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                    "returnByValue": True}, session=session)
        finally:
            self.send("Target.detachFromTarget", {"sessionId": session})
        return result.get("result", {}).get("value")

    def open_tab(self, url):
        """The target id of a new tab showing `url`."""
        self.send("Target.createTarget", {"url": url})
        end = time.monotonic() + DEADLINE_SECONDS
        while time.monotonic() < end:
            time.sleep(0.25)
            tabs = self.send("Target.getTargets", {"filter": [{"type": "tab"}]})["targetInfos"]
            target = next((t["targetId"] for t in tabs if t["url"] == url), None)
            if target:
                return target
        raise RuntimeError(f"the tab of {url} never appeared")

    def press(self, tab):
        # The button acts on the window's active tab, whichever target is named.
        self.send("Target.activateTarget", {"targetId": tab})
        self.send("Extensions.triggerAction", {"id": self.extension_id, "targetId": tab})

    def tooltips(self):
        """The button's tooltip on every tab."""
        titles = "Promise.all((await chrome.tabs.query({})).map(t => chrome.action.getTitle({tabId: t.id})))"
        return self.evaluate_in_extension(f"(async () => {titles})()") or []

    def close(self):
        kill_group(self.process)


class WebSocket:
    """The client end of a WebSocket (RFC 6455): text messages only, enough for WebDriver BiDi."""

    def __init__(self, port, path):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=DEADLINE_SECONDS)
        key = base64.b64encode(os.urandom(16)).decode()
        self.socket.sendall((
            f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
            f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n"
        ).encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            self.buffer += self.receive()
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise RuntimeError(f"no WebSocket: {head.decode(errors='replace')}")

    def receive(self):
        chunk = self.socket.recv(1 << 16)
        if not chunk:
            raise RuntimeError("the browser closed its WebSocket")
        return chunk

    def take(self, size):
        while len(self.buffer) < size:
            self.buffer += self.receive()
        taken, self.buffer = self.buffer[:size], self.buffer[size:]
        return taken

    def send(self, text):
        payload = text.encode()
        if len(payload) < 126:
            length = bytes([0x80 | len(payload)])
        elif len(payload) < 1 << 16:
            length = bytes([0x80 | 126]) + struct.pack(">H", len(payload))
        else:
            length = bytes([0x80 | 127]) + struct.pack(">Q", len(payload))
        # A client masks what it sends.
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.socket.sendall(bytes([0x81]) + length + mask + masked)

    def message(self):
        """The next text message, its fragments joined."""
        message = b""
        while True:
            first, second = self.take(2)
            size = second & 0x7F
            if size == 126:
                size = struct.unpack(">H", self.take(2))[0]
            elif size == 127:
                size = struct.unpack(">Q", self.take(8))[0]
            payload = self.take(size)
            opcode = first & 0x0F
            if opcode == 8:
                raise RuntimeError("the browser closed its WebSocket")
            if opcode in (0, 1):
                message += payload
                if first & 0x80:
                    return message.decode()


class Firefox:
    """Firefox driven over WebDriver BiDi, which its own remote agent serves on a WebSocket."""

    program = FIREFOX

    def __init__(self, source_dir, host_program, work):
        manifest = json.loads((source_dir / "extension/manifest.json").read_text())
        extension_id = manifest["browser_specific_settings"]["gecko"]["id"]
        # Firefox's names for the button's toolbar item and for the button in it.
        widget = re.sub(r"[^a-z0-9_-]", "_", extension_id.lower())
        self.widget = f"{widget}-browser-action"
        self.button = f"{widget}-BAP"

        # Firefox reads per-user hosts from ~/.mozilla, and wants a home that belongs to whoever
        # runs it (root in CI): the test's own.
        home = work / "home"
        self.host_manifest = home / ".mozilla/native-messaging-hosts" / f"{HOST_NAME}.json"
        self.host_manifest.parent.mkdir(parents=True)
        self.host_manifest.write_text(json.dumps({
            "name": HOST_NAME, "description": "test", "path": str(host_program),
            "type": "stdio", "allowed_extensions": [extension_id]}))
        profile = work / "firefox-profile"
        profile.mkdir()
        # Firefox suspends an idle background page after 30 s; within a second here, so that the
        # open sheets must be known across that.
        (profile / "user.js").write_text('user_pref("extensions.background.idle.timeout", 1000);\n')
        log = work / "firefox.log"
        # Nothing of the caller's desktop or its XDG folders: everything under the test's home.
        environment = {name: value for name, value in os.environ.items()
                       if not name.startswith("XDG_") and name not in ("DISPLAY", "WAYLAND_DISPLAY")}
        environment.update(HOME=str(home), MOZ_HEADLESS="1")
        with open(log, "wb") as output:
            # The chrome scope lets the test reach the toolbar.
            self.process = subprocess.Popen(
                [FIREFOX, "--headless", "--no-remote", "--profile", str(profile),
                 "--remote-debugging-port", "0", "--remote-allow-system-access", "about:blank"],
                env=environment, stdout=subprocess.DEVNULL, stderr=output, start_new_session=True)
        try:
            self.socket = WebSocket(self.bidi_port(log), "/session")
            self.next_id = 0
            self.send("session.new", {"capabilities": {}})
            self.send("webExtension.install",
                      {"extensionData": {"type": "path", "path": str(source_dir / "extension")}})
            self.window = self.send("browsingContext.getTree",
                                    {"moz:scope": "chrome"})["contexts"][0]["context"]
            self.first_tab = self.send("browsingContext.getTree", {})["contexts"][0]["context"]
            # Firefox keeps a new add-on's button in its extensions menu: pin it to the toolbar.
            self.in_window(
                f"CustomizableUI.addWidgetToArea({self.widget!r}, CustomizableUI.AREA_NAVBAR)")
        except BaseException:
            self.close()
            raise

    def bidi_port(self, log):
        end = time.monotonic() + DEADLINE_SECONDS
        while time.monotonic() < end:
            found = re.search(rb"WebDriver BiDi listening on ws://127\.0\.0\.1:(\d+)", log.read_bytes())
            if found:
                return int(found.group(1))
            if self.process.poll() is not None:
                break
            time.sleep(0.1)
        raise RuntimeError(f"Firefox served no BiDi: {log.read_text(errors='replace')[-2000:]}")

    def send(self, method, params=None):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params or {}}))
        while True:
            reply = json.loads(self.socket.message())
            if reply.get("id") == self.next_id:
                if reply.get("type") == "error":
                    raise RuntimeError(f"{method}: {reply.get('error')}: {reply.get('message')}")
                return reply.get("result", {})

    def in_window(self, expression):
        """The value of `expression` in the browser window's own script."""
        result = self.send("script.evaluate", {
            "expression": expression, "target": {"context": self.window}, "awaitPromise": True,
            "resultOwnership": "none"})
        if result.get("type") == "exception":
            raise RuntimeError(f"{expression}: {result['exceptionDetails']['text']}")
        return result["result"].get("value")

    def open_tab(self, url):
        if self.first_tab:
            tab, self.first_tab = self.first_tab, None
        else:
            tab = self.send("browsingContext.create", {"type": "tab"})["context"]
        self.send("browsingContext.navigate", {"context": tab, "url": url, "wait": "complete"})
        return tab

    def press(self, tab):
        # The button acts on the window's selected tab.
        self.send("browsingContext.activate", {"context": tab})
        self.in_window(f"document.getElementById({self.button!r}).click()")

    def tooltips(self):
        """The button's tooltip on the selected tab, the one pressed last."""
        return [self.in_window(f"document.getElementById({self.button!r}).getAttribute('tooltiptext')")]

    def close(self):
        kill_group(self.process)


BROWSERS = {"chromium": Chromium, "firefox": Firefox}


class Records:
    """What the stand-in sheet programs wrote, one file each."""

    def __init__(self, folder):
        self.folder = folder
        folder.mkdir()

    def all(self):
        return [json.loads(p.read_text()) for p in sorted(self.folder.glob("*.json"))]


def stand_in_sheet(path, records, hold):
    """Records its arguments and the bytes of the file named last (the HTML or the document), then
    stays open, as the sheet's window does, while `hold` exists."""
    path.write_text(
        "#!/usr/bin/env python3\nimport base64, json, os, sys, time\n"
        "data = open(sys.argv[-1], 'rb').read()\n"
        f"record = os.path.join({str(records.folder)!r}, str(os.getpid()))\n"
        "json.dump({'args': sys.argv[1:], 'data': base64.b64encode(data).decode()},"
        " open(record + '.tmp', 'w'))\n"
        "os.replace(record + '.tmp', record + '.json')\n"
        f"while os.path.exists({str(hold)!r}):\n"
        "    time.sleep(0.05)\n")
    path.chmod(0o755)


def press_until(browser, tab, done):
    """Presses the toolbar button of the tab until `done()` gives something (the extension may
    still be starting, or the tab still loading); that, or None at the deadline."""
    end = time.monotonic() + DEADLINE_SECONDS
    while time.monotonic() < end:
        browser.press(tab)
        for _ in range(20):
            result = done()
            if result:
                return result
            time.sleep(0.25)
    return None


def tooltip_saying(browser, text):
    return lambda: next((t for t in browser.tooltips() if t and text in t), None)


def one_sheet_per_tab(browser, site, records, hold):
    """Problems found sharing tabs whose sheet is open."""
    problems = []
    hold.touch()
    first_url, second_url = f"{site}/lemon-tart?tab=first", f"{site}/lemon-tart?tab=second"

    def sheets_on(url):
        return [r for r in records.all() if r["args"][:2] == ["--page-url", url]]

    first = browser.open_tab(first_url)
    if not press_until(browser, first, lambda: sheets_on(first_url)):
        return ["the first tab: no sheet started on it"]
    # Pressed again while its sheet is open, at once and after a pause: nothing new.
    for _ in range(2):
        browser.press(first)
        time.sleep(SECOND_PRESS_SECONDS)
    if len(sheets_on(first_url)) != 1:
        problems.append(f"the first tab: {len(sheets_on(first_url))} sheets while one was open")

    # Another tab gets a sheet of its own.
    second = browser.open_tab(second_url)
    if not press_until(browser, second, lambda: sheets_on(second_url)):
        problems.append("the second tab: no sheet of its own while the first tab's was open")

    # Once the sheets close, the first tab can be shared again.
    hold.unlink()
    if not press_until(browser, first, lambda: len(sheets_on(first_url)) >= 2):
        problems.append("the first tab: no new sheet after its sheet closed")
    return problems


def main():
    browser_name = sys.argv[1]
    source_dir, host_program = Path(sys.argv[2]).resolve(), Path(sys.argv[3]).resolve()
    Browser = BROWSERS[browser_name]
    if not os.access(Browser.program, os.X_OK):
        print(f"{Browser.program} is not installed: skipped")
        return 77
    fixtures = source_dir / "tests/fixtures/document"
    pdf = (fixtures / "recipe-page.pdf").read_bytes()
    picture = (fixtures / "recipe-screenshot.png").read_bytes()
    other_pdf = (fixtures / "two-column-page.pdf").read_bytes()
    Site.documents = {
        "/lemon-tart": ("text/html; charset=utf-8", PAGE.encode()),
        "/lemon-tart.pdf": ("application/pdf", pdf),
        "/lemon-tart.png": ("image/png", picture),
        "/unscriptable.pdf": ("application/pdf", other_pdf),
        "/unscriptable-page": ("text/html; charset=utf-8", PAGE.encode()),
    }
    Site.browser_fails = {"/unscriptable.pdf", "/unscriptable-page"}
    work = Path(tempfile.mkdtemp(prefix="cuvo-extension-"))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Site)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    site = f"http://127.0.0.1:{server.server_address[1]}"
    browser = None
    hold = work / "hold-sheets-open"
    try:
        # The host, beside a stand-in sheet program.
        bin_dir = work / "bin"
        bin_dir.mkdir()
        shutil.copy(host_program, bin_dir / "cuvo-native-host")
        records = Records(work / "records")
        stand_in_sheet(bin_dir / "cuvo-share", records, hold)
        browser = Browser(source_dir, bin_dir / "cuvo-native-host", work)

        def page_html(html):
            text = html.decode()
            return "Zest &amp; juice." in text and "application/ld+json" in text

        # Each tab, with the sheet's arguments and a test of the bytes it read that it must start
        # with: the page's HTML as the browser has it, a document exactly as served.
        page_url = f"{site}/lemon-tart"
        cases = [
            ("the page", page_url, ["--page-url", page_url, "--page-html", "/dev/fd/3"], page_html),
            ("the PDF in the viewer", f"{site}/lemon-tart.pdf", ["/dev/fd/3"], pdf.__eq__),
            ("the picture", f"{site}/lemon-tart.png", ["/dev/fd/3"], picture.__eq__),
        ]
        if browser_name == "chromium":
            # Firefox shows the bare server error as a page of its own, which it lets the
            # extension script; its PDF viewer is the tab it can't.
            cases.append(("the tab that can't be scripted", f"{site}/unscriptable.pdf",
                          ["/dev/fd/3"], other_pdf.__eq__))
        problems = []
        for name, url, args, accepts in cases:
            tab = browser.open_tab(url)

            def started():
                return next((r for r in records.all()
                             if r["args"] == args and accepts(base64.b64decode(r["data"]))), None)

            if press_until(browser, tab, started):
                print(f"{name}: the host started the sheet on it")
            else:
                problems.append(f"{name}: no sheet started on it; records: "
                                f"{[(r['args'], len(base64.b64decode(r['data']))) for r in records.all()]}")

        if browser_name == "chromium":
            # A tab that can't be scripted and whose address gives a page: the host refuses it,
            # and the tooltip says why.
            tab = browser.open_tab(f"{site}/unscriptable-page")
            sheets_before = len(records.all())
            title = press_until(browser, tab, tooltip_saying(browser, "neither a PDF nor a picture"))
            if title:
                print(f"the refused tab's tooltip: {title}")
            else:
                problems.append("the refused tab's tooltip never said why")
            if len(records.all()) != sheets_before:
                problems.append("a sheet started for the refused tab")

        found = one_sheet_per_tab(browser, site, records, hold)
        if not found:
            print("one sheet per tab: a second press waits for the tab's sheet to close")
        problems += found

        # Without the host, the tooltip says what to install.
        browser.host_manifest.unlink()
        tab = browser.open_tab(f"{page_url}?host=missing")
        title = press_until(browser, tab, tooltip_saying(browser, MISSING_HOST_HINT))
        if title:
            print(f"without the host, the tooltip: {title}")
        else:
            problems.append(f"without the host, the tooltip never said what to install: "
                            f"{browser.tooltips()}")

        for problem in problems:
            print("unexpected:", problem)
        return 1 if problems else 0
    finally:
        if browser:
            browser.close()
        hold.unlink(missing_ok=True)
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
