#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Serves a folder (the page build) on 127.0.0.1 and prints its address,
with the types a browser needs to compile WebAssembly as it downloads.

    python3 tools/servePage.py FOLDER [PORT]    (PORT 0 or none: a free one)
"""
import functools
import http.server
import sys


class pageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript', '.data': 'application/octet-stream'}

    def log_message(self, format, *args):  # quiet: the address is what matters
        pass


def main():
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    handler = functools.partial(pageHandler, directory=folder)
    with http.server.ThreadingHTTPServer(('127.0.0.1', port), handler) as server:
        print(f'http://127.0.0.1:{server.server_address[1]}/tumbla.html', flush=True)
        server.serve_forever()


if __name__ == '__main__':
    main()
