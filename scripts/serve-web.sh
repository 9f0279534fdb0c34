#!/usr/bin/env bash
# Serves the web build's site (build-web/site/) on localhost and prints the address to open.
# A plain static server: no special headers are needed. Where the browser accepts it, a file's
# brotli or gzip copy (knead.data.br, knead.data.gz) is sent in its place with the matching
# Content-Encoding, as docs/web.md asks of a host. Only 127.0.0.1 is listened on.
# Usage: scripts/serve-web.sh [PORT]   (default 8080; 0 picks a free port)
#        KNEAD_WEB_DIR=DIR serves DIR/site (another build folder).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${KNEAD_WEB_DIR:-$here/build-web}/site"
port="${1:-8080}"
[[ "$port" =~ ^[0-9]{1,5}$ ]] || { echo "serve-web: the port must be a number" >&2; exit 2; }
[[ -f "$dir/knead.html" ]] || { echo "serve-web: $dir/knead.html not found (run scripts/web.sh)" >&2; exit 2; }
exec python3 - "$dir" "$port" <<'PY'
import email.utils, functools, http.server, os, sys

folder, port = sys.argv[1], int(sys.argv[2])
# The copies a request may get instead of the file, in the order they are preferred.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The content codings an Accept-Encoding header allows (those not given q=0)."""
    out = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = params.strip().replace(" ", "")
        if name and q not in ("q=0", "q=0.0", "q=0.00", "q=0.000"):
            out.add(name.strip().lower())
    return out


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json"}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isfile(path):
            codings = accepted(self.headers.get("Accept-Encoding"))
            for coding, suffix in ENCODINGS:
                if coding in codings and os.path.isfile(path + suffix):
                    return self.send_copy(path, path + suffix, coding)
        return super().send_head()

    def send_copy(self, path, copy, coding):
        mtime = int(os.stat(path).st_mtime)
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                if mtime <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(304)
                    self.end_headers()
                    return None
            except (TypeError, ValueError, OverflowError):
                pass
        f = open(copy, "rb")
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", coding)
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.send_header("Last-Modified", self.date_time_string(mtime))
        self.end_headers()
        return f

    def end_headers(self):
        # The answer depends on Accept-Encoding; caches must not hand one coding to all.
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
print(f"serve-web: http://127.0.0.1:{server.server_address[1]}/knead.html", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
