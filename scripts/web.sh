#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the editor as a page into build-web/ and serves it on 127.0.0.1;
# open the address it prints in a browser. Ctrl+C stops the server.
#     scripts/web.sh [PORT]    (8000 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/buildWeb.sh" build-web
echo "The editor is served at:"
exec python3 "$root/tools/servePage.py" "$root/build-web" "${1:-8000}"
