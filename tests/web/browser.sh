#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The editor's page in headless Chromium (browser.js), served from the page
# build as scripts/web.sh serves it. Usage: browser.sh WEB_BUILD [SCREENSHOT.png]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
shot=${2:+$(realpath -m "$2")}
[ -f "$build/tumbla.html" ] || { echo "FAIL: no page in $build (scripts/buildWeb.sh makes it)"; exit 1; }
# puppeteer-core as the lock file pins it, installed again only when the lock
# file changed; an installation already there serves when the registry
# cannot be reached.
stamp="$here/node_modules/.lock-installed"
if ! cmp -s "$here/package-lock.json" "$stamp" 2>/dev/null; then
    if (cd "$here" && timeout 300 npm ci --no-audit --no-fund --loglevel=error); then
        cp "$here/package-lock.json" "$stamp"
    elif [ ! -d "$here/node_modules/puppeteer-core" ]; then
        echo "FAIL: puppeteer-core could not be installed (npm ci in tests/web)"
        exit 1
    fi
fi
log=$(mktemp)
python3 "$root/tools/servePage.py" "$build" > "$log" 2>&1 &
server=$!
trap 'kill "$server" 2> /dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 100); do
    address=$(head -n 1 "$log")
    [ -n "$address" ] && break
    sleep 0.1
done
[ -n "${address:-}" ] || { echo "FAIL: the page server did not start"; cat "$log"; exit 1; }
timeout 150 node "$here/browser.js" "$address" ${shot:+"$shot"}
