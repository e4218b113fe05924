#!/usr/bin/env bash
# Serves the page's folder (make web builds it) on this machine alone, with the HTTP server of Debian's python3:
#
#   scripts/web-serve.sh [SITE [PORT]]     (defaults: build-web/site, 8000)
#
# Prints the address to open; runs until stopped with Ctrl+C. The page's tests start the same server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=${1:-$root/build-web/site}
port=${2:-8000}
[ -f "$site/index.html" ] || { echo "web-serve: no page in $site; make web builds it" >&2; exit 1; }
python=/usr/bin/python3
[ -x "$python" ] || python=python3
echo "Dotforge's page: http://127.0.0.1:$port/"
exec "$python" -u -m http.server --bind 127.0.0.1 --directory "$site" "$port"
