#!/usr/bin/env python3
"""The browser extension end to end in real headless Chromium.

Serves a recipe page on loopback, loads the extension unpacked, opens the page, presses the
extension's toolbar button, and checks that the native-messaging host received the page and
started the sheet program (a stand-in that records what it was given).

Usage: extension_end_to_end.py SOURCE_DIR HOST_PROGRAM
Exits 0 on success, 1 on failure, 77 when Chromium is not installed (skipped).
"""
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


class Page(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = PAGE.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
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

    def close(self):
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()


def main():
    if not os.access(CHROMIUM, os.X_OK):
        print("chromium is not installed: skipped")
        return 77
    source_dir, host_program = Path(sys.argv[1]), Path(sys.argv[2])
    work = Path(tempfile.mkdtemp(prefix="cuvo-extension-"))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Page)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    browser = None
    try:
        # The host, beside a stand-in sheet program that records its arguments and the HTML.
        bin_dir = work / "bin"
        bin_dir.mkdir()
        shutil.copy(host_program, bin_dir / "cuvo-native-host")
        record = work / "record.json"
        sheet = bin_dir / "cuvo-share"
        sheet.write_text(
            "#!/usr/bin/env python3\nimport json, sys\n"
            f"json.dump({{'args': sys.argv[1:], 'html': open(sys.argv[4], encoding='utf-8').read()}}, "
            f"open({str(record)!r}, 'w'))\n")
        sheet.chmod(0o755)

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
        page_url = f"http://127.0.0.1:{server.server_address[1]}/lemon-tart"
        browser.send("Target.createTarget", {"url": page_url})
        # The toolbar button belongs to the tab that holds the page.
        target = None
        end = time.monotonic() + DEADLINE_SECONDS
        while target is None and time.monotonic() < end:
            time.sleep(0.25)
            tabs = browser.send("Target.getTargets", {"filter": [{"type": "tab"}]})["targetInfos"]
            target = next((t["targetId"] for t in tabs if t["url"] == page_url), None)
        if target is None:
            print("the page's tab never appeared")
            return 1

        end = time.monotonic() + DEADLINE_SECONDS
        while not record.exists() and time.monotonic() < end:
            # The service worker may still be starting: press the button until the host answers.
            browser.send("Extensions.triggerAction", {"id": extension_id, "targetId": target})
            for _ in range(20):
                if record.exists():
                    break
                time.sleep(0.25)
        if not record.exists():
            print("the host never started the sheet")
            return 1
        time.sleep(0.2)
        received = json.loads(record.read_text())
        problems = []
        if received["args"] != ["--page-url", page_url, "--page-html", "/dev/fd/3"]:
            problems.append(f"arguments {received['args']}")
        if "Zest &amp; juice." not in received["html"] or "application/ld+json" not in received["html"]:
            problems.append(f"html {received['html'][:200]!r}")
        for problem in problems:
            print("unexpected", problem)
        if not problems:
            print("the host received the page and started the sheet")
        return 1 if problems else 0
    finally:
        if browser:
            browser.close()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
