"""Serves the calculator's site on 127.0.0.1, as a static web server should: each file with
its type (application/wasm for the module), the brotli or gzip copy that the build wrote beside
it where the browser accepts one (Content-Encoding, and Vary: Accept-Encoding), a validator
(ETag) so that a browser revalidates instead of fetching again, long caching only for files
named by their content, and nothing from outside the site's folder: no "..", no symbolic link
out of it, no file that is not a plain file, whatever the request.

    python3 scripts/serve_site.py SITE [PORT]

PORT 0 takes any free port. The address is printed on the first line, once the server listens;
each request is logged on standard error, with the size of the body sent. Ctrl+C stops it.
"""

import os
import re
import sys
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote, urlsplit

kTypes = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".woff2": "font/woff2",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".txt": "text/plain; charset=utf-8",
}
# The encodings the build writes beside a file, in the order they are preferred.
kEncodings = (("br", ".br"), ("gzip", ".gz"))
# A file named by its content (name.0123abcd.js) never changes under its name.
kContentNamed = re.compile(r"\.[0-9a-f]{8,}\.[0-9A-Za-z]+$")
kForever = "public, max-age=31536000, immutable"
kRevalidate = "no-cache"


def accepted(header: str) -> set:
    """The encodings an Accept-Encoding header accepts (q above 0)."""
    names = set()
    for item in header.split(","):
        name, _, parameters = item.strip().partition(";")
        quality = 1.0
        for parameter in parameters.split(";"):
            key, _, value = parameter.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if quality > 0:
            names.add(name.strip().lower())
    return names


class SiteHandler(BaseHTTPRequestHandler):
    server_version = "wage-tax-site"
    sys_version = ""
    protocol_version = "HTTP/1.1"

    def version_string(self):
        return self.server_version

    def begin(self, status: HTTPStatus, size: int = 0):
        """The status line and the headers every answer has; the log line names the size."""
        self.log_request(status.value, size)
        self.send_response_only(status)
        self.send_header("Server", self.version_string())
        self.send_header("Date", self.date_time_string())

    def inside(self, path: str):
        """The real path of a plain file inside the site, or None."""
        real = os.path.realpath(path)
        root = self.server.root
        if not real.startswith(root + os.sep) or not os.path.isfile(real):
            return None
        return real

    def file_of(self, target: str):
        try:
            path = unquote(urlsplit(target).path, errors="strict")
        except (UnicodeDecodeError, ValueError):
            return None
        if not path.startswith("/") or "\0" in path or "\\" in path:
            return None
        if path.endswith("/"):
            path += "index.html"
        parts = path.split("/")[1:]
        if any(part in ("", ".", "..") for part in parts):
            return None
        return self.inside(os.path.join(self.server.root, *parts))

    def do_GET(self):
        self.answer(send_body=True)

    def do_HEAD(self):
        self.answer(send_body=False)

    def answer(self, send_body: bool):
        file = self.file_of(self.path)
        if file is None:
            self.begin(HTTPStatus.NOT_FOUND)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        copies = [(name, self.inside(file + ending)) for name, ending in kEncodings]
        copies = [(name, path) for name, path in copies if path]
        wanted = accepted(self.headers.get("Accept-Encoding", ""))
        encoding, sent = next(((name, path) for name, path in copies if name in wanted), (None, file))
        status = os.stat(sent)
        tag = f'"{status.st_size:x}-{status.st_mtime_ns:x}{"-" + encoding if encoding else ""}"'
        headers = [
            ("Content-Type", kTypes.get(os.path.splitext(file)[1].lower(), "application/octet-stream")),
            ("Cache-Control", kForever if kContentNamed.search(os.path.basename(file)) else kRevalidate),
            ("ETag", tag),
            ("X-Content-Type-Options", "nosniff"),
        ]
        if copies:
            headers.append(("Vary", "Accept-Encoding"))
        if encoding:
            headers.append(("Content-Encoding", encoding))
        matches = [item.strip() for item in self.headers.get("If-None-Match", "").split(",")]
        if tag in matches or "*" in matches:
            self.begin(HTTPStatus.NOT_MODIFIED)
            for name, value in headers:
                if name in ("Cache-Control", "ETag", "Vary"):
                    self.send_header(name, value)
            self.end_headers()
            return
        with open(sent, "rb") as source:
            body = source.read()
        self.begin(HTTPStatus.OK, len(body))
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if send_body:
            self.wfile.write(body)


class SiteServer(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, root: str, port: int):
        self.root = os.path.realpath(root)
        super().__init__(("127.0.0.1", port), SiteHandler)


def main():
    if len(sys.argv) not in (2, 3) or not os.path.isdir(sys.argv[1]):
        sys.exit(__doc__)
    port = sys.argv[2] if len(sys.argv) == 3 else "8000"
    if not port.isdigit() or int(port) > 65535:
        sys.exit(f"serve_site.py: no port {port}: a number from 0 to 65535\n{__doc__}")
    try:
        server = SiteServer(sys.argv[1], int(port))
    except OSError as error:
        sys.exit(f"serve_site.py: cannot listen on 127.0.0.1:{port}: {error.strerror}")
    print(f"Serving the calculator at http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
