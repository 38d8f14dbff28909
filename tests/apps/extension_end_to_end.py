#!/usr/bin/env python3
"""The browser extension end to end in real headless Chromium.

Serves a recipe page, a PDF and a picture on loopback, loads the extension unpacked, opens each in
a tab, presses the extension's toolbar button, and checks that the native-messaging host started
the sheet program (a stand-in that records what it was given): on the page with its HTML, on the
PDF (shown in the browser's PDF viewer) and on the picture as files holding exactly the bytes
served. A tab that the extension cannot script (the browser's error page here, as Firefox keeps
extensions out of its PDF viewer) goes by its address, which the host downloads; when that gives
no document, the button's tooltip says why.

Usage: extension_end_to_end.py SOURCE_DIR HOST_PROGRAM
Exits 0 on success, 1 on failure, 77 when Chromium is not installed (skipped).
"""
import base64
import http.server
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

CHROMIUM = "/usr/bin/chromium"
HOST_NAME = "app.cuvo.share"
PAGE = """<!doctype html><html><head><title>Lemon Tart</title>
<script type="application/ld+json">{"@type": "Recipe", "name": "Lemon Tart"}</script>
</head><body><h1>Lemon Tart</h1><p>Zest &amp; juice.</p></body></html>"""
DEADLINE_SECONDS = 60


class Site(http.server.BaseHTTPRequestHandler):
    # Path to (content type, body); set before the server starts.
    documents = {}
    # Paths that the browser itself gets as a bare server error, which it shows as its own error
    # page; the host, which asks for documents only, gets the document.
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


class Browser:
    """Chromium driven over the DevTools protocol on a pipe (fds 3 and 4 in the browser)."""

    def __init__(self, profile):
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

    def evaluate_in_extension(self, extension_id, expression):
        """The value of `expression` (awaited) in the extension's service worker; None while the
        worker is not running."""
        workers = self.send("Target.getTargets", {"filter": [{"type": "service_worker"}]})["targetInfos"]
        worker = next((t["targetId"] for t in workers if extension_id in t["url"]), None)
        if worker is None:
            return None
        session = self.send("Target.attachToTarget", {"targetId": worker, "flatten": True})["sessionId"]
        try:
            result = self.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                    "returnByValue": True}, session=session)
        finally:
            self.send("Target.detachFromTarget", {"sessionId": session})
        return result.get("result", {}).get("value")

    def close(self):
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()


class Records:
    """What the stand-in sheet programs wrote, one file each."""

    def __init__(self, folder):
        self.folder = folder
        folder.mkdir()

    def all(self):
        return [json.loads(p.read_text()) for p in sorted(self.folder.glob("*.json"))]


def stand_in_sheet(path, records):
    """Records its arguments and the bytes of the file named last (the HTML or the document)."""
    path.write_text(
        "#!/usr/bin/env python3\nimport base64, json, os, sys\n"
        "data = open(sys.argv[-1], 'rb').read()\n"
        f"record = os.path.join({str(records.folder)!r}, str(os.getpid()))\n"
        "json.dump({'args': sys.argv[1:], 'data': base64.b64encode(data).decode()},"
        " open(record + '.tmp', 'w'))\n"
        "os.replace(record + '.tmp', record + '.json')\n")
    path.chmod(0o755)


def open_tab(browser, url):
    """The target id of a new tab showing `url`."""
    browser.send("Target.createTarget", {"url": url})
    end = time.monotonic() + DEADLINE_SECONDS
    while time.monotonic() < end:
        time.sleep(0.25)
        tabs = browser.send("Target.getTargets", {"filter": [{"type": "tab"}]})["targetInfos"]
        target = next((t["targetId"] for t in tabs if t["url"] == url), None)
        if target:
            return target
    raise RuntimeError(f"the tab of {url} never appeared")


def press_until(browser, extension_id, target, done):
    """Presses the toolbar button of the tab until `done()` gives something (the service worker may
    still be starting, or the tab still loading); that, or None at the deadline."""
    end = time.monotonic() + DEADLINE_SECONDS
    while time.monotonic() < end:
        browser.send("Extensions.triggerAction", {"id": extension_id, "targetId": target})
        for _ in range(20):
            result = done()
            if result:
                return result
            time.sleep(0.25)
    return None


def main():
    if not os.access(CHROMIUM, os.X_OK):
        print("chromium is not installed: skipped")
        return 77
    source_dir, host_program = Path(sys.argv[1]), Path(sys.argv[2])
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
    try:
        # The host, beside a stand-in sheet program.
        bin_dir = work / "bin"
        bin_dir.mkdir()
        shutil.copy(host_program, bin_dir / "cuvo-native-host")
        records = Records(work / "records")
        stand_in_sheet(bin_dir / "cuvo-share", records)

        manifest = json.loads((source_dir / "extension/manifest.json").read_text())
        expected_id = subprocess.run(
            f"printf %s {manifest['key']} | base64 -d | sha256sum | cut -c1-32 | tr 0-9a-f a-p",
            shell=True, capture_output=True, text=True, check=True).stdout.strip()

        # Chromium finds per-user hosts in the profile's NativeMessagingHosts folder.
        profile = work / "profile"
        hosts = profile / "NativeMessagingHosts"
        hosts.mkdir(parents=True)
        (hosts / f"{HOST_NAME}.json").write_text(json.dumps({
            "name": HOST_NAME, "description": "test", "path": str(bin_dir / "cuvo-native-host"),
            "type": "stdio", "allowed_origins": [f"chrome-extension://{expected_id}/"]}))

        browser = Browser(profile)
        extension_id = browser.send("Extensions.loadUnpacked", {"path": str(source_dir / "extension")})["id"]
        if extension_id != expected_id:
            print(f"extension id {extension_id}, expected {expected_id}")
            return 1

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
            ("the tab that can't be scripted", f"{site}/unscriptable.pdf", ["/dev/fd/3"],
             other_pdf.__eq__),
        ]
        problems = []
        for name, url, args, accepts in cases:
            target = open_tab(browser, url)

            def started():
                return next((r for r in records.all()
                             if r["args"] == args and accepts(base64.b64decode(r["data"]))), None)

            if press_until(browser, extension_id, target, started):
                print(f"{name}: the host started the sheet on it")
            else:
                problems.append(f"{name}: no sheet started on it; records: "
                                f"{[(r['args'], len(base64.b64decode(r['data']))) for r in records.all()]}")

        # A tab that can't be scripted and whose address gives a page: the host refuses it, and
        # the tooltip says why.
        refused_url = f"{site}/unscriptable-page"
        target = open_tab(browser, refused_url)
        sheets_before = len(records.all())
        titles = "Promise.all((await chrome.tabs.query({})).map(t => chrome.action.getTitle({tabId: t.id})))"

        def refused():
            found = browser.evaluate_in_extension(extension_id, f"(async () => {titles})()") or []
            return next((t for t in found if "neither a PDF nor a picture" in t), None)

        title = press_until(browser, extension_id, target, refused)
        if title:
            print(f"the refused tab's tooltip: {title}")
        else:
            problems.append("the refused tab's tooltip never said why")
        if len(records.all()) != sheets_before:
            problems.append("a sheet started for the refused tab")

        for problem in problems:
            print("unexpected:", problem)
        return 1 if problems else 0
    finally:
        if browser:
            browser.close()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
