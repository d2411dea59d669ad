#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds and starts the editor: scripts/run.sh [FILE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build
exec "$root/build/tumbla" "$@"
