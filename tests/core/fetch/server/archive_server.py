#!/usr/bin/env python3
"""A web server of archives for the fetch's tests, on 127.0.0.1 only.

Serves the files under the directory given as the first argument (over HTTPS with
"--tls CERT KEY" after it); a directory without index.html
is answered with a generated listing. Validators: ETag (size and mtime) and Last-Modified,
answered 304 when they match. A path ".../export/NAME-YYYY-MM.mbox.gz" wants HyperKitty's
start and end; a POST with "x=m" answers a date-range search with the file
"mbox-YYYYMM.gz" of the directory.

The first line written to standard output is the port the system chose. Then the server reads
commands from standard input, one a line, and answers each with one line:
  status PATH CODE [TIMES]   answer PATH with CODE (TIMES times, else always)
  retry PATH TIMES           answer 503 with "Retry-After: 0" TIMES times
  challenge PATH             answer a browser-challenge page
  stall PATH                 hold the answer to PATH until "release"
  release                    let every held answer go (and stop holding)
  cut PATH                   send half of PATH's body, then close the connection
  clear                      forget every rule
  waitheld N                 answers once N answers are held (by "stall")
  counts                     "requests=N conditional=N notmodified=N posts=N held=N"
  agent                      the User-Agent of the last request
  log                        the paths asked for since the last "log", blank-separated
End of input stops the server.
"""
import email.utils
import os
import re
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = os.path.abspath(sys.argv[1])
# "--tls CERT KEY" after the directory: HTTPS with that certificate, which no client trusts.
TLS = sys.argv[3:5] if len(sys.argv) >= 5 and sys.argv[2] == "--tls" else None
LOCK = threading.Lock()
RULES = {}
COUNTS = {"requests": 0, "conditional": 0, "notmodified": 0, "posts": 0, "held": 0}
LOG = []
AGENT = [""]
RELEASE = threading.Event()
HELD = threading.Condition(LOCK)

CHALLENGE = (b"<html><head><title>Just a moment...</title><script>"
             b"document.cookie='check=1';location.reload();</script></head>"
             b"<body><noscript>Enable JavaScript and cookies to continue</noscript></body></html>")


def take_rule(path):
    with LOCK:
        rule = RULES.get(path)
        if rule is None:
            return None
        kind, value, times = rule
        if times is not None:
            if times <= 0:
                return None
            RULES[path] = (kind, value, times - 1)
        return kind, value


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.answer()

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        self.answer()

    def send_body(self, code, body, content_type="text/html", extra=()):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def answer(self):
        url = urllib.parse.urlsplit(self.path)
        path = urllib.parse.unquote(url.path)
        query = urllib.parse.parse_qs(url.query)
        conditional = "If-None-Match" in self.headers or "If-Modified-Since" in self.headers
        with LOCK:
            COUNTS["requests"] += 1
            COUNTS["conditional"] += 1 if conditional else 0
            COUNTS["posts"] += 1 if self.command == "POST" else 0
            AGENT[0] = self.headers.get("User-Agent", "")
            LOG.append(path + ("?" + url.query if url.query else ""))
        rule = take_rule(path)
        if rule and rule[0] == "status":
            return self.send_body(rule[1], b"<html><body>error</body></html>")
        if rule and rule[0] == "retry":
            return self.send_body(503, b"busy", extra=[("Retry-After", "0")])
        if rule and rule[0] == "challenge":
            return self.send_body(503, CHALLENGE)
        if rule and rule[0] == "stall":
            with HELD:
                COUNTS["held"] += 1
                HELD.notify_all()
            RELEASE.wait()
            return
        target = self.file_of(path, query)
        if target is None:
            return self.send_body(404, b"<html><body>Not Found</body></html>")
        if isinstance(target, bytes):
            return self.send_body(200, target)
        stat = os.stat(target)
        etag = '"%x-%x"' % (stat.st_size, int(stat.st_mtime))
        modified = email.utils.formatdate(int(stat.st_mtime), usegmt=True)
        since = self.headers.get("If-Modified-Since")
        if self.headers.get("If-None-Match") == etag or (
                since and "If-None-Match" not in self.headers and
                email.utils.parsedate_to_datetime(since).timestamp() >= int(stat.st_mtime)):
            with LOCK:
                COUNTS["notmodified"] += 1
            self.send_response(304)
            self.send_header("ETag", etag)
            self.end_headers()
            return
        with open(target, "rb") as f:
            body = f.read()
        if rule and rule[0] == "cut":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        self.send_body(200, body, "application/octet-stream",
                       [("ETag", etag), ("Last-Modified", modified)])

    def file_of(self, path, query):
        local = os.path.normpath(os.path.join(ROOT, path.lstrip("/")))
        if not local.startswith(ROOT):
            return None
        if self.command == "POST":
            if query.get("x") != ["m"]:
                return None
            match = re.match(r"d:(\d{6})01\.\.\d{8}$", (query.get("q") or [""])[0])
            if not match:
                return None
            local = os.path.join(local, "mbox-%s.gz" % match.group(1))
            return local if os.path.isfile(local) else None
        export = re.search(r"/export/[^/]*-(\d{4})-(\d{2})\.mbox\.gz$", path)
        if export:
            year, month = int(export.group(1)), int(export.group(2))
            after = (year + 1, 1) if month == 12 else (year, month + 1)
            if (query.get("start") != ["%04d-%02d-01" % (year, month)] or
                    query.get("end") != ["%04d-%02d-01" % after]):
                return None
        if os.path.isdir(local):
            index = os.path.join(local, "index.html")
            if os.path.isfile(index):
                return index
            names = sorted(os.listdir(local))
            rows = "".join('<a href="%s">%s</a>\n' % (urllib.parse.quote(n), n) for n in names)
            return ('<html><body><a href="?C=N;O=D">Name</a>\n<a href="/">Parent</a>\n%s'
                    '</body></html>' % rows).encode()
        return local if os.path.isfile(local) else None


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if TLS:
        import ssl
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(TLS[0], TLS[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05},
                     daemon=True).start()
    print(server.server_address[1], flush=True)
    for line in sys.stdin:
        words = line.split()
        reply = "ok"
        if not words:
            pass
        elif words[0] == "status":
            RULES[words[1]] = ("status", int(words[2]), int(words[3]) if len(words) > 3 else None)
        elif words[0] == "retry":
            RULES[words[1]] = ("retry", 0, int(words[2]))
        elif words[0] in ("challenge", "stall", "cut"):
            RELEASE.clear()
            RULES[words[1]] = (words[0], 0, None)
        elif words[0] == "release":
            with LOCK:
                for path in [p for p, r in RULES.items() if r[0] == "stall"]:
                    del RULES[path]
            RELEASE.set()
        elif words[0] == "clear":
            RULES.clear()
        elif words[0] == "counts":
            with LOCK:
                reply = " ".join("%s=%d" % item for item in COUNTS.items())
        elif words[0] == "waitheld":
            with HELD:
                HELD.wait_for(lambda: COUNTS["held"] >= int(words[1]))
        elif words[0] == "agent":
            reply = AGENT[0]
        elif words[0] == "log":
            with LOCK:
                reply = " ".join(LOG)
                LOG.clear()
        else:
            reply = "unknown"
        print(reply, flush=True)
    RELEASE.set()
    server.shutdown()


if __name__ == "__main__":
    main()
