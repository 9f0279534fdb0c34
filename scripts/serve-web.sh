#!/usr/bin/env bash
# Serves the web build (build-web/) on localhost and prints the address to open.
# The page needs cross-origin isolation (the game's threads share memory), so every answer
# carries the opener and embedder policies; only 127.0.0.1 is listened on.
# Usage: scripts/serve-web.sh [PORT]   (default 8080; 0 picks a free port)
#        KNEAD_WEB_DIR=DIR serves another folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${KNEAD_WEB_DIR:-$here/build-web}"
port="${1:-8080}"
[[ "$port" =~ ^[0-9]{1,5}$ ]] || { echo "serve-web: the port must be a number" >&2; exit 2; }
[[ -f "$dir/knead.html" ]] || { echo "serve-web: $dir/knead.html not found (run scripts/web.sh)" >&2; exit 2; }
exec python3 - "$dir" "$port" <<'PY'
import functools, http.server, sys

folder, port = sys.argv[1], int(sys.argv[2])

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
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
